#pragma once
// The player car's shared record: tuning values set by the designer, the car's parts in the
// loaded track scene and the live state the driving component publishes for everyone else.
// One instance lives for the whole run (PlayerSO::asset()); its scene references are weak
// handles, replaced by the next race's set-up and empty while no track is loaded.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace dg {
class LineRenderer;
class ParticleSystem;
class Rigidbody;
}  // namespace dg

class PlayerSO {
 public:
  dg::Ref<dg::Transform> frontLeftTransform;
  dg::Ref<dg::Transform> frontRightTransform;
  dg::Ref<dg::Transform> rearLeftTransform;
  dg::Ref<dg::Transform> rearRightTransform;
  /// Dust and smoke at the wheels (brake dust, drift smoke).
  std::vector<dg::Ref<dg::ParticleSystem>> dusts;
  dg::Ref<dg::Rigidbody> CarRB;
  /// Tyre marks behind the rear-left and rear-right wheels (world-space points).
  dg::Ref<dg::LineRenderer> tyreTrail;
  dg::Ref<dg::LineRenderer> tyreTrail2;
  std::vector<dg::Ref<dg::ParticleSystem>> brakeLights;
  bool isBraking = false;
  bool isDrifting = false;
  bool isDustOn = false;
  /// Metres a rear wheel moves before the next tyre-mark point is laid.
  float trailTreshold = 0.0f;
  float brakeForce = 15.0f;
  /// Degrees of steering at a full turn of the on-screen wheel.
  float maxSteerAngle = 30.0f;
  /// Per second: how fast heading and velocity follow the steering.
  float turnControl = 0.0f;
  /// Degrees between velocity and heading from which a drift starts.
  float minDriftAngle = 0.0f;
  /// Metres per second, the length of the rigid body's velocity.
  float speed = 0.0f;
  /// Metres per second up to which the motor pushes.
  float maxSpeed = 0.0f;

  /// The one record of the run, with the designer's values (content/player/Cars.cpp authors them).
  static PlayerSO& asset();
};
