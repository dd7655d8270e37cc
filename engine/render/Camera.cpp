/*
 * Keeps the enabled cameras in a registry and turns a camera's transform and lens fields into view
 * and projection matrices.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Registry.h"

namespace dg {

using Reg = detail::Registry<Camera>;

Camera::~Camera() {
  Reg::remove(this);
}
void Camera::OnEnable() {
  Reg::add(this);
}
void Camera::OnDisable() {
  Reg::remove(this);
}
const std::vector<Camera*>& Camera::all() {
  return Reg::items();
}

Camera* Camera::main() {
  for (Camera* c : Reg::items())
    if (c->gameObject().compareTag("MainCamera")) return c;
  return Reg::items().empty() ? nullptr : Reg::items().front();
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  const Vec3 eye = t.position();
  return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Mat4 Camera::projectionMatrix(float aspect) const {
  const float fov = math::clamp(fieldOfView, 1.0f, 179.0f);
  const float n = nearClip > 1e-4f ? nearClip : 1e-4f;
  // Keeps far beyond near, since equal planes would make the projection divide by zero: near 0 and
  // far 0 become 0.0001 and 0.0011.
  const float f = farClip > n + 1e-3f ? farClip : n + 1e-3f;
  return glm::perspectiveLH_NO(fov * math::kDeg2Rad, aspect > 0 ? aspect : 1.0f, n, f);
}

}  // namespace dg
