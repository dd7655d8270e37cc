/*
 * Drives a car from the input axes through four wheel colliders. Each Update eases the steering,
 * refreshes the readouts, sets brake and motor torque for either the hard brake or normal driving,
 * and finally poses the wheel models from their colliders. Steering goes to the front wheels,
 * motor torque to the rear ones and braking to all four. The boost is a separate routine that adds
 * velocity straight to the body over several frames. Missing wheels, body or texts are skipped.
 */
#include "Assets/CarController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/ui/Text.h"

namespace {
// Forward grip of a locked wheel under the hard brake, and the normal one.
constexpr float kLockedStiffness = 3.0f;
constexpr float kNormalStiffness = 1.0f;
// The boost's push is given per frame of a 60 Hz display and scaled by the frame time, so a
// boost adds the same speed at any frame rate and nothing while the game is paused.
constexpr float kBoostFrameRate = 60.0f;
}  // namespace

void CarController::Update() {
  using dg::Input;
  const float dt = dg::Time::deltaTime;
  dg::WheelCollider* fl = frontLeftWheel.get();
  dg::WheelCollider* fr = frontRightWheel.get();
  dg::WheelCollider* rl = rearLeftWheel.get();
  dg::WheelCollider* rr = rearRightWheel.get();
  if (!(fl && fr && rl && rr) && !warnedWheels_) {
    warnedWheels_ = true;
    dg::Log::warning("CarController on '%s' is missing wheel colliders; those wheels are skipped",
                     gameObject().name().c_str());
  }
  dg::Rigidbody* body = rb.get();
  if (!body && !warnedBody_) {
    warnedBody_ = true;
    dg::Log::warning("CarController on '%s' has no rigid body; no readout, damping or boost",
                     gameObject().name().c_str());
  }

  // Steering eases toward its target; a released wheel below 1 degree (or turned left) snaps
  // straight.
  const float h = Input::getAxis("Horizontal");
  // dt * 20 is the share of the gap closed: 0.2 at 0.01 s, and from 0.05 s upward the clamp lands
  // on the target instead of overshooting.
  steering += (maxSteeringAngle * h - steering) * dg::math::clamp(dt * 20.0f, 0.0f, 1.0f);
  if (steering < 1.0f && h == 0.0f) steering = 0.0f;
  if (fl) fl->setSteerAngle(steering);
  if (fr) fr->setSteerAngle(steering);

  // Runs before the torques are set, so the texts show the values left by the previous frame.
  updateReadouts();

  if (Input::getKey("Space")) {
    if (rl) rl->setMotorTorque(0.0f);
    if (rr) rr->setMotorTorque(0.0f);
    ApplyBrakes(brakeTorque);
    ApplyMegaBrake(brakeTorque);
  } else {
    const float v = Input::getAxis("Vertical");
    float brake = 0.0f;
    if (v != 0.0f) {
      if (body) body->setDrag(0.0f);
    } else {
      // With no throttle, drag and a quarter of the brake torque slow the car: a brakeTorque of
      // 1000 gives 250.
      if (body) body->setDrag(1.0f);
      brake = brakeTorque * 0.25f;
    }
    // Also called with 0, which lets go of the brake torque left by Space or by coasting.
    ApplyBrakes(brake);
    if (rl) rl->setMotorTorque(maxMotorTorque * v);
    if (rr) rr->setMotorTorque(maxMotorTorque * v);
  }

  // A press during a running boost starts another beside it, and their pushes add up.
  if (Input::getKeyDown("G")) startRoutine(varex(VarexSure, VarexHiz));

  UpdateWheelPosition(fl, frontLeftTransform.get());
  UpdateWheelPosition(fr, frontRightTransform.get());
  UpdateWheelPosition(rl, rearLeftTransform.get());
  UpdateWheelPosition(rr, rearRightTransform.get());
}

void CarController::updateReadouts() {
  if (dg::Text* t = speedText.get()) {
    if (dg::Rigidbody* body = rb.get()) t->setText(speedReadout(body->speed() * 3.6f));
  }
  // The rear left wheel stands for the others: both rear wheels get the same motor torque and all
  // four the same brake torque.
  dg::WheelCollider* rl = rearLeftWheel.get();
  if (!rl) return;
  if (dg::Text* t = motorTorkText.get()) t->setText(decimalReadout(rl->motorTorque()));
  if (dg::Text* t = frenTorkText.get()) t->setText(decimalReadout(rl->brakeTorque()));
  if (dg::Text* t = frenFrictionText.get()) t->setText(decimalReadout(rl->forwardStiffness()));
}

void CarController::ApplyBrakes(float brakeForce) {
  for (dg::WheelCollider* w :
       {frontLeftWheel.get(), frontRightWheel.get(), rearLeftWheel.get(), rearRightWheel.get()})
    if (w) w->setBrakeTorque(brakeForce);
}

void CarController::ApplyMegaBrake(float brakeForce) {
  for (dg::WheelCollider* w :
       {frontLeftWheel.get(), frontRightWheel.get(), rearLeftWheel.get(), rearRightWheel.get()}) {
    if (!w) continue;
    if (brakeForce > 0.0f) {
      w->setRpm(0.0f);
      AdjustWheelFriction(*w, kLockedStiffness);
    } else {
      ResetWheelFriction(*w);
    }
  }
}

void CarController::AdjustWheelFriction(dg::WheelCollider& wheel, float stiffness) {
  // Only the stiffness changes; the rest of the forward curve stays as tuned.
  wheel.setForwardStiffness(stiffness);
}

void CarController::ResetWheelFriction(dg::WheelCollider& wheel) {
  AdjustWheelFriction(wheel, kNormalStiffness);
}

void CarController::UpdateWheelPosition(dg::WheelCollider* collider, dg::Transform* model) {
  if (!collider || !model) return;
  // Posing the collider's own object would move the collider itself, and the next pose would be
  // worked out from that moved place.
  if (model == &collider->transform()) {
    if (!warnedModel_) {
      warnedModel_ = true;
      dg::Log::warning(
          "CarController on '%s': a wheel model is its collider's own object; not posed",
          gameObject().name().c_str());
    }
    return;
  }
  dg::Vec3 position;
  dg::Quat rotation;
  collider->getWorldPose(position, rotation);
  model->setPositionAndRotation(position, rotation);
}

dg::Routine CarController::varex(float sure, float hizlanmaKatsayisi) {
  // An infinite time would never run down, and a factor that is not finite would spoil the body's
  // velocity.
  if (!std::isfinite(sure) || !std::isfinite(hizlanmaKatsayisi)) {
    dg::Log::warning("CarController on '%s': boost of %g s at %g ignored",
                     gameObject().name().c_str(), static_cast<double>(sure),
                     static_cast<double>(hizlanmaKatsayisi));
    co_return;
  }
  while (sure > 0.0f) {
    const float dt = dg::Time::deltaTime;
    sure -= dt;
    // At 60 frames per second a factor of 0.5 adds 0.5 per frame, so about 30 over one second.
    if (dg::Rigidbody* body = rb.get())
      body->setVelocity(body->velocity() +
                        body->transform().forward() * (hizlanmaKatsayisi * dt * kBoostFrameRate));
    co_await dg::nextFrame();
  }
}

std::string CarController::speedReadout(float kmh) {
  // Ties go to the even number, so 2.5 shows as 2; a speed that is not finite shows as 0.
  double rounded = std::isfinite(kmh) ? dg::math::roundHalfEven(static_cast<double>(kmh)) : 0.0;
  rounded += 0.0;  // no "-0"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f km/h", rounded);
  return buf;
}

std::string CarController::decimalReadout(float value) {
  return dg::shortestDecimal(value, true, dg::DecimalStyle::Fixed, "0");
}
