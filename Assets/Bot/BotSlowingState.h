#pragma once
// Ease off toward minSpeed; every 3 s speed up again when behind the player.
#include "Assets/Bot/BotSO.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

class BotSlowingState : public dg::Component {
 public:
  BotRecord Bot;
  float YavaslamaSuresi = 0.0f;  ///< seconds to reach minSpeed

  dg::Routine check();
  dg::Routine Yavasla();
  dg::Routine UpdateWheelAnimations();
  dg::Routine LightController();

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
};
