#pragma once
// Pull away from the grid: speed follows the start curve up to minSpeed, then Speeding.
#include "Assets/Bot/BotSO.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

class BotStartingState : public dg::Component {
 public:
  BotRecord Bot;
  dg::AnimationCurve curveA;  ///< share of DragTime elapsed (0..1) -> share of minSpeed
  float DragTime = 0.0f;      ///< seconds

  dg::Routine Starting();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};
