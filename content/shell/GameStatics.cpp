/*
 * Puts the game's static state back by hand, one component after another: instance references are
 * emptied, plain values get fixed starting numbers, and the shared player record is overwritten
 * with a default-constructed one.
 */
#include "content/shell/GameStatics.h"

#include "Assets/AdManager.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/CarAudioManager.h"
#include "Assets/DriftTraces.h"
#include "Assets/FPSDisplay.h"
#include "Assets/GameManager.h"
#include "Assets/GhostCar.h"
#include "Assets/GhostSplit.h"
#include "Assets/Market.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/RaceClock.h"
#include "Assets/SoundManager.h"
#include "Assets/SteeringWheelController.h"
#include "Assets/WayPointManager.h"
#include "Assets/WorldCanvasFollower.h"
#include "content/player/KeyHints.h"

namespace content {

// Nothing here finds statics by itself: a component that gains a new one needs its own line, or
// the old value carries over into the next engine start or test case.
void resetGameStatics() {
  GameManager::instance.reset();
  GameManager::pointTimer = 0.0f;
  GameManager::RaceFinished = false;
  RaceCarController::instance.reset();
  RaceCarController::steerAssist = 0.0f;
  SteeringWheelController::anglePass = 0.0f;
  DriftTraces::multiplier = 0;
  CarAudioManager::instance.reset();
  BotManager::instance.reset();
  WayPointManager::instance.reset();
  Market::instance.reset();
  SoundManager::instance.reset();
  AdManager::instance.reset();
  // Assigning an empty value drops whatever was hooked up before, so a later reward does not call
  // back into the previous run.
  AdManager::onUserEarnedReward = {};
  FPSDisplay::mainCam.reset();
  RaceClock::instance.reset();
  GhostCar::instance.reset();
  GhostSplit::instance.reset();
  KeyHints::fingerSeen = false;
  WorldCanvasFollower::forgetPlacedLabels();
  // The designer's values come back with the next track's set-up (content/player/Cars.cpp).
  PlayerSO::asset() = PlayerSO{};
}

}  // namespace content
