/*
 * Eases a bot down to its minimum speed while enabled, and hands over to Speeding when a check
 * finds it has passed fewer checkpoints than the player. OnEnable starts separate routines for the
 * check, the speed ramp, the wheels and the lights, which share the bot's record. OnDisable stops
 * them, so each entry begins a new ramp and a new wait.
 */
#include "Assets/Bot/BotSlowingState.h"

#include <algorithm>
#include <cmath>

#include "Assets/Bot/BotBrain.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

void BotSlowingState::Awake() {
  if (auto* brain = gameObject().getComponent<BotBrain>()) Bot = brain->Bot;
}

void BotSlowingState::OnEnable() {
  // The routines use Bot without a test of their own, so none may start without a record.
  if (!Bot) return;
  startRoutine(check());
  startRoutine(UpdateWheelAnimations());
  startRoutine(LightController());
  startRoutine(Yavasla());
}

void BotSlowingState::Start() {
  if (Bot && !Bot->currentEnemy)
    if (dg::Transform* player = BotBrain::playerTransform()) Bot->currentEnemy = player;
}

void BotSlowingState::OnDisable() {
  stopAllRoutines();
}

dg::Routine BotSlowingState::check() {
  // Every 3 s of physics steps from the state's start: the bot's pace follows the race as the
  // cars drive it, whatever the frame rate.
  const int steps = std::max(1, static_cast<int>(std::lround(3.0 / dg::Time::fixedDeltaTime)));
  for (;;) {
    // A 0.02 s step makes this 150 steps. The minimum of 1 matters for very long steps: with 0 the
    // outer loop could spin without ever waiting.
    for (int k = 0; k < steps; ++k) co_await dg::nextFixedStep();
    if (Bot->paces < BotBrain::playerPaces())
      if (auto* brain = Bot->controller.get()) {
        brain->ChangeState(BotBrain::states::Speeding);
        co_return;
      }
  }
}

dg::Routine BotSlowingState::Yavasla() {
  const float botHizi = Bot->speed;
  float elapsedTime = 0.0f;
  while (elapsedTime < YavaslamaSuresi) {
    elapsedTime += dg::Time::fixedDeltaTime;
    // From 30 toward a minSpeed of 20 over 2 s, the speed is 25 after 1 s.
    Bot->speed = dg::math::lerp(botHizi, Bot->minSpeed, elapsedTime / YavaslamaSuresi);
    co_await dg::nextFixedStep();
  }
}

dg::Routine BotSlowingState::UpdateWheelAnimations() {
  for (;;) {
    const float ratio = Bot->speedRatio();
    for (auto& w : Bot->wheelSpinners)
      if (auto* a = w.get()) a->setFloat("Speed", ratio);
    co_await dg::seconds(0.01);
  }
}

dg::Routine BotSlowingState::LightController() {
  for (;;) {
    const float ratio = Bot->speedRatio01();
    for (auto& l : Bot->lights)
      if (auto* p = l.get()) p->startLifetime = 0.3f * ratio;
    co_await dg::seconds(0.1);
  }
}
