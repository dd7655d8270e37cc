#pragma once
// A headless world for the bot tests: a scene with a flat road, edge markers and bots built the
// way the track builds them, stepped frame by frame at 1/60 s with the 0.02 s physics step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/Bot/BotSO.h"
#include "Assets/Bot/BotSlowingState.h"
#include "Assets/Bot/BotSpeedingState.h"
#include "Assets/Bot/BotStartingState.h"
#include "Assets/Bot/BotStunnedState.h"
#include "Assets/BotAttackState.h"
#include "Assets/BotFindDestination.h"
#include "Assets/BotFlippingState.h"
#include "Assets/BotReboundingState.h"
#include "FrameStepper.h"
#include "GameContext.h"
#include "content/tracks/TrackRefs.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"

namespace dgtest {

/// One bot as the track builds it, without the looks.
struct TestBot {
  dg::GameObject* go = nullptr;
  std::shared_ptr<BotSO> record = std::make_shared<BotSO>();
  BotBrain* brain = nullptr;
  BotFindDestination* driver = nullptr;
  dg::Rigidbody* rb = nullptr;
  dg::ParticleSystem* dust = nullptr;
  dg::ParticleSystem* light = nullptr;
  dg::Animator* wheel = nullptr;
  BotStartingState* starting = nullptr;
  BotSpeedingState* speeding = nullptr;
  BotSlowingState* slowing = nullptr;
  BotStunnedState* stunned = nullptr;
  BotAttackState* attack = nullptr;
  BotReboundingState* rebound = nullptr;
  BotFlippingState* flipping = nullptr;
  BotBrain::states state() const { return brain->currentState; }
  dg::Vec3 position() const { return go->transform().position(); }
};

class BotWorld : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  gametest::StateReset reset_;
  std::unique_ptr<dg::Scene> world_ = std::make_unique<dg::Scene>(2, "bot-test");
  dg::Scene& scene() { return *world_; }
  dg::Transform* left = nullptr;
  dg::Transform* right = nullptr;
  dg::GameObject* road = nullptr;
  dg::FrameClock frameClock;

  ~BotWorld() override {
    scene().unload();
    gametest::resetAll();
  }

  /// Drops the world and starts an empty one (one case of a table).
  void freshWorld() {
    scene().unload();
    gametest::resetAll();
    world_ = std::make_unique<dg::Scene>(2, "bot-test");
    frameClock = {};
  }

  /// A flat road whose top is at height `top`, `size` metres square, centred on the origin.
  dg::GameObject* addRoad(float top = 0.0f, float size = 400.0f, dg::Vec3 centre = {0, 0, 0}) {
    road = scene().createObject("Road");
    road->setLayer(content::kRoadLayer);
    road->transform().setPosition(centre + dg::Vec3(0.0f, top - 0.5f, 0.0f));
    road->addComponent<dg::BoxCollider>()->setSize({size, 1.0f, size});
    return road;
  }

  /// Edge markers on a circle of the given radius round the origin, road `width` wide, driven
  /// clockwise seen from above (+z toward +x).
  void addRingMarkers(int count, float radius = 60.0f, float width = 10.0f) {
    left = &scene().createObject("Left")->transform();
    right = &scene().createObject("Right")->transform();
    for (int i = 0; i < count; ++i) {
      const float a = 2.0f * dg::math::kPi * static_cast<float>(i) / static_cast<float>(count);
      const dg::Vec3 out(std::sin(a), 0.0f, std::cos(a));
      // Driving clockwise, the inside of the ring is on the right.
      scene()
          .createObject("L" + std::to_string(i), left)
          ->transform()
          .setPosition(out * (radius + width * 0.5f));
      scene()
          .createObject("R" + std::to_string(i), right)
          ->transform()
          .setPosition(out * (radius - width * 0.5f));
    }
  }

  /// Markers on a straight road along +z: left at x = -5, right at x = +5, one every `step` m.
  void addStraightMarkers(int count, float step = 10.0f) {
    left = &scene().createObject("Left")->transform();
    right = &scene().createObject("Right")->transform();
    for (int i = 0; i < count; ++i) {
      const float z = static_cast<float>(i) * step;
      scene()
          .createObject("L" + std::to_string(i), left)
          ->transform()
          .setPosition({-5.0f, 0.0f, z});
      scene()
          .createObject("R" + std::to_string(i), right)
          ->transform()
          .setPosition({5.0f, 0.0f, z});
    }
  }

  BotManager* addRoster(float easyMin = 20, float easyMax = 30) {
    auto* go = scene().createObject("BotManager");
    auto* m = go->addComponent<BotManager>();
    m->left = left;
    m->right = right;
    m->EasyMin = easyMin;
    m->EasyMax = easyMax;
    m->MidMin = 30;
    m->MidMax = 40;
    m->HardMin = 40;
    m->HardMax = 50;
    return m;
  }

  TestBot addBot(const std::string& name, dg::Vec3 at = {0, 0.05f, 0}) {
    TestBot b;
    b.go = scene().createObject(name);
    b.go->setTag("Bot");
    b.go->transform().setPosition(at);
    b.rb = b.go->addComponent<dg::Rigidbody>();
    b.rb->setKinematic(true);
    b.rb->setUseGravity(false);
    b.go->addComponent<dg::BoxCollider>()->setSize({1.8f, 1.0f, 4.0f});
    b.dust = scene().createObject("Dust", &b.go->transform())->addComponent<dg::ParticleSystem>(8);
    b.dust->playOnAwake = false;
    b.light =
        scene().createObject("Light", &b.go->transform())->addComponent<dg::ParticleSystem>(8);
    b.wheel = scene().createObject("Wheel", &b.go->transform())->addComponent<dg::Animator>();
    b.wheel->addFloat("Speed");

    b.driver = b.go->addComponent<BotFindDestination>();
    b.driver->roadMask = dg::LayerMask{1u << content::kRoadLayer};
    b.driver->setEnabled(false);
    b.brain = b.go->addComponent<BotBrain>();
    b.brain->Bot = b.record;
    b.brain->rigidbody = b.rb;
    b.brain->tozlar = {b.dust};
    b.brain->lights = {b.light};
    b.brain->wheelSpinners = {b.wheel};
    b.brain->driver = b.driver;
    b.brain->setEnabled(false);
    b.starting = b.go->addComponent<BotStartingState>();
    b.starting->DragTime = 1.0f;
    b.starting->curveA = dg::AnimationCurve::linear(0, 0, 1, 1);
    b.speeding = b.go->addComponent<BotSpeedingState>();
    b.speeding->HizlanmaSuresi = 2.0f;
    b.slowing = b.go->addComponent<BotSlowingState>();
    b.slowing->YavaslamaSuresi = 2.0f;
    b.stunned = b.go->addComponent<BotStunnedState>();
    b.attack = b.go->addComponent<BotAttackState>();
    b.attack->AttackSuresi = 1.0f;
    b.rebound = b.go->addComponent<BotReboundingState>();
    b.rebound->roadMask = dg::LayerMask{1u << content::kRoadLayer};
    b.flipping = b.go->addComponent<BotFlippingState>();
    b.brain->scripts = {b.starting, b.speeding, b.slowing, b.stunned,
                        b.attack,   b.rebound,  b.flipping};
    for (auto& s : b.brain->scripts) s->setEnabled(false);
    return b;
  }

  /// One engine frame, with its physics steps.
  void frame(float dt = kFrame) { stepFrame(frameClock, scene(), dt); }
  void run(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) frame();
  }
  /// Runs frames until pred holds or the time runs out; returns whether it held.
  template <class P>
  bool runUntil(P pred, double maxSeconds) {
    const int frames = static_cast<int>(maxSeconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) {
      if (pred()) return true;
      frame();
    }
    return pred();
  }
  void pressKey(const char* key) {
    dg::Input::injectKey(key, true);
    frame();
    dg::Input::injectKey(key, false);
  }
};

}  // namespace dgtest
