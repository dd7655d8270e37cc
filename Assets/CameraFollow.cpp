#include "Assets/CameraFollow.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void CameraFollow::LateUpdate() {
  dg::Transform* target = followObject.get();
  if (!target) return;
  const dg::Vec3 p = transform().position();
  const dg::Vec3 t = target->position();
  // A sixtieth of the gap a frame at 60 Hz; as fast in game time at other frame rates.
  const float k = dg::math::frameEase(dg::math::kFrame60, dg::Time::deltaTime);
  transform().setPosition({p.x + (t.x - p.x) * k, t.y, t.z});
}
