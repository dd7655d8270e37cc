// Ray-cast wheels: suspension, drive, brake and grip forces, applied before each step.
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/World.h"

namespace dg::physics_detail {
namespace {
constexpr float kRpmPerRadPerSec = 60.0f / (2.0f * math::kPi);
// Share of the velocity error one wheel removes per step; below 1 so that four wheels solving
// the same error together do not overshoot.
constexpr float kGripRelaxation = 0.8f;
}  // namespace

void World::updateWheels(float dt) {
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    if (b.wheels.empty()) continue;
    Rigidbody& r = *b.body;
    const bool dynamic = !r.isKinematic() && b.inWorld;
    const btTransform& pose = b.rb->getWorldTransform();
    const Quat bodyRot = toQuat(pose.getRotation());
    const Vec3 up = bodyRot * math::kUp;
    const Vec3 com = toVec(pose.getOrigin());
    const Vec3 g = Settings::get().gravity;
    const float sprung = r.mass_ / static_cast<float>(b.wheels.size());
    const int layer = r.gameObject().layer();
    for (WheelCollider* w : b.wheels) {
      if (!w->isActiveAndEnabled()) continue;
      const float radius = std::max(0.01f, w->radius);
      const float travel = std::max(0.0f, w->suspensionDistance);
      // Hub mount in the body's current pose (the transform may lag a teleport or a move).
      const Transform& bt0 = r.transform();
      const Vec3 localMount =
          glm::inverse(bt0.rotation()) * (w->transform().position() - bt0.position());
      const Vec3 mount = toVec(pose * bt(localMount));
      RaycastHit hit;
      const bool onGround =
          dynamic && raycast(mount, -up, travel + radius, LayerMask::all(), &hit, &b, layer);
      w->grounded_ = onGround;
      const float inertia = std::max(0.01f, 0.5f * w->mass * radius * radius);
      float omega = w->rpm_ / kRpmPerRadPerSec;
      if (!onGround) {
        w->suspensionLength_ = travel;
        w->lastLength_ = -1.0f;
        // Free spin: motor against brake.
        omega += w->motorTorque() / inertia * dt;
        const float brakeDelta = w->brakeTorque() / inertia * dt;
        omega = std::fabs(omega) <= brakeDelta ? 0.0f : omega - std::copysign(brakeDelta, omega);
        w->rpm_ = omega * kRpmPerRadPerSec;
        w->spinAngle_ = std::fmod(w->spinAngle_ + w->rpm_ * 6.0f * dt, 360.0f);
        continue;
      }
      const float len = math::clamp(hit.distance - radius, 0.0f, travel);
      const float compressionSpeed = w->lastLength_ >= 0.0f ? (w->lastLength_ - len) / dt : 0.0f;
      w->lastLength_ = len;
      w->suspensionLength_ = len;
      w->groundPoint_ = hit.point;
      w->groundNormal_ = hit.normal;

      // The spring carries this wheel's share of the weight at its rest point.
      const float weight = r.useGravity() ? sprung * std::fabs(glm::dot(g, up)) : 0.0f;
      const JointSpring& sp = w->suspensionSpring;
      const float rest = travel * math::clamp01(sp.targetPosition);
      const float load =
          std::max(0.0f, weight + sp.spring * (rest - len) + sp.damper * compressionSpeed);

      const Vec3 n = hit.normal;
      const Vec3 steered = bodyRot * math::angleAxis(w->steerAngle(), math::kUp) * math::kForward;
      const Vec3 fwd = math::normalized(steered - n * glm::dot(steered, n));
      const Vec3 side = math::normalized(glm::cross(n, fwd));
      const Vec3 hub = mount - up * len;
      const Vec3 v = toVec(b.rb->getLinearVelocity()) +
                     glm::cross(toVec(b.rb->getAngularVelocity()), hub - com);
      const float vLong = glm::dot(v, fwd), vLat = glm::dot(v, side);

      const float gripLong =
          std::max(0.0f, w->forwardFriction.extremumValue * w->forwardFriction.stiffness) * load;
      const float gripLat =
          std::max(0.0f, w->sidewaysFriction.extremumValue * w->sidewaysFriction.stiffness) * load;
      const float lat = math::clamp(-vLat * sprung / dt * kGripRelaxation, -gripLat, gripLat);
      const float drive = w->motorTorque() / radius;
      // The brake takes out at most the speed there is: it never drives the car backwards.
      const float vAfterDrive = vLong + drive * dt / sprung;
      const float brakeMax = w->brakeTorque() / radius;
      const float brakeStop = std::fabs(vAfterDrive) * sprung / dt * kGripRelaxation;
      const float brake = -std::copysign(std::min(brakeMax, brakeStop), vAfterDrive);
      const float lon = math::clamp(drive + brake, -gripLong, gripLong);

      const Vec3 f = up * load + fwd * lon + side * lat;
      b.force += f;
      b.torque += glm::cross(hub - com, f);

      // Rolling wheel; a locked one (brake beats motor) stands still.
      const bool locked =
          w->brakeTorque() > 0.0f && brakeMax >= brakeStop && std::fabs(drive) < brakeMax;
      omega = locked ? 0.0f : vLong / radius;
      w->rpm_ = omega * kRpmPerRadPerSec;
      w->spinAngle_ = std::fmod(w->spinAngle_ + w->rpm_ * 6.0f * dt, 360.0f);
    }
  }
}

}  // namespace dg::physics_detail
