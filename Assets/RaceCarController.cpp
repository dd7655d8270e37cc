#include "Assets/RaceCarController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Assets/DriftTraces.h"
#include "Assets/Market.h"
#include "Assets/PlayerManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceClock.h"
#include "Assets/SteeringWheelController.h"
#include "Assets/StoreKeys.h"
#include "Assets/WayPointManager.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

using dg::Vec3;

namespace {

// A trigger pressed past this counts as a held pedal.
constexpr float kTriggerHeld = 0.3f;

// A stored level within the levels a player can buy: one from outside the game (the largest
// int) would launch the car off the road and the race would never end.
int storedLevel(const dg::IntKey& key) {
  const int level = dg::Prefs::get(key);
  const int clamped = std::clamp(level, 1, Market::HighestBuyableLevel());
  if (clamped != level)
    dg::Log::warning("stored level %s = %d is not one a player can buy; racing at level %d",
                     key.c_str(), level, clamped);
  return clamped;
}

}  // namespace

float RaceCarController::maxSpeedFor(int level) {
  return static_cast<float>(level) / 20.0f * 100.0f + 50.0f;
}
float RaceCarController::gasPowerFor(int level) {
  return static_cast<float>(level) / 20.0f * 20.0f + 10.0f;
}
float RaceCarController::respawnSecondsFor(int level) {
  return std::max(2.5f - 2.0f * static_cast<float>(level) / 20.0f, kShortestRespawnSeconds);
}

float RaceCarController::steerAngleFor(float anglePass, float maxSteerAngle) {
  const float a = std::min(std::fabs(anglePass) / 180.0f, 1.0f) * maxSteerAngle;
  return anglePass > 0.0f ? a : -a;
}

float RaceCarController::headingAngle(const Vec3& velocity, const Vec3& forward) {
  const float len = glm::length(velocity);
  const Vec3 dir = len > 0.00001f ? velocity / len : Vec3(0.0f);
  const float root = std::sqrt(glm::dot(dir, dir) * glm::dot(forward, forward));
  if (root < 1e-15f) return 0.0f;
  return std::acos(dg::math::clamp(glm::dot(dir, forward) / root, -1.0f, 1.0f)) * 57.29578f;
}

void RaceCarController::Awake() {
  const int car = dg::Prefs::get(StoreKeys::SelectedCar);
  powerLevel = storedLevel(StoreKeys::upgradeLevel(car, 0));
  gasLevel = storedLevel(StoreKeys::upgradeLevel(car, 1));
  jackLevel = storedLevel(StoreKeys::upgradeLevel(car, 2));
  instance = this;
  gasPower = gasPowerFor(gasLevel);
  if (Player)
    Player->maxSpeed = maxSpeedFor(powerLevel);
  else
    dg::Log::error("RaceCarController on '%s' has no player record", gameObject().name().c_str());
}

void RaceCarController::Start() {
  lastWayPoint = transform().position();
  lastWayPointRot = transform().rotation() * dg::math::angleAxis(180.0f, dg::math::kUp);
}

void RaceCarController::FixedUpdate() {
  judgeDrift();
  HandleMotor();
  brakeStep();
  holdAtBarriers();
}

void RaceCarController::brakeStep() {
  if (!Player || !Player->isBraking) return;
  dg::Rigidbody* rb = Player->CarRB.get();
  if (!rb) return;
  // The brake bites brakeForce x 0.01 of the speed each 60 Hz frame it was tuned at, taken here
  // on the physics' steps at the bite that brakes as hard per second: bitten once a frame, the
  // same brake slowed the car at different moments between two steps at 30, 60 or 120 Hz.
  const float k = dg::math::frameEase(
      dg::math::clamp01(Player->brakeForce * dg::math::kFrame60 * 0.01f), dg::Time::fixedDeltaTime);
  const Vec3 vel = rb->velocity();
  rb->setVelocity(vel + (Vec3(0.0f) - vel) * k);
}

void RaceCarController::holdAtBarriers() {
  if (barriers == dg::LayerMask::none() || flying_ || !Player) return;
  dg::Rigidbody* rb = Player->CarRB.get();
  const auto* box = gameObject().getComponent<dg::BoxCollider>();
  if (!rb || !box || rb->isKinematic()) return;
  Vec3 v = rb->velocity();
  // The tracks are flat: the car rises only off a contact (scraping along a barrier at speed),
  // and such a lift is not the driver's; it stays on the road.
  if (v.y > 0.0f) {
    v.y = 0.0f;
    rb->setVelocity(v);
  }
  const float speed = glm::length(v);
  const Vec3 half = box->size() * 0.5f;
  const float step = speed * dg::Time::deltaTime;
  // A step shorter than most of the car's half width cannot carry it through: the contacts
  // hold it. Faster than that (a car with the motor upgrades), the motion is swept.
  if (step < 0.8f * std::min(half.x, half.z)) return;
  const Vec3 dir = v / speed;
  const dg::Transform& t = transform();
  // How far the box reaches ahead of its centre along the motion, and a sphere that fits it.
  const float reach =
      std::fabs(glm::dot(dir, t.right())) * half.x + std::fabs(glm::dot(dir, t.forward())) * half.z;
  const float radius = std::min(half.x, half.z) * 0.9f;
  const Vec3 centre = t.position() + t.rotation() * box->center();
  dg::RaycastHit hit;
  if (!dg::Physics::sphereCast(centre, radius, dir, hit, step + std::max(reach - radius, 0.0f),
                               barriers))
    return;
  // Met within this step: keep only the motion along the wall.
  const float into = glm::dot(v, hit.normal);
  if (into >= 0.0f) return;
  v -= hit.normal * into;
  rb->setVelocity(v);
}

void RaceCarController::HandleMotor() {
  if (!Player) return;
  dg::Rigidbody* rb = Player->CarRB.get();
  if (!rb) return;
  if (flying_) {
    Player->speed = 0.0f;  // carried, not driven: the gauge reads a standstill
    return;
  }
  Player->speed = glm::length(rb->velocity());
  if (!isGrounded) return;
  dg::Transform& t = transform();
  const Vec3 forward = t.forward();
  if (Player->speed <= Player->maxSpeed)
    rb->addForce(forward * gasPower * static_cast<float>(gas), dg::ForceMode::Acceleration);

  const float dt = dg::Time::deltaTime;
  const Vec3 d = dg::math::angleAxis(-currentSteerAngle, dg::math::kUp) * forward;
  const float s = glm::length(rb->velocity());
  const Vec3 e = t.eulerAngles();
  t.setRotation(dg::math::slerp(t.rotation(), dg::math::euler(e.x, e.y - currentSteerAngle, e.z),
                                dt * Player->turnControl));
  const Vec3 u = rb->velocity();
  rb->setVelocity(u + (d * s - u) * dg::math::clamp01(Player->turnControl * dt));
}

void RaceCarController::HandleSteeringVisuals() {
  if (!Player) return;
  currentSteerAngle =
      steerAngleFor(SteeringWheelController::anglePass + steerAssist, Player->maxSteerAngle);
  const dg::Quat wheel = dg::math::euler(-90.0f, 0.0f, -1.5f * currentSteerAngle);
  if (dg::Transform* fr = Player->frontRightTransform.get()) fr->setLocalRotation(wheel);
  if (dg::Transform* fl = Player->frontLeftTransform.get()) fl->setLocalRotation(wheel);
}

void RaceCarController::UpdateVisuals() {
  HandleSteeringVisuals();
  if (!Player) return;
  if (dg::Transform* body = MainCar.get())
    body->setLocalEulerAngles({0.0f, -2.0f * currentSteerAngle, 0.0f});

  const float glow =
      Player->maxSpeed > 0.0f ? dg::math::clamp01(Player->speed / Player->maxSpeed) : 0.0f;
  for (auto& light : Player->brakeLights)
    if (dg::ParticleSystem* p = light.get()) p->startLifetime = 0.15f * glow;

  dg::Rigidbody* rb = Player->CarRB.get();
  if (!rb) return;
  const float v = glm::length(rb->velocity());
  if (Player->isBraking && !Player->isDustOn && v > 3.0f) {
    for (auto& dust : Player->dusts)
      if (dg::ParticleSystem* p = dust.get()) p->play();
    Player->isDustOn = true;
    for (dg::LineRenderer* trail : {Player->tyreTrail.get(), Player->tyreTrail2.get()}) {
      if (!trail) continue;
      trail->setEnabled(true);
      trail->setPositionCount(0);
    }
  }
  if ((v < 3.0f && Player->isDustOn) || (!Player->isBraking && Player->isDustOn)) {
    for (auto& dust : Player->dusts)
      if (dg::ParticleSystem* p = dust.get()) p->stop();
    Player->isDustOn = false;
  }
  if (Player->isBraking) {
    extendTrail(Player->rearLeftTransform.get(), Player->tyreTrail.get(), lastpos);
    extendTrail(Player->rearRightTransform.get(), Player->tyreTrail2.get(), lastpos2);
  }
}

void RaceCarController::extendTrail(const dg::Transform* wheel, dg::LineRenderer* trail,
                                    Vec3& last) {
  if (!wheel || !trail) return;
  if (glm::length(wheel->position() - last) <= Player->trailTreshold) return;
  dg::RaycastHit hit;
  if (dg::Physics::raycast(trail->transform().position(), -dg::math::kUp, hit, 0.3f, road))
    last = hit.point + hit.normal * 0.1f;
  trail->addPosition(last);
}

void RaceCarController::DriftControl() {
  if (!Player) return;
  dg::Rigidbody* rb = Player->CarRB.get();
  dg::Transform* body = MainCar.get();
  if (!rb || !body) return;
  const float a = headingAngle(rb->velocity(), body->forward());
  if (Player->speed > 20.0f && a >= Player->minDriftAngle && !Player->isDrifting && isGrounded) {
    if (DriftTraces* traces = gameObject().getComponent<DriftTraces>()) traces->setEnabled(true);
    Player->isDrifting = true;
  }
}

void RaceCarController::judgeDrift() {
  // A drift starts, ends and counts on the physics' steps, where the slide changes: judged once
  // a frame, a 30 Hz frame saw two steps' slide as one and a drift began up to a frame late, so
  // the points a race paid moved with the frame rate. The car is judged as it stands after the
  // last step: on the ground, its speed, and the body shown at the wheel's angle.
  if (!Player || flying_) return;
  if (auto* probe = gameObject().getComponent<PlayerManager>()) probe->CheckUnder();
  if (dg::Rigidbody* rb = Player->CarRB.get()) Player->speed = glm::length(rb->velocity());
  if (dg::Transform* body = MainCar.get())
    body->setLocalEulerAngles({0.0f, -2.0f * currentSteerAngle, 0.0f});
  DriftControl();
  if (auto* traces = gameObject().getComponent<DriftTraces>()) traces->FixedStep();
}

void RaceCarController::Update() {
  if (pendingGas_) {
    pendingGas_ = false;
    GiveGas();
  }
  if (pendingBrake_) {
    pendingBrake_ = false;
    StartBrake();
  }
  UpdateVisuals();
  if (dg::Input::getKeyDown("Space")) StartBrake();
  if (dg::Input::getKeyUp("Space")) EndBrake();
  if (dg::Input::getKey("G") && Player && Player->speed <= Player->maxSpeed && isGrounded) {
    // One push per frame of a 60 Hz display: scaled by the frame time, it pushes as hard per
    // second at any frame rate.
    if (dg::Rigidbody* rb = Player->CarRB.get())
      rb->addForce(transform().forward() * gasPower * (dg::Time::deltaTime / dg::math::kFrame60),
                   dg::ForceMode::Acceleration);
  }
  readDesktopInput();
}

void RaceCarController::readDesktopInput() {
  // Held keys and triggers work like a finger resting on the pedal: the press and the release
  // are what count, so a pedal held before the start works from the first frame.
  const bool gasHeld =
      dg::Input::getKey("Up") || dg::Input::gamepad(dg::GamepadAxis::TriggerRight) > kTriggerHeld;
  const bool brakeHeld =
      dg::Input::getKey("Down") || dg::Input::gamepad(dg::GamepadAxis::TriggerLeft) > kTriggerHeld;
  if (gasHeld != keyGas_) {
    keyGas_ = gasHeld;
    if (gasHeld)
      GiveGas();
    else
      CutGas();
  }
  if (brakeHeld != keyBrake_) {
    keyBrake_ = brakeHeld;
    if (brakeHeld)
      StartBrake();
    else
      EndBrake();
  }
}

void RaceCarController::OnDisable() {
  // The race ended mid-flight: put the car down where it was going rather than leave it hanging.
  if (flying_) {
    stopRoutine(respawnFlight_);
    transform().setPosition(landing_);
    endFlight();
  }
  if (Player) Player->speed = 0.0f;
}

void RaceCarController::endFlight() {
  flying_ = false;
  if (dg::Rigidbody* rb = Player ? Player->CarRB.get() : nullptr) {
    rb->setKinematic(false);
    rb->setVelocity(Vec3(0.0f));
  }
}

void RaceCarController::GiveGas() {
  if (!isActiveAndEnabled()) {
    pendingGas_ = true;  // before the start: nothing moves yet
    return;
  }
  gas = 1;
  dg::Rigidbody* rb = Player ? Player->CarRB.get() : nullptr;
  if (rb && glm::length(rb->velocity()) < 1.0f) rb->setVelocity(transform().forward() * 3.0f);
}

void RaceCarController::CutGas() {
  pendingGas_ = false;
  gas = 0;
}

void RaceCarController::setBrakeGlow(float value) {
  dg::MeshRenderer* r = CarRenderer.get();
  if (!r) return;
  if (dg::Material* m = r->material(0)) m->setFloat("_Emission", value);
}

void RaceCarController::StartBrake() {
  if (!isActiveAndEnabled()) {
    pendingBrake_ = true;
    return;
  }
  if (Player) Player->isBraking = true;
  setBrakeGlow(15.0f);
}

void RaceCarController::EndBrake() {
  pendingBrake_ = false;
  if (Player) Player->isBraking = false;
  setBrakeGlow(1.0f);
}

dg::Routine RaceCarController::starting() {
  dg::Rigidbody* rb = Player ? Player->CarRB.get() : nullptr;
  if (!rb || glm::length(rb->velocity()) >= 1.0f) co_return;
  float elapsedTime = 0.0f;
  while (elapsedTime < 2.0f) {
    elapsedTime += dg::Time::deltaTime;
    const float k = dg::math::clamp01(animationCurve.evaluate(elapsedTime * 0.5f));
    if (dg::Rigidbody* body = Player->CarRB.get())
      body->setVelocity(transform().forward() * 33.0f * k);
    co_await dg::nextFrame();
  }
}

void RaceCarController::RespawnCheckPoint() {
  // Before the start signal (and after the finish) the car is not the player's to move.
  if (!isActiveAndEnabled()) return;
  dg::RaycastHit hit;
  // Cast from a little above the point: a point lying on the road itself (a car resting on it)
  // would otherwise start inside the surface and miss it.
  const Vec3 from = lastWayPoint + dg::math::kUp * kRespawnRayLift;
  if (!dg::Physics::raycast(from, -dg::math::kUp, hit, std::numeric_limits<float>::infinity(),
                            road)) {
    dg::Log::info("respawn skipped: no road under the respawn point");
    return;
  }
  if (Player) {
    if (dg::Rigidbody* rb = Player->CarRB.get()) {
      rb->setVelocity(Vec3(0.0f));
      rb->setKinematic(true);
    }
    Player->speed = 0.0f;
  }
  // A second call restarts the flight and the turn rather than racing the first pair.
  stopRoutine(respawnFlight_);
  respawnTurn_.kill();
  flying_ = true;
  landing_ = Vec3(hit.point.x, hit.point.y + kRespawnClearance, hit.point.z);
  if (WayPointManager* line = WayPointManager::instance.get()) line->PlayerRespawned();
  const Vec3 start = transform().position();
  dg::Events::emit(
      "respawn", {{"from", start.x, start.y, start.z}, {"to", landing_.x, landing_.y, landing_.z}});
  respawnFlight_ = startRoutine(RespawnCurve(respawnSecondsFor(jackLevel), hit));
  if (RaceClock* clock = RaceClock::instance.get()) clock->OnRespawn(respawnSecondsFor(jackLevel));
  respawnLandsAt = dg::Time::time + respawnSecondsFor(jackLevel);
  const dg::Quat target =
      lastWayPointRot * dg::math::euler(hit.normal) * dg::math::angleAxis(180.0f, dg::math::kUp);
  dg::Transform* t = &transform();
  respawnTurn_ = dg::Tween::quatTo(
      t, [t] { return t->rotation(); }, [t](const dg::Quat& q) { t->setRotation(q); }, target,
      2.0f);
}

dg::Routine RaceCarController::RespawnCurve(float time, dg::RaycastHit hit) {
  float elapsedTime = 0.0f;
  const Vec3 firstPos = transform().position();
  const float distance = glm::length(firstPos - lastWayPoint);
  while (elapsedTime < time) {
    elapsedTime += dg::Time::deltaTime;
    const float a = CheckPointCurve.evaluate(elapsedTime / time);
    const float t = dg::math::clamp01(elapsedTime / time);
    const Vec3 landing(hit.point.x, hit.point.y + kRespawnClearance + a * distance, hit.point.z);
    transform().setPosition(firstPos + (landing - firstPos) * t);
    co_await dg::nextFrame();
  }
  // Down on the road, at rest: the body is the physics' again.
  endFlight();
}
