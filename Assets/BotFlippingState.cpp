/*
 * Turns a bot from its thrown pose to upright over gerekenSaniye seconds, then asks the brain for
 * Rebounding. Enabling starts the routine, which first has the driver pick a new target and then
 * turns toward it once per fixed step; disabling stops it.
 */
#include "Assets/BotFlippingState.h"

#include "Assets/Bot/BotBrain.h"
#include "Assets/BotFindDestination.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void BotFlippingState::Awake() {
  if (auto* brain = gameObject().getComponent<BotBrain>()) Bot = brain->Bot;
}

void BotFlippingState::OnEnable() {
  if (Bot) startRoutine(FlippingProtocol());
}

void BotFlippingState::OnDisable() {
  stopAllRoutines();
}

dg::Routine BotFlippingState::FlippingProtocol() {
  // Must come before the heading is worked out, because it replaces Bot->TargetPosition.
  if (auto* brain = Bot->controller.get())
    if (auto* d = brain->driver.get()) d->FindClosestSmoothIndex();

  float elapsedTime = 0.0f;
  const dg::Quat firstRot = transform().rotation();
  const dg::Vec3 toTarget = Bot->TargetPosition - transform().position();
  const float len = glm::length(toTarget);
  // On the target itself there is no direction: stand upright with the current heading.
  dg::Vec3 heading = len > 0.00001f
                         ? toTarget / len
                         : dg::math::projectOnPlane(transform().forward(), dg::math::kUp);
  const dg::Quat hedefRot = dg::math::lookRotation(heading, dg::math::kUp);
  for (;;) {
    if (elapsedTime >= gerekenSaniye) {
      if (auto* brain = Bot->controller.get()) brain->ChangeState(BotBrain::states::Rebounding);
      co_return;
    }
    elapsedTime += dg::Time::fixedDeltaTime;
    const float t = gerekenSaniye > 0.0f ? elapsedTime / gerekenSaniye : 1.0f;
    // Blends between two fixed ends, not from the current pose, so t grows evenly: 0.5 s with
    // steps of 0.02 s starts at 0.04.
    transform().setRotation(dg::math::lerp(firstRot, hedefRot, t));
    co_await dg::nextFixedStep();
  }
}
