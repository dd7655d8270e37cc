#pragma once
// Small worlds for the race's components: a live scene for the components under test and a
// scene that is never activated for the player's car, whose hooks must not run.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotSO.h"
#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "FrameStepper.h"
#include "GameContext.h"
#include "engine/core/Events.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"

namespace racetest {

/// Collects the event lines of one test; count(name) counts the event `name`.
struct EventLog : gametest::EventLog {
  int count(const char* event) const { return countEvent(event); }
};

struct RaceWorld : ::testing::Test {
  gametest::StateReset reset;
  dg::Scene scene{2, "race"};
  dg::Scene carScene{9, "car"};  // never activated
  PlayerSO record;
  RaceCarController* car = nullptr;
  std::string prefsPath;

  void SetUp() override {
    prefsPath = "/tmp/dg-race-test-" + std::to_string(getpid()) + ".db";
    std::remove(prefsPath.c_str());
    ASSERT_EQ(dg::Prefs::open(prefsPath), dg::PrefsOpenResult::Opened);
    dg::GameObject* go = carScene.createObject("PlayerCar");
    go->setTag("Player");
    car = go->addComponent<RaceCarController>();
    car->Player = &record;
    car->isGrounded = true;
    RaceCarController::instance = car;
  }
  void TearDown() override {
    dg::Prefs::close();
    std::remove(prefsPath.c_str());
  }

  std::vector<std::shared_ptr<BotSO>> bots;
  /// A bot object tagged "Bot" with its brain and record, in the never-activated scene.
  BotSO* addBot(int number, const dg::Vec3& at) {
    dg::GameObject* go = carScene.createObject("Bot" + std::to_string(number));
    go->setTag("Bot");
    go->transform().setPosition(at);
    auto* brain = go->addComponent<BotBrain>();
    auto rec = std::make_shared<BotSO>();
    bots.push_back(rec);
    rec->botNumber = number;
    rec->controller = brain;
    brain->Bot = rec;
    return rec.get();
  }

  void step(double seconds) { dgtest::stepSeconds(scene, seconds); }
  /// One frame in which the key went down (and the next, in which it comes up).
  static void tapKey(dg::Scene& s, const char* key) {
    dg::Input::injectKey(key, true);
    frameAfterInput(s);
    dg::Input::injectKey(key, false);
    frameAfterInput(s);
  }
  /// One engine frame; input injected since the last frame is this frame's input.
  static void frameAfterInput(dg::Scene& s, float dt = dgtest::kFrameTime) {
    dgtest::stepFrame(s, dt);
  }
};

}  // namespace racetest
