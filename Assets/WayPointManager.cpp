#include "Assets/WayPointManager.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/Bot/BotSO.h"
#include "Assets/BotFindDestination.h"
#include "Assets/GameManager.h"
#include "Assets/RaceCarController.h"
#include "Assets/RaceClock.h"
#include "Assets/WayPoint.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace {
// m/s along the track above which the velocity tells the direction of a crossing.
constexpr float kMovingAlong = 2.0f;
}  // namespace

void WayPointManager::Awake() {
  instance = this;
  passedBefore_.reserve(WayPoints.size());  // refilled at every lap line crossing
}

void WayPointManager::Start() {
  botCurrentLaps.assign(std::max<size_t>(2, bots.size()), 0);
}

int WayPointManager::crossingDirection(const dg::Collider& other) const {
  const dg::Vec3 along = transform().forward();
  const dg::GameObject& car = other.gameObject();
  // A car moving clearly along or against the track says so by its velocity; one moved by hand
  // (the respawn flight sets its position with the body at rest) by the side it comes from.
  if (const auto* rb = car.getComponentInParent<dg::Rigidbody>()) {
    const float v = glm::dot(rb->velocity(), along);
    if (std::fabs(v) > kMovingAlong) return v > 0.0f ? 1 : -1;
  }
  const float side = glm::dot(car.transform().position() - transform().position(), along);
  return side > 0.0f ? -1 : 1;
}

void WayPointManager::playerCrossedBackwards() {
  owed_ += 1;
  // Back in the lap before: the checkpoints passed since the line stop counting, and those
  // of the lap before stand passed again.
  int undone = 0;
  for (size_t k = 0; k < WayPoints.size(); ++k) {
    WayPoint* w = WayPoints[k].get();
    if (!w) continue;
    if (w->PlayerPassed) undone += 1;
    w->PlayerPassed = k < passedBefore_.size() && passedBefore_[k];
  }
  if (RaceCarController* player = RaceCarController::instance.get()) player->paces -= undone;
  dg::Log::info("lap line: the player went back over it; the next crossing makes it good");
  if (undone > 0 && !GameManager::RaceFinished)
    if (GameManager* race = GameManager::instance.get()) race->UpdateRank();
}

void WayPointManager::playerCrossedForwards() {
  bool complete = true;  // every checkpoint of this lap passed
  passedBefore_.clear();
  for (auto& wp : WayPoints) {
    WayPoint* w = wp.get();
    passedBefore_.push_back(w && w->PlayerPassed);
    if (!w) continue;
    complete = complete && w->PlayerPassed;
    w->PlayerPassed = false;
  }
  if (owed_ > 0) {
    owed_ -= 1;
    dg::Log::info("lap line: crossed again after going back over it; no lap counted");
    return;
  }
  currentLaps += 1;
  RaceClock* clock = RaceClock::instance.get();
  const int lapTime = clock ? clock->OnLapLine(currentLaps, complete) : 0;
  const double time = clock ? clock->raceTime() / 100.0 : 0.0;
  dg::Events::emit(
      "lap",
      {{"car", "player"}, {"laps", currentLaps}, {"time", time}, {"lap_time", lapTime / 100.0}});
  if (currentLaps == LapsNeeded)
    if (GameManager* race = GameManager::instance.get()) race->GameOver();
}

void WayPointManager::followRespawnPoint() {
  RaceCarController* car = RaceCarController::instance.get();
  if (!car) return;
  if (!pointKnown_ || car->lastWayPoint != pointSeen_) {
    pointKnown_ = true;
    pointSeen_ = car->lastWayPoint;
    netSincePoint_ = 0;  // a new respawn point: it lies beyond every crossing so far
  }
}

void WayPointManager::PlayerRespawned() {
  // The flight goes straight to the respawn point, wherever the line is: the crossings made
  // since that point was set are taken back (or, after reversing over the line, made good).
  followRespawnPoint();
  for (; netSincePoint_ > 0; --netSincePoint_) playerCrossedBackwards();
  for (; netSincePoint_ < 0; ++netSincePoint_) playerCrossedForwards();
}

void WayPointManager::OnTriggerEnter(dg::Collider& other) {
  if (other.tag() == "Player") {
    // A respawn flight has been accounted for when it started.
    if (RaceCarController* car = RaceCarController::instance.get(); car && car->respawnFlying())
      return;
    followRespawnPoint();
    // A lap is a lap driven: going back over the line is undone by the next forward crossing
    // instead of counting one more.
    if (crossingDirection(other) < 0) {
      playerCrossedBackwards();
      netSincePoint_ -= 1;
    } else {
      playerCrossedForwards();
      netSincePoint_ += 1;
    }
    return;
  }
  BotSO* record = BotBrain::recordOf(other);
  if (!record) return;
  const int i = record->botNumber;
  if (i < 0 || static_cast<size_t>(i) >= bots.size() ||
      static_cast<size_t>(i) >= botCurrentLaps.size() || !bots[static_cast<size_t>(i)]) {
    dg::Log::warning("lap line: bot number %d is not in the roster", i);
    return;
  }
  botCrossed(i);
}

int WayPointManager::creditableSkips() const {
  return std::max(1, static_cast<int>(WayPoints.size()) / 4);
}

int WayPointManager::botNextCheckpoint(int bot) const {
  const size_t b = static_cast<size_t>(bot);
  for (size_t k = 0; k < WayPoints.size(); ++k) {
    // A hole in the list is no checkpoint to pass.
    const WayPoint* w = WayPoints[k].get();
    if (w && b < w->BotPassed.size() && !w->BotPassed[b]) return static_cast<int>(k);
  }
  return static_cast<int>(WayPoints.size());
}

void WayPointManager::creditBot(int bot, BotSO& record, int upTo) {
  const size_t b = static_cast<size_t>(bot);
  for (int k = botNextCheckpoint(bot); k < upTo; ++k) {
    WayPoint* w = WayPoints[static_cast<size_t>(k)].get();
    if (!w || b >= w->BotPassed.size() || w->BotPassed[b]) continue;
    w->BotPassed[b] = true;
    record.paces += 1;
    dg::Events::emit("checkpoint", {{"car", record.eventName(bot)}, {"paces", record.paces}});
  }
}

bool WayPointManager::BotReachedCheckpoint(int bot, BotSO& record, const WayPoint& cp) {
  int k = 0;
  while (k < static_cast<int>(WayPoints.size()) && WayPoints[static_cast<size_t>(k)].get() != &cp)
    ++k;
  if (k == static_cast<int>(WayPoints.size())) {
    dg::Log::warning("checkpoint %s is not one of the lap line's", cp.gameObject().name().c_str());
    return false;
  }
  const int next = botNextCheckpoint(bot);
  // Behind the next one it has been passed already; far ahead of it the bot was carried there
  // (thrown back over the line, or across the infield) and drives the lap from where it was.
  if (k < next || k - next > creditableSkips()) return false;
  creditBot(bot, record, k + 1);
  return true;
}

void WayPointManager::botCrossed(int i) {
  BotSO* record = bots[static_cast<size_t>(i)];
  const int perLap = static_cast<int>(WayPoints.size());
  if (perLap == 0) return;  // without checkpoints no lap is driven
  const int next = botNextCheckpoint(i);
  // Only a lap driven around counts: short of its last few checkpoints (thrown over the line),
  // or back over the line from the lap it has just begun, the bot's lap stands as it is.
  if (perLap - next > creditableSkips()) return;
  creditBot(i, *record, perLap);
  for (auto& wp : WayPoints)
    if (WayPoint* w = wp.get(); w && static_cast<size_t>(i) < w->BotPassed.size())
      w->BotPassed[static_cast<size_t>(i)] = false;
  int& laps = botCurrentLaps[static_cast<size_t>(i)];
  laps += 1;
  dg::Events::emit("lap", {{"car", record->eventName(i)}, {"laps", laps}});
  if (laps == LapsNeeded) {
    // It coasts out of the way rather than parking on the line.
    if (BotManager* roster = BotManager::instance.get()) {
      roster->FinishBot(record);
    } else {
      BotBrain* owner = record->controller.get();
      if (owner && owner->driver) owner->driver->setEnabled(false);
    }
  }
}
