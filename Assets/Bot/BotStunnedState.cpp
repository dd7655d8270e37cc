/*
 * Throws a bot that was hit and waits for it to slow down. Enabling switches the driver off, hands
 * the body to physics and launches it; a routine then checks the speed once per fixed step and
 * asks the brain for Flipping. Disabling makes the body kinematic again.
 */
#include "Assets/Bot/BotStunnedState.h"

#include "Assets/Bot/BotBrain.h"
#include "Assets/BotFindDestination.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

void BotStunnedState::Awake() {
  if (auto* brain = gameObject().getComponent<BotBrain>()) Bot = brain->Bot;
}

void BotStunnedState::OnEnable() {
  if (!Bot) return;
  if (auto* brain = Bot->controller.get())
    if (auto* d = brain->driver.get()) d->setEnabled(false);
  if (auto* rb = Bot->rigidbody.get()) {
    rb->setKinematic(false);
    rb->setUseGravity(true);
    // Not normalised on purpose: the farther apart the two cars' origins, the harder the throw;
    // the lift grows with the player's speed.
    const dg::Vec3 enemy =
        Bot->currentEnemy ? Bot->currentEnemy->position() : transform().position();
    // Without an enemy the first term is zero and only the lift is left: a player speed of 10
    // gives 5 along the bot's up axis.
    rb->setVelocity((transform().position() - enemy) +
                    transform().up() * 0.5f * BotBrain::playerSpeed());
  }
  startRoutine(StunProtocol());
}

void BotStunnedState::OnDisable() {
  stopAllRoutines();
  if (!Bot) return;
  if (auto* rb = Bot->rigidbody.get()) {
    rb->setKinematic(true);
    rb->setUseGravity(false);
  }
}

dg::Routine BotStunnedState::StunProtocol() {
  for (;;) {
    dg::Rigidbody* rb = Bot->rigidbody.get();
    if (!rb || glm::length(rb->velocity()) <= 1.0f) {
      if (auto* brain = Bot->controller.get()) brain->ChangeState(BotBrain::states::Flipping);
      co_return;
    }
    co_await dg::nextFixedStep();
  }
}
