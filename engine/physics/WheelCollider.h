#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace dg {

class Collider;
class Rigidbody;

namespace physics_detail {
class World;
}

/// Tyre grip: the force a wheel can give is stiffness * extremumValue * its load. The slip
/// values shape nothing in this simple model and are kept for tuning readouts.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
};

/// Spring of the suspension: newtons per metre, newton-seconds per metre, rest point 0..1 of
/// the travel (1 = fully extended).
struct JointSpring {
  float spring = 35000.0f;
  float damper = 4500.0f;
  float targetPosition = 0.5f;
};

/// A ray-cast wheel on a child of a dynamic Rigidbody. The wheel hangs from its object's origin
/// along the body's down axis by up to suspensionDistance; its tyre touches the ground at
/// radius below the hub. Each step it pushes the body with suspension, drive, brake and grip
/// forces at its hub.
class WheelCollider : public Component {
 public:
  /// Metres, > 0. Default 0.5.
  float radius = 0.5f;
  /// Kilograms of the wheel (spin inertia when airborne). Default 20.
  float mass = 20.0f;
  /// Suspension travel, metres, >= 0. Default 0.3.
  float suspensionDistance = 0.3f;
  JointSpring suspensionSpring{};
  WheelFrictionCurve forwardFriction{};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

  /// Degrees about the body's up axis, positive turns toward +x.
  float steerAngle() const { return steerAngle_; }
  void setSteerAngle(float degrees) { steerAngle_ = degrees; }
  /// Newton-metres; positive drives forward.
  float motorTorque() const { return motorTorque_; }
  void setMotorTorque(float nm) { motorTorque_ = nm; }
  /// Newton-metres, >= 0 (negative values are taken as 0).
  float brakeTorque() const { return brakeTorque_; }
  void setBrakeTorque(float nm) { brakeTorque_ = nm < 0.0f ? 0.0f : nm; }
  /// Spin, revolutions per minute. Writing 0 stops the wheel (its pose shows it at once).
  float rpm() const { return rpm_; }
  void setRpm(float rpm) { rpm_ = rpm; }
  float forwardStiffness() const { return forwardFriction.stiffness; }
  void setForwardStiffness(float s) { forwardFriction.stiffness = s; }

  bool isGrounded() const { return grounded_; }
  /// Ground contact of the last step (valid when grounded).
  Vec3 groundPoint() const { return groundPoint_; }
  Vec3 groundNormal() const { return groundNormal_; }
  /// Suspension length of the last step, 0..suspensionDistance.
  float suspensionLength() const { return suspensionLength_; }
  /// The body the wheel pushes, nullptr when none is found up the hierarchy.
  Rigidbody* attachedRigidbody() const;

  /// Hub position and the wheel's rotation (steer and spin) for posing the wheel model.
  void getWorldPose(Vec3& position, Quat& rotation) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::World;
  float steerAngle_ = 0.0f;
  float motorTorque_ = 0.0f;
  float brakeTorque_ = 0.0f;
  float rpm_ = 0.0f;
  float spinAngle_ = 0.0f;  // degrees, for the pose
  bool grounded_ = false;
  Vec3 groundPoint_{0.0f};
  Vec3 groundNormal_{0, 1, 0};
  float suspensionLength_ = 0.0f;
  float lastLength_ = -1.0f;
  bool registered_ = false;
};

}  // namespace dg
