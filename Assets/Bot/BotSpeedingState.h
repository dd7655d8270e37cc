#pragma once
// Accelerate toward maxSpeed; every 3 s ease off when ahead of the player.
#include "Assets/Bot/BotSO.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

class BotSpeedingState : public dg::Component {
 public:
  BotRecord Bot;
  float HizlanmaSuresi = 0.0f;  ///< seconds to reach maxSpeed

  dg::Routine check();
  dg::Routine Hizlan();
  dg::Routine UpdateWheelAnimations();
  dg::Routine LightController();

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
};
