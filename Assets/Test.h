#pragma once
// A marker for one bot that grows with the bot's distance to the player car and faces the main
// camera.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class Transform;
}
class BotSO;

class Test : public dg::Component {
 public:
  dg::Ref<dg::Transform> Ok;  ///< the marker
  std::shared_ptr<BotSO> Bot;
  dg::Ref<dg::Transform> cam;

  void Start() override;
  void Update() override;
};
