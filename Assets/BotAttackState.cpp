#include "Assets/BotAttackState.h"

#include <algorithm>

#include "Assets/Bot/BotBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

void BotAttackState::Awake() {
  if (auto* brain = gameObject().getComponent<BotBrain>()) Bot = brain->Bot;
}

void BotAttackState::OnEnable() {
  if (!Bot) return;
  dg::Transform* enemy = Bot->currentEnemy.get();
  if (!enemy) enemy = BotBrain::playerTransform();

  velocity = Bot->speed * transform().forward();
  if (enemy)
    if (auto* erb = enemy->gameObject().getComponentInParent<dg::Rigidbody>())
      velocity += 0.5f * erb->velocity();
  dg::Rigidbody* rb = Bot->rigidbody.get();
  if (rb) rb->setVelocity(velocity);

  // The attack time divides by the speed; a bot all but standing has no run-up to attack with
  // (and would otherwise sit glued to its enemy for ages), so it goes straight to flipping.
  const float distance = enemy ? glm::distance(transform().position(), enemy->position()) : 0.0f;
  gerekenSaniye = Bot->speed >= kMinAttackSpeed ? AttackSuresi * distance / Bot->speed : 0.0f;

  if (rb) rb->setKinematic(false);
  startRoutine(BotAttack());
}

void BotAttackState::OnDisable() {
  stopAllRoutines();
  if (!Bot) return;
  if (auto* rb = Bot->rigidbody.get()) rb->setKinematic(true);
}

dg::Routine BotAttackState::BotAttack() {
  // The homing runs on the physics steps, so an attack flies the same at any frame rate. The
  // bot's driver stays on and queues its own move in each step's FixedUpdate, before this
  // resumes: the homing pulls that queued move towards the enemy rather than the body's pose,
  // which the physics step would otherwise overwrite with the driver's move.
  float elapsedTime = 0.0f;
  for (;;) {
    if (elapsedTime >= gerekenSaniye) {
      if (auto* brain = Bot->controller.get()) brain->ChangeState(BotBrain::states::Flipping);
      co_return;
    }
    co_await dg::nextFixedStep();
    elapsedTime += dg::Time::fixedDeltaTime;
    dg::Transform* enemy = Bot->currentEnemy.get();
    if (!enemy) enemy = BotBrain::playerTransform();
    if (!enemy) continue;
    const float t = elapsedTime / gerekenSaniye;
    if (dg::Rigidbody* rb = Bot->rigidbody.get())
      rb->movePosition(dg::math::lerp(rb->movePositionTarget(), enemy->position(), t));
    else
      transform().setPosition(dg::math::lerp(transform().position(), enemy->position(), t));
  }
}
