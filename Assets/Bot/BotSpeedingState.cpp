/*
 * Raises a bot's speed to its maximum while enabled, and hands over to Slowing when a check finds
 * it has passed more checkpoints than the player. The check, ramp, wheel and light routines run
 * side by side on the shared record from OnEnable until OnDisable.
 */
#include "Assets/Bot/BotSpeedingState.h"

#include <algorithm>
#include <cmath>

#include "Assets/Bot/BotBrain.h"
#include "Assets/BotFindDestination.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

void BotSpeedingState::Awake() {
  if (auto* brain = gameObject().getComponent<BotBrain>()) Bot = brain->Bot;
}

void BotSpeedingState::OnEnable() {
  // Fetched again on each entry, so a record the brain received after Awake is picked up.
  if (auto* brain = gameObject().getComponent<BotBrain>()) Bot = brain->Bot;
  if (!Bot) return;
  startRoutine(check());
  startRoutine(UpdateWheelAnimations());
  startRoutine(LightController());
  startRoutine(Hizlan());
  // The driver may be off after a contact state; the bot needs it on again to follow its line.
  if (auto* brain = Bot->controller.get())
    if (auto* d = brain->driver.get()) d->setEnabled(true);
}

void BotSpeedingState::Start() {
  if (Bot && !Bot->currentEnemy)
    if (dg::Transform* player = BotBrain::playerTransform()) Bot->currentEnemy = player;
}

void BotSpeedingState::OnDisable() {
  stopAllRoutines();
}

dg::Routine BotSpeedingState::check() {
  // Every 3 s of physics steps from the state's start: the bot's pace follows the race as the
  // cars drive it, whatever the frame rate.
  const int steps = std::max(1, static_cast<int>(std::lround(3.0 / dg::Time::fixedDeltaTime)));
  for (;;) {
    for (int k = 0; k < steps; ++k) co_await dg::nextFixedStep();
    // The comparison is strict here and in BotSlowingState, so a tie changes nothing: 5 against
    // the player's 4 slows down, 4 against 4 keeps the present state.
    if (BotBrain::playerPaces() < Bot->paces)
      if (auto* brain = Bot->controller.get()) {
        brain->ChangeState(BotBrain::states::Slowing);
        co_return;
      }
  }
}

dg::Routine BotSpeedingState::Hizlan() {
  const float botHizi = Bot->speed;
  float elapsedTime = 0.0f;
  // A HizlanmaSuresi of 0 skips the loop, which avoids the division and leaves the speed as it
  // was.
  while (elapsedTime < HizlanmaSuresi) {
    elapsedTime += dg::Time::fixedDeltaTime;
    Bot->speed = dg::math::lerp(botHizi, Bot->maxSpeed, elapsedTime / HizlanmaSuresi);
    co_await dg::nextFixedStep();
  }
}

dg::Routine BotSpeedingState::UpdateWheelAnimations() {
  for (;;) {
    // The wheels take the unclamped ratio, so a bot above maxSpeed spins them past 1; the lights
    // use the clamped one.
    const float ratio = Bot->speedRatio();
    for (auto& w : Bot->wheelSpinners)
      if (auto* a = w.get()) a->setFloat("Speed", ratio);
    co_await dg::seconds(0.1);
  }
}

dg::Routine BotSpeedingState::LightController() {
  for (;;) {
    const float ratio = Bot->speedRatio01();
    for (auto& l : Bot->lights)
      if (auto* p = l.get()) p->startLifetime = 0.3f * ratio;
    co_await dg::seconds(0.1);
  }
}
