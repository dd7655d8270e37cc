/*
 * Switches a bot between behaviours by enabling one component from scripts and disabling the
 * others, whose own enable and disable hooks start and stop the work. Awake publishes the bot's
 * scene parts in the shared record, Start enters Starting, and later changes go through
 * ChangeState, called from here or by the state components. The static lookups give bots a view of
 * the player's car, found afresh on each call.
 */
#include "Assets/Bot/BotBrain.h"

#include "Assets/BotFindDestination.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"

void BotBrain::Awake() {
  if (!Bot) {
    dg::Log::error("BotBrain on '%s' has no record; the bot stays idle",
                   gameObject().name().c_str());
    return;
  }
  // The state components reach the particles, wheels and this brain through the record, so it has
  // to be filled before they work with it.
  Bot->rigidbody = rigidbody;
  Bot->tozlar = tozlar;
  Bot->lights = lights;
  Bot->wheelSpinners = wheelSpinners;
  Bot->controller = this;
}

void BotBrain::Start() {
  ChangeState(states::Starting);
}

void BotBrain::Update() {
  if (dg::Input::getKeyDown("A")) ChangeState(states::Attacking);
}

void BotBrain::OnCollisionEnter(dg::Collision& collision) {
  if (!Bot || !collision.transform || collision.tag() != "Player") return;
  // Written before the change of state, so the component being enabled can already read it.
  Bot->currentEnemy = collision.transform;
  ChangeState(states::Stunned);
}

void BotBrain::ChangeState(states state) {
  // Without this, asking for the current state again would disable and re-enable its component,
  // restarting its speed ramp and its 3 s wait.
  if (state == currentState) return;
  currentState = state;
  if (Bot)
    dg::Events::emit("bot_state", {{"car", Bot->name.c_str()}, {"state", botStateName(state)}});
  for (auto& s : scripts)
    if (dg::Component* c = s.get()) c->setEnabled(false);
  for (auto& d : tozlar)
    if (auto* p = d.get()) p->stop();

  const int value = static_cast<int>(state);
  if (state == states::None) return;
  if (state == states::Starting)
    for (auto& d : tozlar)
      if (auto* p = d.get()) p->play();
  // None has no slot, so the index is the state's value less one: Speeding, 2, uses scripts[1]. If
  // the entry is missing, every state component stays disabled although currentState already names
  // the new state.
  const size_t index = static_cast<size_t>(value - 1);
  if (value < 1 || index >= scripts.size() || !scripts[index]) {
    dg::Log::error("bot '%s': no component for state %s", gameObject().name().c_str(),
                   botStateName(state));
    return;
  }
  scripts[index]->setEnabled(true);
}

dg::Routine BotBrain::lightsControl() {
  for (;;) {
    const float ratio = Bot ? Bot->speedRatio01() : 0.0f;
    for (auto& l : lights)
      if (auto* p = l.get()) p->startLifetime = 0.15f * ratio;
    co_await dg::seconds(0.1);
  }
}

BotSO* BotBrain::recordOf(const dg::Collider& collider) {
  if (collider.tag() != "Bot") return nullptr;
  BotBrain* brain = collider.gameObject().getComponentInParent<BotBrain>();
  return brain ? brain->Bot.get() : nullptr;
}

dg::Transform* BotBrain::playerTransform() {
  if (auto* p = RaceCarController::instance.get()) return &p->transform();
  return nullptr;
}

int BotBrain::playerPaces() {
  if (auto* p = RaceCarController::instance.get()) return p->paces;
  return 0;
}

float BotBrain::playerSpeed() {
  if (auto* p = RaceCarController::instance.get())
    if (p->Player) return p->Player->speed;
  return 0.0f;
}

const char* botStateName(BotBrain::states state) {
  // There is no default label, so a compiler can warn when a new state lacks a name.
  switch (state) {
    case BotBrain::states::None:
      return "None";
    case BotBrain::states::Starting:
      return "Starting";
    case BotBrain::states::Speeding:
      return "Speeding";
    case BotBrain::states::Slowing:
      return "Slowing";
    case BotBrain::states::Stunned:
      return "Stunned";
    case BotBrain::states::Attacking:
      return "Attacking";
    case BotBrain::states::Rebounding:
      return "Rebounding";
    case BotBrain::states::Flipping:
      return "Flipping";
  }
  return "?";
}
