#pragma once
// Switches lamp objects by their distance to the player: those within farDistance are active.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace dg {
class GameObject;
class Transform;
}  // namespace dg

class LampManager_EnableDisable : public dg::Component {
 public:
  dg::Ref<dg::Transform> player;
  float farDistance = 15.0f;
  float checkInterval = 0.5f;
  std::vector<dg::Ref<dg::GameObject>> lampObjects;

  dg::Routine CheckLoop();
  /// One pass over the lamps.
  void pass();

  void Awake() override;
  void Start() override;

 private:
  float farDistanceSqr = 0.0f;
};
