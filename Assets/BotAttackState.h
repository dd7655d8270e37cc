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

  /// Slowest speed the attack time is worked out with, so an attack begun at a standstill
  /// still ends (m/s).
  static constexpr float kMinAttackSpeed = 10.0f;

  dg::Routine BotAttack();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};
