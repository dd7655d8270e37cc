#pragma once
// Launched at the enemy and homed onto its position, then Flipping.
#include "Assets/Bot/BotSO.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"

class BotAttackState : public dg::Component {
 public:
  BotRecord Bot;
  float AttackSuresi = 0.0f;   ///< multiplier of distance / speed
  dg::Vec3 velocity{0.0f};     ///< launch velocity worked out on entry
  float gerekenSaniye = 0.0f;  ///< attack time worked out on entry

  /// Below this speed (m/s) a bot has no run-up: the attack time is 0 and it flips at once.
  /// At or above it the attack lasts distance / speed, however slow.
  static constexpr float kMinAttackSpeed = 0.5f;

  dg::Routine BotAttack();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};
