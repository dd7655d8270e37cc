/*
 * Fades a light toward a brightness set by the player's distance. Update measures at intervals
 * rather than every frame, and a new measurement replaces the running fade with one from the
 * light's present intensity. Without a player or a light nothing is faded.
 */
#include "Assets/ProximityLamp.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"

void ProximityLamp::Awake() {
  if (!lampLight) lampLight = gameObject().getComponent<dg::Light>();
  if (!player)
    if (dg::GameObject* p = gameObject().scene().findWithTag("Player")) player = &p->transform();
}

void ProximityLamp::Start() {
  if (dg::Light* l = lampLight.get()) l->intensity = 0.0f;
  // Back-dated by one interval, so the first check need not wait for one.
  lastCheckTime = dg::Time::time - static_cast<double>(checkInterval);
}

void ProximityLamp::Update() {
  if (!player) return;
  if (dg::Time::time - lastCheckTime >= static_cast<double>(checkInterval)) {
    lastCheckTime = dg::Time::time;
    CheckDistanceAndFade();
  }
}

// With the default 5, 15 and 1000, a distance of 10 gives 1000 * (15 - 10) / (15 - 5) = 500.
float ProximityLamp::targetFor(float d) const {
  if (d <= nearDistance) return maxIntensity;
  if (d >= farDistance) return 0.0f;
  // Only reached with nearDistance < d < farDistance, so the span is never 0 here.
  return maxIntensity * dg::math::clamp01((farDistance - d) / (farDistance - nearDistance));
}

bool ProximityLamp::fading() const {
  return fade_ && dg::RoutineScheduler::isRunning(fade_);
}

void ProximityLamp::CheckDistanceAndFade() {
  const dg::Transform* p = player.get();
  dg::Light* l = lampLight.get();
  if (!p || !l) return;
  const float target = targetFor(glm::distance(p->position(), transform().position()));
  // The old fade is stopped first, so two fades never write the light together; starting from the
  // current intensity avoids a jump.
  if (fade_) stopRoutine(fade_);
  fade_ = {};
  const dg::RoutineHandle h = startRoutine(FadeLightIntensity(l->intensity, target));
  // A fade of no duration ends inside startRoutine and must not leave a stale handle behind.
  if (dg::RoutineScheduler::isRunning(h)) fade_ = h;
}

dg::Routine ProximityLamp::FadeLightIntensity(float startValue, float targetValue) {
  float elapsed = 0.0f;
  while (elapsed < fadeDuration) {
    elapsed += dg::Time::deltaTime;
    if (dg::Light* l = lampLight.get())
      l->intensity =
          startValue + (targetValue - startValue) * dg::math::clamp01(elapsed / fadeDuration);
    co_await dg::nextFrame();
  }
  // Sets the exact target, also when fadeDuration is 0 and the loop never ran.
  if (dg::Light* l = lampLight.get()) l->intensity = targetValue;
  fade_ = {};
}
