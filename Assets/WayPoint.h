#pragma once
// A checkpoint: counts each car once per lap into its pace count and refreshes the rank.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class PlayerSO;
class BotManager;

class WayPoint : public dg::Component {
 public:
  /// The player car record; nothing here reads it.
  PlayerSO* Player = nullptr;
  /// Gives the number of bots and their records.
  dg::Ref<::BotManager> BotManager;
  /// The player has passed this checkpoint in the current lap.
  bool PlayerPassed = false;
  /// Per bot (by botNumber): passed in its current lap. Sized by the roster on the first frame.
  std::vector<bool> BotPassed;

  void Start() override;
  void OnTriggerEnter(dg::Collider& other) override;
};
