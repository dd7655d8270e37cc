#pragma once
// The lap line: re-arms the checkpoints for the car that crosses it and counts its laps; the
// player's LapsNeeded-th crossing ends the race, a bot's LapsNeeded-th lap parks it.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class WayPoint;
class BotSO;

class WayPointManager : public dg::Component {
 public:
  /// Every checkpoint of the track; the count is the checkpoints per lap.
  std::vector<dg::Ref<WayPoint>> WayPoints;
  /// The bot records, by botNumber.
  std::vector<BotSO*> bots;
  int LapsNeeded = 3;
  /// The player's lap-line crossings.
  int currentLaps = 0;
  /// Laps completed per bot; two entries from the first frame.
  std::vector<int> botCurrentLaps;

  void Start() override;
  void OnTriggerEnter(dg::Collider& other) override;
};
