/*
 * Counts a car's entry into a checkpoint once per lap, raises its paces and has the rank
 * refreshed. The passed flags that block a second count are cleared by the lap line in
 * WayPointManager. The player's checkpoints count in whatever order they are entered, while a
 * bot's entry is put to the lap line, if there is one, which may refuse it.
 */
#include "Assets/WayPoint.h"

#include <type_traits>

#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/Bot/BotSO.h"
#include "Assets/GameManager.h"
#include "Assets/RaceCarController.h"
#include "Assets/RaceClock.h"
#include "Assets/WayPointManager.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

void WayPoint::Start() {
  ::BotManager* roster = BotManager.get();
  // Without a roster the list stays empty, and a bot's entry then ends at the warning below.
  BotPassed.assign(roster ? roster->bots.size() : 0, false);
}

void WayPoint::OnTriggerEnter(dg::Collider& other) {
  if (GameManager::RaceFinished) return;
  if (other.tag() == "Player") {
    if (PlayerPassed) return;
    RaceCarController* car = RaceCarController::instance.get();
    // Leaves before the flag is set, so a later entry can still count.
    if (!car) return;
    car->paces += 1;
    PlayerPassed = true;
    if (RaceClock* clock = RaceClock::instance.get()) clock->OnCheckpoint();
    dg::Events::emit("checkpoint", {{"car", "player"}, {"paces", car->paces}});
    if (GameManager* race = GameManager::instance.get()) race->UpdateRank();
    return;
  }
  BotSO* record = BotBrain::recordOf(other);
  if (!record) return;
  const int i = record->botNumber;
  ::BotManager* roster = BotManager.get();
  // Both sizes are tested because the flags keep the length the roster had in Start.
  if (i < 0 || static_cast<size_t>(i) >= BotPassed.size() || !roster ||
      static_cast<size_t>(i) >= roster->bots.size()) {
    dg::Log::warning("checkpoint %s: bot number %d is not in the roster",
                     gameObject().name().c_str(), i);
    return;
  }
  if (BotPassed[static_cast<size_t>(i)]) return;
  BotSO* counted = roster->bots[static_cast<size_t>(i)].get();
  if (!counted) return;
  // The lap line knows the order of the checkpoints and keeps each bot's laps to it.
  if (WayPointManager* line = WayPointManager::instance.get()) {
    // On success the lap line has already set the flag, raised the paces and emitted the event,
    // also for checkpoints the bot skipped; counting here too would double them.
    if (!line->BotReachedCheckpoint(i, *counted, *this)) return;
  } else {
    BotPassed[static_cast<size_t>(i)] = true;
    counted->paces += 1;
    dg::Events::emit("checkpoint", {{"car", counted->eventName(i)}, {"paces", counted->paces}});
  }
  if (GameManager* race = GameManager::instance.get()) race->UpdateRank();
}
