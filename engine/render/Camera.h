#pragma once
// The camera that renders the 3D scene: its transform is the eye (+z forward), left-handed view.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace dg {

class Camera : public Component {
 public:
  ~Camera() override;
  /// Vertical field of view in degrees (typical 40..90).
  float fieldOfView = 60.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix(float aspect) const;

  void OnEnable() override;
  void OnDisable() override;
  /// The enabled camera tagged "MainCamera", else the first enabled one; nullptr when none.
  static Camera* main();
  static const std::vector<Camera*>& all();
};

}  // namespace dg
