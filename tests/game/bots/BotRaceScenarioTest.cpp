// The real track scene, headless, with the autopilot at the wheel: both bots drive their lines,
// count checkpoints and laps into the event log, and come back after being thrown.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/Bot/BotSO.h"
#include "Assets/BotFindDestination.h"
#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/StoreKeys.h"
#include "GameContext.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"

namespace {

// Drives a fully started game and judges the bots by their live state and by what reaches the
// event log. A test calls start() first, since log_ is null until then, then advances the game
// with run() or frame by frame, and fetches the bots from the active scene through brains().
class BotRace : public ::testing::Test {
 protected:
  gametest::GameContext game{"bots-race"};
  std::unique_ptr<gametest::EventLog> log_;
  const gametest::EventLog& log() const { return *log_; }

  // The difficulty is stored before the game starts because the roster picks its speed band from
  // the stored value.
  void start(int zorluk, uint64_t seed, bool autopilot = true) {
    ASSERT_TRUE(game.store({{StoreKeys::Zorluk, zorluk}}));
    dg::EngineOptions o = game.raceOptions();
    o.autopilot = autopilot;
    o.seed = seed;
    ASSERT_TRUE(game.start(o));
    log_ = std::make_unique<gametest::EventLog>();  // from the first frame on
  }
  // Releases the log before the fixture's members, the game among them, are destroyed.
  void TearDown() override { log_.reset(); }
  void run(double seconds) { game.run(seconds); }
  std::vector<BotBrain*> brains() {
    std::vector<BotBrain*> out;
    dg::SceneManager::activeScene()->findAll(out);
    return out;
  }
};

TEST_F(BotRace, BothBotsRaceTheirLinesAndReportCheckpointsAndLaps) {
  start(1, 3);
  run(90.0);
  ASSERT_EQ(brains().size(), 2u);
  EXPECT_GT(log().count("\"event\":\"checkpoint\",\"car\":\"bot0\""), 5);
  EXPECT_GT(log().count("\"event\":\"checkpoint\",\"car\":\"bot1\""), 5);
  // The laps of both bots are added up, so a single lap by either one is enough.
  EXPECT_GE(log().count("\"event\":\"lap\",\"car\":\"bot0\"") +
                log().count("\"event\":\"lap\",\"car\":\"bot1\""),
            1);
  for (BotBrain* b : brains()) {
    const dg::Vec3 p = b->transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_GT(b->Bot->paces, 5);
  }
}

TEST_F(BotRace, ABotHitInTheRaceIsThrownAndComesBackToItsLine) {
  // With the autopilot off, the test alone places and pushes the player's car.
  start(1, 5, /*autopilot=*/false);
  run(12.0);  // intro, countdown and the start: both bots are driving
  BotBrain* bot = brains()[0];
  ASSERT_TRUE(bot->currentState == BotBrain::states::Speeding ||
              bot->currentState == BotBrain::states::Slowing);
  // Put the player's car beside the bot and shove it across.
  RaceCarController* car = RaceCarController::instance.get();
  ASSERT_NE(car, nullptr);
  auto* rb = car->gameObject().getComponent<dg::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  const dg::Transform& t = bot->transform();
  // A kinematic body ignores its velocity, so this has to come before the shove.
  rb->setKinematic(false);
  car->transform().setPositionAndRotation(t.position() - t.right() * 5.0f + dg::Vec3(0, 0.3f, 0),
                                          t.rotation());
  // Matching the bot's forward speed keeps the car alongside while it closes in at 15 m/s: the 5 m
  // between the centres would be gone in about 0.33 s.
  rb->setVelocity(t.right() * 15.0f + t.forward() * bot->Bot->speed);

  bool stunned = false;
  // Stops on the first frame that shows Stunned, as the state gives way to Flipping once the bot
  // comes to rest.
  for (int i = 0; i < 120 && !stunned; ++i) {
    game.frame();
    stunned = bot->currentState == BotBrain::states::Stunned;
  }
  ASSERT_TRUE(stunned) << "the hit stuns the bot";
  rb->setVelocity(dg::Vec3(0.0f));
  bool back = false;
  for (int i = 0; i < 60 * 20 && !back; ++i) {
    game.frame();
    back = bot->currentState == BotBrain::states::Speeding ||
           bot->currentState == BotBrain::states::Slowing;
  }
  ASSERT_TRUE(back) << "flipped, rebounded and racing again";
  // The loop above looks only for a driving state, so the log has to show that the bot passed
  // through these two.
  EXPECT_GE(log().count("\"state\":\"Flipping\""), 1);
  EXPECT_GE(log().count("\"state\":\"Rebounding\""), 1);
  // The stun switched the driver off and made the body dynamic; both must be undone for the bot to
  // follow its line.
  EXPECT_TRUE(bot->driver->enabled());
  EXPECT_TRUE(bot->Bot->rigidbody->isKinematic());
  // Counted only after the return, so checkpoints passed before the hit cannot satisfy the last
  // check.
  const int paces = bot->Bot->paces;
  run(20.0);
  EXPECT_GT(bot->Bot->paces, paces) << "races on past the next checkpoints";
}

}  // namespace
