#pragma once
// A marker for one bot that grows with the bot's distance to the player car and faces the main
// camera.
#include "Assets/Bot/BotSO.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class Transform;
}
class Test : public dg::Component {
 public:
  dg::Ref<dg::Transform> Ok;  ///< the marker
  BotRecord Bot;
  dg::Ref<dg::Transform> cam;

  void Start() override;
  void Update() override;
};
