#pragma once
// The player's driving component: arcade motor and steering on the car's rigid body, brakes,
// brake lights, brake dust and tyre marks, the drift start and the checkpoint respawn.
// Desktop and controllers: Up / right trigger hold the gas, Down / left trigger and Space the
// brake, G pushes.
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"

namespace dg {
class LineRenderer;
class MeshRenderer;
class Transform;
}  // namespace dg
class PlayerSO;

class RaceCarController : public dg::Component {
 public:
  /// The player's driving component of the loaded track.
  static inline dg::Ref<RaceCarController> instance;
  PlayerSO* Player = nullptr;
  /// Degrees this frame; positive turns left.
  float currentSteerAngle = 0.0f;
  /// The car body model: its local yaw shows the steering, its forward is the drift heading.
  dg::Ref<dg::Transform> MainCar;
  dg::Ref<dg::Transform> steeringWheel;
  /// Checkpoints passed in this race.
  int paces = 0;
  /// Launch speed curve of starting().
  dg::AnimationCurve animationCurve;
  /// Respawn point and its orientation (stored facing backwards along the track).
  dg::Vec3 lastWayPoint{0.0f};
  dg::Quat lastWayPointRot{1, 0, 0, 0};
  /// Written every frame by the ground probe.
  bool isGrounded = false;
  /// Layers that count as road for tyre marks and the respawn.
  dg::LayerMask road = dg::LayerMask::none();
  /// The barriers: each physics step the car's motion is swept against them, so no speed takes
  /// it through one between two steps (none: no sweep).
  dg::LayerMask barriers = dg::LayerMask::none();
  /// Its first material shows the brake lights ("_Emission").
  dg::Ref<dg::MeshRenderer> CarRenderer;
  /// Height of the respawn arc over normalized time, as a fraction of the flight distance.
  dg::AnimationCurve CheckPointCurve;
  int jackLevel = 1;
  int powerLevel = 1;
  int gasLevel = 1;
  /// Metres per second squared.
  float gasPower = 0.0f;
  /// Throttle, 0 or 1.
  int gas = 0;
  dg::Vec3 lastpos{0.0f};
  dg::Vec3 lastpos2{0.0f};

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDisable() override;

  void GiveGas();
  void CutGas();
  void StartBrake();
  void EndBrake();
  void RespawnCheckPoint();
  dg::Routine RespawnCurve(float time, dg::RaycastHit hit);
  void UpdateVisuals();
  void DriftControl();
  /// Each physics step: the drift's start, end and count, judged on the car after the last step.
  void judgeDrift();
  /// Each physics step while the brake is held: the brake's bite of the speed.
  void brakeStep();
  void HandleMotor();
  void HandleSteeringVisuals();
  dg::Routine starting();

  /// Level -> top speed (m/s) and push (m/s^2): level / 20 * 100 + 50 and level / 20 * 20 + 10.
  static float maxSpeedFor(int powerLevel);
  static float gasPowerFor(int gasLevel);
  /// Seconds of the respawn flight at a jack level: 2.5 - 2 * level / 20, and never less than
  /// the full scale's (level 20) kShortestRespawnSeconds.
  static float respawnSecondsFor(int jackLevel);
  /// The shortest respawn flight. The market sells jack levels past 20, where the formula
  /// reaches 0 and below: a flight of no time would leave the car where it stood while the lap
  /// line books the flight back to the respawn point, and the race lose a lap.
  static constexpr float kShortestRespawnSeconds = 0.5f;
  /// Wheel angle (degrees, positive left) -> steering angle (degrees).
  static float steerAngleFor(float anglePass, float maxSteerAngle);
  /// Metres above the respawn point the downward ray for the landing spot starts.
  static constexpr float kRespawnRayLift = 0.5f;
  /// The flight ends this far above the road: the car is set down on it, not dropped onto it
  /// (a drop's fall speed turns into a forward roll through the steering pull).
  static constexpr float kRespawnClearance = 0.005f;
  /// Angle in degrees between a velocity and a heading; 0 for a standstill.
  static float headingAngle(const dg::Vec3& velocity, const dg::Vec3& forward);

  /// Wheel degrees the steering assist adds to the player's wheel (0 when it is off).
  static inline float steerAssist = 0.0f;
  /// Game time at which the latest respawn flight lands; -1 before the first respawn.
  float respawnLandsAt = -1.0f;

 private:
  void extendTrail(const dg::Transform* wheel, dg::LineRenderer* trail, dg::Vec3& last);
  void setBrakeGlow(float value);
  void readDesktopInput();
  dg::TweenHandle respawnTurn_;
  dg::RoutineHandle respawnFlight_;
  bool keyGas_ = false;
  bool keyBrake_ = false;
  // Pedals pressed before the start signal (the component is still off): they act on the first
  // frame of the race, so a gas pedal held through the countdown gets its kick from standstill.
  bool pendingGas_ = false;
  bool pendingBrake_ = false;
  // The respawn flight carries the car as a kinematic body, so it gathers no fall speed on the
  // way and lands at rest; the motor leaves it alone meanwhile.
  bool flying_ = false;
  dg::Vec3 landing_{0.0f};
  void endFlight();
  void holdAtBarriers();

 public:
  /// True while a respawn flight carries the car.
  bool respawnFlying() const { return flying_; }
};
