#pragma once
// Follows a transform after every frame: x eases toward it, y and z are copied.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class Transform;
}

class CameraFollow : public dg::Component {
 public:
  dg::Ref<dg::Transform> followObject;

  void LateUpdate() override;
};
