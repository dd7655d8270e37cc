#pragma once
// Keyboard driving for a car on four wheel colliders, with readouts of its raw tuning values.
// Not used by the race: the race car is RaceCarController. "Horizontal" steers the front wheels,
// "Vertical" drives the rear ones, Space held is the hard brake (wheels locked, forward grip
// raised to 3 and kept there), G gives a short forward boost.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace dg {
class Rigidbody;
class Text;
class Transform;
class WheelCollider;
}  // namespace dg

class CarController : public dg::Component {
 public:
  dg::Ref<dg::WheelCollider> frontLeftWheel;
  dg::Ref<dg::WheelCollider> frontRightWheel;
  dg::Ref<dg::WheelCollider> rearLeftWheel;
  dg::Ref<dg::WheelCollider> rearRightWheel;
  /// Wheel models, posed from their colliders every frame. They must not be the colliders' own
  /// objects (posing those would move the suspension mounts).
  dg::Ref<dg::Transform> frontLeftTransform;
  dg::Ref<dg::Transform> frontRightTransform;
  dg::Ref<dg::Transform> rearLeftTransform;
  dg::Ref<dg::Transform> rearRightTransform;
  /// Newton-metres on each rear wheel at full throttle.
  float maxMotorTorque = 1500.0f;
  /// Degrees of the front wheels at full lock.
  float maxSteeringAngle = 30.0f;
  /// Newton-metres of the hard brake; a quarter of it brakes a coasting car.
  float brakeTorque = 3000.0f;
  /// "57 km/h".
  dg::Ref<dg::Text> speedText;
  /// Rear left wheel: motor torque, brake torque, forward friction stiffness.
  dg::Ref<dg::Text> motorTorkText;
  dg::Ref<dg::Text> frenTorkText;
  dg::Ref<dg::Text> frenFrictionText;
  dg::Ref<dg::Rigidbody> rb;
  /// Current front steer angle, degrees, positive toward +x.
  float steering = 0.0f;
  /// Boost: metres per second added along the car's forward axis per 1/60 s frame.
  float VarexHiz = 0.0f;
  /// Boost: seconds.
  float VarexSure = 0.0f;

  void Update() override;

  /// "N km/h" for a speed product (m/s x 3.6), rounded with halves to the even neighbour.
  static std::string speedReadout(float kmh);
  /// A torque or stiffness as a plain decimal number ("1500", "375", "3", "0.25").
  static std::string decimalReadout(float value);

 private:
  void ApplyBrakes(float brakeForce);
  void ApplyMegaBrake(float brakeForce);
  static void AdjustWheelFriction(dg::WheelCollider& wheel, float stiffness);
  static void ResetWheelFriction(dg::WheelCollider& wheel);
  void UpdateWheelPosition(dg::WheelCollider* collider, dg::Transform* model);
  dg::Routine varex(float sure, float hizlanmaKatsayisi);

  void updateReadouts();
  /// One log line per missing piece, not one a frame.
  bool warnedBody_ = false;
  bool warnedWheels_ = false;
  bool warnedModel_ = false;
};
