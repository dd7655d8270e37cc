/*
 * Runs one drift from enable to disable: being enabled is the drift. OnEnable starts the effects
 * and the first count, FixedStep checks on each physics step whether the slide still holds and
 * disables the component when it does not, and OnDisable stops the effects and resets the
 * multiplier. The marks are laid per frame in Update, apart from the counting. The multiplier is
 * static because the race manager adds it to the points while its point window is open.
 */
#include "Assets/DriftTraces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/SteeringWheelController.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Text.h"
#if __has_include("Assets/CarAudioManager.h")
#include "Assets/CarAudioManager.h"
#define DG_HAS_CAR_AUDIO 1
#endif

float DriftTraces::driftAngle(const dg::Vec3& velocity, const dg::Vec3& forward) {
  const float len = glm::length(velocity);
  const dg::Vec3 dir = len > 0.00001f ? velocity / len : dg::Vec3(0.0f);
  // Dividing by both lengths lets forward be of any length. The clamp below keeps rounding such as
  // 1.0000001 out of acos, which would return NaN.
  const float root = std::sqrt(glm::dot(dir, dir) * glm::dot(forward, forward));
  if (root < 1e-15f) return 0.0f;
  return std::acos(dg::math::clamp(glm::dot(dir, forward) / root, -1.0f, 1.0f)) * 57.29578f;
}

void DriftTraces::Awake() {
  if (auto* car = gameObject().getComponent<RaceCarController>()) mainCar = car->MainCar;
  // Room for a long drift's marks from set-up on (a point every half metre: about 1 km), so
  // laying them in a race does not grow the lines.
  constexpr int kTrailPoints = 2048;
  if (Player)
    for (dg::LineRenderer* t : {Player->tyreTrail.get(), Player->tyreTrail2.get()})
      if (t && t->capacity() < kTrailPoints) {
        // Growing to the full count and going back reserves the room while the line keeps the
        // number of points it had.
        const int kept = t->positionCount();
        t->setPositionCount(kTrailPoints);
        t->setPositionCount(kept);
      }
}

void DriftTraces::OnEnable() {
  const RaceCarController* car = RaceCarController::instance.get();
  // Stays 0 if the drift begins with straight wheels; FixedStep then takes the first side steered
  // to.
  side_ = car ? steerSide(car->currentSteerAngle) : 0;
  if (Water1) {
    if (SteeringWheelController::anglePass < 0.0f)
      Water1->play();
    else if (Water2)
      Water2->play();
  }
#ifdef DG_HAS_CAR_AUDIO
  if (auto* audio = CarAudioManager::instance.get()) audio->OnDriftStart();
#endif
  if (Player) {
    // Both marks start empty, so a new drift's line is not joined to the end of the previous one.
    if (auto* t = Player->tyreTrail.get()) t->setPositionCount(0);
    if (auto* t = Player->tyreTrail2.get()) t->setPositionCount(0);
    for (auto& d : Player->dusts)
      if (auto* p = d.get()) p->play();
  }
  a.kill();
  if (auto* group = driftGroup.get()) a = group->fade(1.0f, 0.3f);
  dg::Events::emit("drift_start");
  // The first count comes with the drift (a fresh drift shows 2 X at once), the next 0.1 s on.
  sinceCount_ = 0;
  count();
}

void DriftTraces::OnDisable() {
  if (Water1) {
    Water1->stop();
    if (Water2) Water2->stop();
  }
#ifdef DG_HAS_CAR_AUDIO
  if (auto* audio = CarAudioManager::instance.get()) audio->OnDriftEnd();
#endif
  if (Player) {
    Player->isDrifting = false;
    for (auto& d : Player->dusts)
      if (auto* p = d.get()) p->stop();
  }
  a.kill();
  if (auto* group = driftGroup.get()) a = group->fade(0.0f, 0.3f);
  // Sent before the reset below, so listeners get the multiplier this drift reached and not 1.
  dg::Events::emit("drift_end", {{"multiplier", multiplier}});
  multiplier = 1;
}

int DriftTraces::stepsPerCount() {
  const double step = static_cast<double>(dg::Time::fixedDeltaTime);
  // With steps of 0.02 s this gives 5. It is never below 1, even for a step length of zero or one
  // longer than 0.1 s.
  return step > 0.0 ? std::max(1, static_cast<int>(std::lround(0.1 / step))) : 1;
}

void DriftTraces::count() {
  multiplier += 1;
  if (dg::Text* text = driftBonusText.get()) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d X", multiplier);
    text->setText(buf);
  }
  dg::Transform* label = driftBonusText ? &driftBonusText->transform() : nullptr;
  if (label) {
    // Each count restarts the pulse from scale 1; without this and the kill, the label would begin
    // at the size the last pulse left and two tweens could drive it at once.
    label->setLocalScale(dg::Vec3(1.0f));
    b.kill();
    b = dg::Tween::vec3To(
        label, [label] { return label->localScale(); },
        [label](const dg::Vec3& s) { label->setLocalScale(s); }, dg::Vec3(1.2f), 0.1f);
  }
}

void DriftTraces::FixedStep() {
  if (!isActiveAndEnabled()) return;
  RaceCarController* car = RaceCarController::instance.get();
  if (!Player || !car) return;
  dg::Rigidbody* body = Player->CarRB.get();
  const dg::Vec3 velocity = body ? body->velocity() : dg::Vec3(0.0f);
  const dg::Vec3 forward = mainCar ? mainCar->forward() : transform().forward();
  const float angle = driftAngle(velocity, forward);
  const int steered = steerSide(car->currentSteerAngle);
  if (side_ == 0) side_ = steered;
  // Too slow, too straight, off the ground or steered to the other side each end the drift.
  // Straight wheels (0) do not, so the wheel may pass through the centre.
  if (Player->speed < 20.0f || angle < Player->minDriftAngle || !car->isGrounded ||
      (steered != 0 && steered != side_)) {
    setEnabled(false);
    return;
  }
  // Tested before the increment because the first call belongs to the step that began the drift.
  // With 5 steps per count, the sixth call counts, 0.1 s after the start; the counter then goes on
  // from 1, so the next count follows five calls later.
  if (sinceCount_ == stepsPerCount()) {
    count();
    sinceCount_ = 0;
  }
  ++sinceCount_;
}

void DriftTraces::Update() {
  PlaceDriftTraces();
}

void DriftTraces::PlaceDriftTraces() {
  if (!Player) return;
  auto lay = [&](dg::Transform* wheel, dg::LineRenderer* trail, dg::Vec3& last) {
    if (!wheel || !trail) return;
    // A new point is laid only once the wheel has moved beyond the threshold from the last one, so
    // point spacing follows distance and not frame rate.
    if (glm::distance(wheel->position(), last) <= Player->trailTreshold) return;
    dg::RaycastHit hit;
    // The ray starts at the trail's own object, not at the wheel, and reaches 0.3 down on the road
    // layers. The point is lifted 0.1 along the surface normal, which keeps the mark above the
    // road on slopes too.
    if (dg::Physics::raycast(trail->transform().position(), -dg::math::kUp, hit, 0.3f, road))
      last = hit.point + 0.1f * hit.normal;
    trail->addPosition(last);
  };
  lay(Player->rearLeftTransform.get(), Player->tyreTrail.get(), lastpos);
  lay(Player->rearRightTransform.get(), Player->tyreTrail2.get(), lastpos2);
}
