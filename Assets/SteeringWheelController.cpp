#include "Assets/SteeringWheelController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

dg::Vec2 flat(const dg::Vec3& v) {
  return {v.x, v.y};
}

// Shortest signed difference from `from` to `to`, degrees in (-180, 180].
float shortestDelta(float from, float to) {
  // Wraps the difference into one turn, then takes the shorter way: 350 to 10 gives -340, then 20;
  // 10 to 350 gives 340, then -20.
  float d = to - from;
  d = d - 360.0f * std::floor(d / 360.0f);
  d = dg::math::clamp(d, 0.0f, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// Stick travel below this is noise.
constexpr float kStickDeadZone = 0.15f;

}  // namespace

int SteeringWheelController::DetermineRegion(dg::Vec2 p) {
  if (p.x < 0 && p.y < 0) return 1;
  if (p.x < 0 && p.y > 0) return 2;
  if (p.x > 0 && p.y > 0) return 3;
  if (p.x > 0 && p.y < 0) return 4;
  return 0;
}

bool SteeringWheelController::IsValidTransition(int from, int to) {
  // Only neighbours joined over the left, top or right side are allowed; 1 and 4 meet at the
  // bottom, so that step is refused both ways. Region 0 is never valid.
  switch (from) {
    case 1:
      return to == 1 || to == 2;
    case 2:
      return to == 1 || to == 2 || to == 3;
    case 3:
      return to == 2 || to == 3 || to == 4;
    case 4:
      return to == 3 || to == 4;
    default:
      return false;
  }
}

float SteeringWheelController::aciHesapla() {
  // A missing marker leaves the last angle standing.
  if (!dogru || !initialTouchPoint || !currentTouchPoint) return anglePass;
  const dg::Vec2 centre = flat(dogru->position());
  const dg::Vec2 u = centre - flat(initialTouchPoint->position());
  const dg::Vec2 w = centre - flat(currentTouchPoint->position());
  const double denom =
      std::sqrt(static_cast<double>(glm::dot(u, u)) * static_cast<double>(glm::dot(w, w)));
  float angle = 0.0f;
  // A marker lying on the centre has no direction, so the angle stays 0 instead of dividing by
  // almost nothing.
  if (denom >= 1e-15) {
    // Rounding can push the cosine just past 1, where acos would return NaN.
    const double c = std::clamp(static_cast<double>(glm::dot(u, w)) / denom, -1.0, 1.0);
    angle = static_cast<float>(std::acos(c) * 180.0 / 3.14159265358979323846);
  }
  const dg::Vec3 local = currentTouchPoint->localPosition();
  // acos gives only a size from 0 to 180; a point on the right half makes it negative, so a
  // quarter turn right is -90.
  if (local.x > 0 && local.y > 0) angle = -angle;
  if (local.x > 0 && local.y < 0) angle = -angle;
  anglePass = angle;
  return angle;
}

float SteeringWheelController::keySteer(float dt) {
  // The arrow keys turn the wheel in over a short ramp and let it back faster, like a driver's
  // hands: a tap nudges, a hold reaches full lock, and a change of side passes through centre.
  const float held = dg::Input::getAxisRaw("Horizontal") * -1.0f;
  // A key for the opposite side first runs the ramp back to 0. Going from 1 to -1 takes 1/8 s back
  // plus 1/4 s out.
  const bool toward = held != 0.0f && (keyRamp_ == 0.0f || (held > 0.0f) == (keyRamp_ > 0.0f));
  keyRamp_ = toward ? dg::math::moveTowards(keyRamp_, held, kKeyTurnPerSecond * dt)
                    : dg::math::moveTowards(keyRamp_, 0.0f, kKeyReturnPerSecond * dt);
  float stick = -dg::Input::gamepad(dg::GamepadAxis::LeftX);
  // Rescaling makes the output start from 0 at the edge of the dead zone instead of jumping: 0.575
  // becomes 0.425 / 0.85 = 0.5.
  if (std::fabs(stick) < kStickDeadZone)
    stick = 0.0f;
  else
    stick = (stick - std::copysign(kStickDeadZone, stick)) / (1.0f - kStickDeadZone);
  return std::fabs(stick) > std::fabs(keyRamp_) ? stick : keyRamp_;
}

void SteeringWheelController::Update() {
  const float z = transform().localEulerAngles().z;
  // Tuned at 60 Hz (a sixth of the way each frame with smoothSpeed 10); other frame rates ease
  // as fast in game time, so a released wheel lets go of the steering alike at 30 or 120 Hz.
  const float t =
      dg::math::frameEase(dg::math::clamp01(dg::math::kFrame60 * smoothSpeed), dg::Time::deltaTime);
  float target = targetRotationZ;
  const float keys = keySteer(dg::Time::deltaTime);
  if (isDragging) {
    target = aciHesapla();
  } else if (keys != 0.0f) {
    // The keyboard and the stick turn the same wheel a finger would.
    anglePass = keys * 180.0f;
    target = anglePass;
  }
  if (dg::Transform* v = visualWheel.get())
    v->setLocalEulerAngles({0.0f, 0.0f, z + t * shortestDelta(z, target)});
  if (!isDragging && keys == 0.0f) anglePass = anglePass * (1.0f - t);
}

void SteeringWheelController::OnPointerDown(dg::PointerEventData& e) {
  if (isDragging && owner_ >= 0 && e.pointerId != owner_) return;  // held by another finger
  owner_ = e.pointerId;
  const dg::Vec3 p(e.position, 0.0f);
  // Both markers start at the same point, so a new grip begins at angle 0.
  if (initialTouchPoint) initialTouchPoint->setPosition(p);
  if (currentTouchPoint) currentTouchPoint->setPosition(p);
  if (dogru && initialTouchPoint) {
    const dg::Vec3 d = initialTouchPoint->position() - dogru->position();
    const float a = std::atan2(d.y, d.x) * dg::math::kRad2Deg;
    // Points the centre marker's y axis at the touch: a finger straight above gives 90 - 90 = 0.
    dogru->setEulerAngles({0.0f, 0.0f, a - 90.0f});
  }
  isDragging = true;
}

void SteeringWheelController::OnDrag(dg::PointerEventData& e) {
  if (!isDragging || e.pointerId != owner_) return;
  const dg::Vec3 p(e.position, 0.0f);
  if (!controllerTouchPoint) return;
  controllerTouchPoint->setPosition(p);
  const dg::Vec3 local = controllerTouchPoint->localPosition();
  const int r = DetermineRegion({local.x, local.y});
  int f = prevBolge;
  currentBolge = r;
  // The first region after a press counts as its own predecessor, so it is accepted unless it is
  // 0.
  if (prevBolge == 0) prevBolge = f = r;
  if (IsValidTransition(f, r)) {
    // A refused move leaves this marker and prevBolge alone, so the angle holds until the finger
    // returns to a region reachable from the last accepted one.
    if (currentTouchPoint) currentTouchPoint->setPosition(p);
    prevBolge = currentBolge;
  }
}

void SteeringWheelController::OnPointerUp(dg::PointerEventData& e) {
  if (isDragging && e.pointerId != owner_) return;
  owner_ = -1;
  isDragging = false;
  targetRotationZ = 0.0f;
  if (initialTouchPoint) initialTouchPoint->setPosition(transform().position());
  currentBolge = 0;
  prevBolge = 0;
}

void SteeringWheelController::OnDisable() {
  if (!isDragging) return;
  // Replays the release with the owner's id, which OnPointerUp() checks; otherwise the wheel would
  // stay held.
  dg::PointerEventData e;
  e.pointerId = owner_;
  OnPointerUp(e);
}
