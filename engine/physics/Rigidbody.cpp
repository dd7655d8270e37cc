/*
 * Links a body component to its counterpart in the physics world through slot_, which is null
 * while the body is not registered. Enabling registers it and disabling removes it. Mass, gravity,
 * constraints and the kinematic flag live in fields and are also passed to the world when a slot
 * exists. Velocities and pose are then read from Bullet instead of the fields or transform. Forces
 * and moves are queued in the slot for the next step.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/World.h"

namespace dg {
using physics_detail::BodySlot;
using physics_detail::bt;
using physics_detail::toQuat;
using physics_detail::toVec;
using physics_detail::World;

namespace {
bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

Rigidbody::~Rigidbody() {
  // peek() returns null once the world is gone, whereas get() would create a new one during
  // teardown.
  if (slot_)
    if (World* w = World::peek()) w->removeBody(this);
}

void Rigidbody::OnEnable() {
  World::get().addBody(this);
}

void Rigidbody::OnDisable() {
  if (World* w = World::peek()) w->removeBody(this);
}

void Rigidbody::setKinematic(bool on) {
  if (kinematic_ == on) return;
  // Stored before the call below, which passes only the slot and not the new value.
  kinematic_ = on;
  if (slot_) World::get().applyKinematic(*slot_);
}

void Rigidbody::setUseGravity(bool on) {
  if (useGravity_ == on) return;
  useGravity_ = on;
  if (slot_) World::get().applyGravity(*slot_);
}

void Rigidbody::setMass(float kg) {
  DG_ASSERT(kg > 0.0f && std::isfinite(kg), "a body's mass is a finite number above 0");
  mass_ = kg;
  // A dirty slot already awaits a rebuild of its compound or mass, so applying the mass now would
  // be redundant.
  if (slot_ && !slot_->dirty) World::get().applyMass(*slot_);
}

void Rigidbody::setDrag(float d) {
  DG_ASSERT(std::isfinite(d), "drag is finite");
  drag_ = std::max(d, 0.0f);
}
void Rigidbody::setAngularDrag(float d) {
  DG_ASSERT(std::isfinite(d), "angular drag is finite");
  angularDrag_ = std::max(d, 0.0f);
}

Vec3 Rigidbody::velocity() const {
  return slot_ ? toVec(slot_->rb->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
  DG_ASSERT(finite(v), "velocity is finite");
  velocity_ = v;
  if (slot_) slot_->rb->setLinearVelocity(bt(v));
}

float Rigidbody::speed() const {
  return glm::length(velocity());
}

Vec3 Rigidbody::angularVelocity() const {
  return slot_ ? toVec(slot_->rb->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  DG_ASSERT(finite(w), "angular velocity is finite");
  angularVelocity_ = w;
  if (slot_) slot_->rb->setAngularVelocity(bt(w));
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
  DG_ASSERT(finite(f), "force is finite");
  // Without a slot there is nowhere to accumulate, so the force is dropped, not kept for later as
  // setVelocity does.
  if (!slot_ || kinematic_) return;
  // Each mode has its own sum, since mass and step length scale them differently when the step
  // applies them.
  switch (mode) {
    case ForceMode::Force:
      slot_->force += f;
      break;
    case ForceMode::Acceleration:
      slot_->accel += f;
      break;
    case ForceMode::Impulse:
      slot_->impulse += f;
      break;
    case ForceMode::VelocityChange:
      slot_->dv += f;
      break;
  }
}

void Rigidbody::addRelativeForce(const Vec3& f, ForceMode mode) {
  addForce(transform().rotation() * f, mode);
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
  DG_ASSERT(finite(t), "torque is finite");
  if (!slot_ || kinematic_) return;
  switch (mode) {
    case ForceMode::Force:
      slot_->torque += t;
      break;
    case ForceMode::Acceleration:
      slot_->angAccel += t;
      break;
    case ForceMode::Impulse:
      slot_->angImpulse += t;
      break;
    case ForceMode::VelocityChange:
      slot_->dw += t;
      break;
  }
}

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
  DG_ASSERT(finite(f) && finite(p), "force and its point are finite");
  if (!slot_ || kinematic_) return;
  addForce(f, mode);
  const Vec3 arm = p - position();
  // Example: mass 2, Acceleration f = (0,0,3), arm (1,0,0) gives t = (0,-3,0). It is added as a
  // Force torque of (0,-6,0), matching the 6 N that this acceleration takes.
  const Vec3 t = glm::cross(arm, f);
  // Torque for the mass-independent modes scales like the force does: keep it in newton terms.
  if (mode == ForceMode::Force || mode == ForceMode::Impulse)
    addTorque(t, mode);
  else
    addTorque(t * mass_, mode == ForceMode::Acceleration ? ForceMode::Force : ForceMode::Impulse);
}

Vec3 Rigidbody::pointVelocity(const Vec3& p) const {
  // Spin (0,2,0) at a point 3 m along +x adds (0,0,-6) to the linear velocity.
  return velocity() + glm::cross(angularVelocity(), p - position());
}

void Rigidbody::movePosition(const Vec3& p) {
  DG_ASSERT(finite(p), "movePosition to a finite point");
  if (!slot_) {
    transform().setPosition(p);
    return;
  }
  // A later call before the step overwrites this target; moves do not add up.
  slot_->hasMovePos = true;
  slot_->movePos = p;
}

void Rigidbody::moveRotation(const Quat& q) {
  // The input need not be unit length, but a squared length below 1e-12 has no usable direction to
  // normalize.
  DG_ASSERT(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
                glm::dot(q, q) >= 1e-12f,
            "moveRotation to a rotation");
  if (!slot_) {
    transform().setRotation(glm::normalize(q));
    return;
  }
  slot_->hasMoveRot = true;
  slot_->moveRot = glm::normalize(q);
}

void Rigidbody::setConstraints(uint32_t flags) {
  constraints_ = flags;
  if (slot_) World::get().applyConstraints(*slot_);
}

Vec3 Rigidbody::position() const {
  return slot_ ? toVec(slot_->rb->getWorldTransform().getOrigin()) : transform().position();
}

Quat Rigidbody::rotation() const {
  // Bullet keeps the orientation as a matrix, so normalizing removes rounding error from the
  // conversion.
  return slot_ ? glm::normalize(toQuat(slot_->rb->getWorldTransform().getRotation()))
               : transform().rotation();
}

Vec3 Rigidbody::movePositionTarget() const {
  // Two moves of +0.1 from 5.0 between steps reach 5.2 when based on this, but only 5.1 from
  // position().
  return slot_ && slot_->hasMovePos ? slot_->movePos : position();
}

Quat Rigidbody::moveRotationTarget() const {
  return slot_ && slot_->hasMoveRot ? slot_->moveRot : rotation();
}

}  // namespace dg
