#include "Assets/WayPointManager.h"

#include <algorithm>
#include <type_traits>

#include <type_traits>
#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotSO.h"
#include "Assets/BotFindDestination.h"
#include "Assets/GameManager.h"
#include "Assets/RaceClock.h"

#include "Assets/WayPoint.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

void WayPointManager::Start() {
  botCurrentLaps.assign(std::max<size_t>(2, bots.size()), 0);
}

void WayPointManager::OnTriggerEnter(dg::Collider& other) {
  if (other.tag() == "Player") {
    bool complete = true;  // every checkpoint of this lap passed
    for (auto& wp : WayPoints)
      if (WayPoint* w = wp.get()) complete = complete && w->PlayerPassed;
    for (auto& wp : WayPoints)
      if (WayPoint* w = wp.get()) w->PlayerPassed = false;
    currentLaps += 1;
    RaceClock* clock = RaceClock::instance.get();
    const int lapTime = clock ? clock->OnLapLine(currentLaps, complete) : 0;
    const double time = clock ? clock->raceTime() / 100.0 : 0.0;
    dg::Events::emit(
        "lap",
        {{"car", "player"}, {"laps", currentLaps}, {"time", time}, {"lap_time", lapTime / 100.0}});
    if (currentLaps == LapsNeeded)
      if (GameManager* race = GameManager::instance.get()) race->GameOver();
    return;
  }
  if (other.tag() != "Bot") return;
  BotBrain* brain = other.gameObject().getComponentInParent<BotBrain>();
  BotSO* record = brain ? recordOf(brain->Bot) : nullptr;
  if (!record) return;
  const int i = record->botNumber;
  if (i < 0 || static_cast<size_t>(i) >= bots.size() ||
      static_cast<size_t>(i) >= botCurrentLaps.size() || !bots[static_cast<size_t>(i)]) {
    dg::Log::warning("lap line: bot number %d is not in the roster", i);
    return;
  }
  for (auto& wp : WayPoints)
    if (WayPoint* w = wp.get(); w && static_cast<size_t>(i) < w->BotPassed.size())
      w->BotPassed[static_cast<size_t>(i)] = false;
  // Without checkpoints no pace count is a whole lap.
  const int perLap = static_cast<int>(WayPoints.size());
  const int p = bots[static_cast<size_t>(i)]->paces;
  int& laps = botCurrentLaps[static_cast<size_t>(i)];
  if (perLap > 0 && p > 0 && p % perLap == 0) {
    laps += 1;
    dg::Events::emit("lap", {{"car", bots[static_cast<size_t>(i)]->eventName(i)}, {"laps", laps}});
    if (laps == LapsNeeded) {
      BotBrain* owner = bots[static_cast<size_t>(i)]->controller.get();
      if (owner && owner->driver) owner->driver->setEnabled(false);
    }
  }
}
