#pragma once
// Turn upright toward the re-targeted point on the line, then Rebounding.
#include "Assets/Bot/BotSO.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

class BotFlippingState : public dg::Component {
 public:
  BotRecord Bot;
  float gerekenSaniye = 0.5f;  ///< seconds to turn upright

  dg::Routine FlippingProtocol();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};
