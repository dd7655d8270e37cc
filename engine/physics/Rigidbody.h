#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace dg {

namespace physics_detail {
struct BodySlot;
class World;
}  // namespace physics_detail

/// How addForce / addTorque values are read.
enum class ForceMode {
  Force,           ///< newtons, applied over the next step (scaled by the step and 1/mass)
  Acceleration,    ///< m/s^2 over the next step, whatever the mass
  Impulse,         ///< newton-seconds at the next step (scaled by 1/mass)
  VelocityChange,  ///< m/s at the next step, whatever the mass
};

/// Axes a body may not move or turn along (world axes), combined as bit flags.
enum RigidbodyConstraints : uint32_t {
  FreezeNone = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
};

/// A simulated body. Its colliders are those on its object and on descendants that have no
/// nearer Rigidbody. Dynamic bodies are moved by the simulation; kinematic ones only by
/// movePosition/moveRotation (seen by contacts as motion) or by writing the transform (a
/// teleport). The centre of mass is the object's origin. Settings made before the body enters
/// the world are kept and applied then.
class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  bool isKinematic() const { return kinematic_; }
  /// Switchable at any time; the pose is kept, and so is the velocity.
  void setKinematic(bool on);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);

  /// Kilograms: a finite number above 0 (checked). Default 1.
  float mass() const { return mass_; }
  void setMass(float kg);
  /// Linear drag, 1/s, >= 0: each step the velocity is divided by (1 + drag * dt). Default 0.
  float drag() const { return drag_; }
  void setDrag(float d);
  /// Angular drag, 1/s, >= 0. Default 0.05.
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);

  /// World velocity, m/s. A write takes effect at once (also for what the next step integrates).
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  /// |velocity|, m/s.
  float speed() const;
  /// World angular velocity, radians per second.
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);

  /// Forces accumulate until the next step, which applies and clears them. Ignored by
  /// kinematic bodies.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  /// Force at a world point: adds the matching torque about the centre of mass.
  void addForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  /// Velocity of the body at a world point (linear + angular part), m/s.
  Vec3 pointVelocity(const Vec3& worldPoint) const;

  /// Kinematic moves, applied at the next step so that contacts see the motion. On a dynamic
  /// body they act as a teleport at the next step.
  void movePosition(const Vec3& p);
  void moveRotation(const Quat& q);
  /// Where the body will be after the next step: the last movePosition/moveRotation not yet
  /// applied, else its pose. A move made once per frame goes on from here: frames come faster
  /// than steps, and a move from position() would undo the one still waiting.
  Vec3 movePositionTarget() const;
  Quat moveRotationTarget() const;

  /// Render-only smoothing between the last two steps (see Physics::beginRenderInterpolation).
  bool interpolate() const { return interpolate_; }
  void setInterpolate(bool on) { interpolate_ = on; }

  uint32_t constraints() const { return constraints_; }
  void setConstraints(uint32_t flags);

  /// Pose of the body as the simulation has it (what the transform shows outside rendering).
  Vec3 position() const;
  Quat rotation() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::World;
  bool kinematic_ = false;
  bool useGravity_ = true;
  bool interpolate_ = false;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  uint32_t constraints_ = FreezeNone;
  // Values kept while the body is not in the world.
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};
  physics_detail::BodySlot* slot_ = nullptr;  // owned by the world while registered
};

}  // namespace dg
