/*
 * Registers the wheel with the world while enabled and builds its model pose from the suspension
 * length and spin that World::updateWheels stores.
 */
#include "engine/physics/WheelCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/World.h"

namespace dg {
using physics_detail::World;

void WheelCollider::OnEnable() {
  World::get().addWheel(this);
}

void WheelCollider::OnDisable() {
  if (World* w = World::peek()) w->removeWheel(this);
  // updateWheels skips disabled wheels, so nothing else would clear this.
  grounded_ = false;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  return gameObject().getComponentInParent<Rigidbody>();
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  Rigidbody* rb = attachedRigidbody();
  const Quat frame = rb ? rb->transform().rotation() : t.rotation();
  const Vec3 up = frame * math::kUp;
  position = t.position() - up * suspensionLength_;
  // Spin acts first, then steer, then the body's frame; otherwise the steering axis would roll
  // with the wheel.
  rotation = glm::normalize(frame * math::angleAxis(steerAngle_, math::kUp) *
                            math::angleAxis(spinAngle_, math::kRight));
}

}  // namespace dg
