#pragma once
// The bot's state machine: one component per state on the bot's object, exactly one enabled.
#include <cstdint>
#include <vector>

#include "Assets/Bot/BotSO.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace dg {
class Collider;
class Rigidbody;
class ParticleSystem;
class Animator;
}  // namespace dg
class BotFindDestination;

class BotBrain : public dg::Component {
 public:
  enum class states : int32_t {
    None = 0,
    Starting = 1,
    Speeding = 2,
    Slowing = 3,
    Stunned = 4,
    Attacking = 5,
    Rebounding = 6,
    Flipping = 7,
  };

  BotRecord Bot;
  /// The seven state components, Starting .. Flipping in the order of `states`.
  std::vector<dg::Ref<dg::Component>> scripts;
  dg::Ref<dg::Rigidbody> rigidbody;
  std::vector<dg::Ref<dg::ParticleSystem>> tozlar;
  std::vector<dg::Ref<dg::ParticleSystem>> lights;
  std::vector<dg::Ref<dg::Animator>> wheelSpinners;
  dg::Ref<BotFindDestination> driver;
  states currentState = states::None;

  /// Switches to `state`: disables every state, stops the dust, enables the new one. A change
  /// to the state in force does nothing.
  void ChangeState(states state);
  /// Every 0.1 s sets the lights' start lifetime to 0.15 x the clamped speed ratio.
  dg::Routine lightsControl();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(dg::Collision& collision) override;

  /// The record of the bot whose collider this is (tagged "Bot", with a brain above it that
  /// holds a record); nullptr for anything else.
  static BotSO* recordOf(const dg::Collider& collider);

  // The player's car as the bots see it; empty / 0 while the scene has no player's car.
  static dg::Transform* playerTransform();
  static int playerPaces();
  static float playerSpeed();
};

const char* botStateName(BotBrain::states state);
