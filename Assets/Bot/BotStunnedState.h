#pragma once
// Thrown off by the player's car: a dynamic body with gravity until it has nearly stopped.
#include "Assets/Bot/BotSO.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

class BotStunnedState : public dg::Component {
 public:
  BotRecord Bot;
  float StunSuresi = 0.0f;  ///< kept for the designers; the stun ends by speed alone

  dg::Routine StunProtocol();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};
