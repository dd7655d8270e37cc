#pragma once
// Enabled exactly while the player's car drifts: lays the two tyre marks, counts the drift
// multiplier every 0.1 s and shows it as "N X" on the drift bonus panel.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"

namespace dg {
class PanelGroup;
class ParticleSystem;
class Text;
class Transform;
}  // namespace dg
class PlayerSO;

class DriftTraces : public dg::Component {
 public:
  PlayerSO* Player = nullptr;
  /// Last points laid on the left and right marks (world space).
  dg::Vec3 lastpos{0.0f};
  dg::Vec3 lastpos2{0.0f};
  dg::LayerMask road;
  /// The car body model, taken from the RaceCarController on this object when created.
  dg::Ref<dg::Transform> mainCar;
  dg::Ref<dg::Text> driftBonusText;
  dg::Ref<dg::PanelGroup> driftGroup;
  /// The drift bonus multiplier for the whole run: 0 at program start, 1 after every drift.
  static inline int multiplier = 0;
  /// Optional water spray: Water1 when steering right, Water2 otherwise.
  dg::Ref<dg::ParticleSystem> Water1;
  dg::Ref<dg::ParticleSystem> Water2;
  dg::TweenHandle a;
  dg::TweenHandle b;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void PlaceDriftTraces();
  /// One physics step of the drift, run by the car's controller after it judged the start: ends
  /// the drift when the slide no longer holds, else counts the multiplier on every 0.1 s of
  /// steps since the drift began.
  void FixedStep();
  /// Physics steps between two counts of the multiplier (0.1 s).
  static int stepsPerCount();

  /// Angle in degrees between a velocity and a forward axis, 0 for a standstill.
  static float driftAngle(const dg::Vec3& velocity, const dg::Vec3& forward);
  /// The side a steering angle turns to: 1 left, -1 right, 0 straight.
  static int steerSide(float steerAngle) {
    return steerAngle > 0.0f ? 1 : steerAngle < 0.0f ? -1 : 0;
  }
  /// The side this drift is steered to (0 until the wheel is turned).
  int side() const { return side_; }

 private:
  // A slide is steered into one way: a wheel thrown across to the other side ends it, and the
  // next drift starts afresh. Without this a wheel snapped from lock to lock within a frame keeps
  // the body's shown yaw past the angle forever and one drift lasts a whole straight.
  int side_ = 0;
  // Steps since the multiplier last counted. The count runs on the physics' steps, as the slide
  // does, so a drift pays alike at 30, 60 or 120 frames a second.
  int sinceCount_ = 0;
  void count();
};
