#pragma once
// The run-time record of one bot, shared by the bot's components, the race manager, the
// checkpoints and the HUD. One record per bot; two bots never share one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace dg {
class Transform;
class Rigidbody;
class ParticleSystem;
class Animator;
}  // namespace dg
class BotBrain;

/// Held by std::shared_ptr: every holder keeps it alive, so it never dangles. The scene's parts
/// it names are weak handles that read empty once the scene is gone.
class BotSO {
 public:
  dg::Ref<dg::Transform> currentEnemy;  ///< the car the bot reacts to
  float speed = 0.0f;                   ///< current driving speed, m/s
  float minSpeed = 0.0f;                ///< lowest cruising speed, m/s
  float maxSpeed = 0.0f;                ///< top speed, m/s
  float ivme = 0.0f;                    ///< authored acceleration; nothing reads it
  dg::Ref<dg::Rigidbody> rigidbody;
  std::vector<dg::Ref<dg::ParticleSystem>> tozlar;
  std::vector<dg::Ref<dg::ParticleSystem>> lights;
  std::vector<dg::Ref<dg::Animator>> wheelSpinners;
  dg::Ref<BotBrain> controller;
  int32_t botNumber = 0;  ///< 0-based index in the roster
  dg::Vec3 TargetPosition{0.0f};
  int32_t paces = 0;  ///< checkpoints passed in this race

  /// "bot0", "bot1" ...: the bot's name in the event log; set with botNumber.
  std::string name;

  /// The name for the event log; "bot<index>" when the roster has not named it.
  std::string eventName(int index) const {
    return name.empty() ? "bot" + std::to_string(index) : name;
  }

  /// speed / maxSpeed, unclamped; 0 once maxSpeed is 0 (the race-end stop) or not a number.
  float speedRatio() const;
  /// speedRatio() clamped to [0, 1].
  float speedRatio01() const;
};

/// The one owning handle of a bot record: every component that keeps a record holds one.
using BotRecord = std::shared_ptr<BotSO>;
