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
  float elapsedTime = 0.0f;
  for (;;) {
    if (elapsedTime >= gerekenSaniye) {
      if (auto* brain = Bot->controller.get()) brain->ChangeState(BotBrain::states::Flipping);
      co_return;
    }
    elapsedTime += dg::Time::deltaTime;
    dg::Transform* enemy = Bot->currentEnemy.get();
    if (!enemy) enemy = BotBrain::playerTransform();
    if (enemy)
      transform().setPosition(
          dg::math::lerp(transform().position(), enemy->position(), elapsedTime / gerekenSaniye));
    co_await dg::nextFrame();
  }
}
