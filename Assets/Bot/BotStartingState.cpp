/*
 * Drives the launch: speed follows curveA scaled by minSpeed, and the bot passes to Speeding once
 * it reaches minSpeed. Enabling also switches on the path driver; disabling ends the launch and
 * stops the dust.
 */
#include "Assets/Bot/BotStartingState.h"

#include "Assets/Bot/BotBrain.h"
#include "Assets/BotFindDestination.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

void BotStartingState::Awake() {
  if (auto* brain = gameObject().getComponent<BotBrain>()) Bot = brain->Bot;
}

void BotStartingState::OnEnable() {
  if (auto* d = gameObject().getComponent<BotFindDestination>()) d->setEnabled(true);
  startRoutine(Starting());
}

void BotStartingState::OnDisable() {
  stopAllRoutines();
  if (!Bot) return;
  for (auto& d : Bot->tozlar)
    if (auto* p = d.get()) p->stop();
}

dg::Routine BotStartingState::Starting() {
  if (!Bot) co_return;
  float elapsedTime = 0.0f;
  while (elapsedTime < DragTime) {
    elapsedTime += dg::Time::fixedDeltaTime;
    Bot->speed = curveA.evaluate(elapsedTime / DragTime) * Bot->minSpeed;
    // With a minSpeed of 20, a curve value of 0.5 gives 10; a value of 1 ends the state even
    // before DragTime is over.
    if (Bot->speed >= Bot->minSpeed) {
      if (auto* brain = Bot->controller.get()) brain->ChangeState(BotBrain::states::Speeding);
      co_return;
    }
    co_await dg::nextFixedStep();
  }
}
