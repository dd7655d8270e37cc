// The bot state machine: the transition table, the driving states' speed shaping and checks,
// the contact states and the rebound, and what each state does to the body and the driver.
#include <cmath>
#include <string>
#include <vector>

#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "BotFixture.h"

using namespace dgtest;
using S = BotBrain::states;

// Puts one bot through its states and checks what each does to its speed, body and driver.
// addPlayer and straightBot build the cars with their scripts switched off, release() activates
// the scene and lets the brain enter Starting, and enter() then forces another state. Many tests
// skip the release and call ChangeState straight after activation, so the state under test is the
// first one entered. The player's place and speed and the bot's record are inputs the states read
// on entry, so a test sets them before the change.
class BotStates : public BotWorld {
 protected:
  dg::GameObject* player = nullptr;
  RaceCarController* car = nullptr;
  dg::Rigidbody* playerRb = nullptr;

  // PlayerSO::asset() is shared by all tests and outlives the world, so a speed set here would
  // otherwise reach the next test's stun throw.
  ~BotStates() override { PlayerSO::asset().speed = 0.0f; }

  /// The player's car: a body tagged "Player" with a driving component that stays switched off.
  void addPlayer(dg::Vec3 at, bool kinematic = true, bool solid = true) {
    player = scene().createObject("PlayerCar");
    player->setTag("Player");
    player->transform().setPosition(at);
    playerRb = player->addComponent<dg::Rigidbody>();
    playerRb->setKinematic(kinematic);
    playerRb->setMass(1200.0f);
    if (solid) player->addComponent<dg::BoxCollider>()->setSize({1.8f, 1.0f, 4.0f});
    car = player->addComponent<RaceCarController>();
    car->Player = &PlayerSO::asset();
    car->setEnabled(false);
  }

  /// One bot on a straight line along +z, its record filled as the roster would.
  TestBot straightBot(float speed = 10.0f, float minSpeed = 10.0f, float maxSpeed = 20.0f) {
    TestBot b = addBot("Bot", {0, 0.05f, 0});
    b.record->speed = speed, b.record->minSpeed = minSpeed, b.record->maxSpeed = maxSpeed;
    for (int i = 0; i < 100; ++i)
      b.driver->smoothPath.push_back({0, 0.05f, static_cast<float>(i) * 3.0f});
    // No roster runs in these tests, so the point count, the record and the first target are
    // filled by hand to agree with the 100 points, which are 3 m apart.
    b.driver->smoothSegmentCount = 100;
    b.driver->Bot = b.record;
    b.record->TargetPosition = b.driver->smoothPath[0];
    return b;
  }

  /// Activates the scene and releases the brain: Starting on its first frame.
  void release(TestBot& b) {
    // The scene is activated while the brain is still off; switching it on afterwards makes the
    // next frame the brain's first.
    scene().activate();
    b.brain->setEnabled(true);
    frame();
  }
  /// Released, then put straight into a state.
  void enter(TestBot& b, S state) {
    // Starting writes the speed from its curve, so the requested value is saved first and put back
    // before the change. Without this the next state would begin near 0.
    const float speed = b.record->speed;
    release(b);
    b.record->speed = speed;
    b.brain->ChangeState(state);
  }
};

TEST_F(BotStates, StartFollowsTheCurveThenSpeeds) {
  addRoad();
  TestBot b = straightBot(0.0f, 12.0f, 20.0f);
  release(b);
  EXPECT_EQ(b.state(), S::Starting);
  EXPECT_TRUE(b.dust->isPlaying());
  EXPECT_TRUE(b.driver->enabled());
  run(0.5);
  // With the linear curve, 0.5 of minSpeed 12 is 6. The speed rises by 0.2 a frame, so the
  // tolerance covers two frames.
  EXPECT_NEAR(b.record->speed, 6.0f, 0.4f) << "linear curve: half of minSpeed at half DragTime";
  EXPECT_TRUE(runUntil([&] { return b.state() == S::Speeding; }, 0.6));
  EXPECT_FALSE(b.dust->isPlaying());
  EXPECT_TRUE(b.speeding->enabled());
  EXPECT_FALSE(b.starting->enabled());
}

TEST_F(BotStates, StartCurveEndingShortStaysStarting) {
  addRoad();
  TestBot b = straightBot(0.0f, 10.0f, 20.0f);
  // The curve ends at 0.8, so the speed settles at 0.8 * 10 = 8 and does not reach minSpeed. Two
  // seconds is twice DragTime, which shows that the elapsed time alone does not end the state.
  b.starting->curveA = dg::AnimationCurve::linear(0, 0, 1, 0.8f);
  release(b);
  run(2.0);
  EXPECT_EQ(b.state(), S::Starting);
  EXPECT_NEAR(b.record->speed, 8.0f, 0.2f);
}

TEST_F(BotStates, ChangeToTheStateInForceChangesNothing) {
  addRoad();
  TestBot b = straightBot(20.0f, 10.0f, 40.0f);
  scene().activate();
  b.brain->ChangeState(S::Speeding);
  run(1.0);
  // The ramp runs from 20 to 40 over HizlanmaSuresi, 2 s, so halfway it is at 30.
  EXPECT_NEAR(b.record->speed, 30.0f, 0.4f);
  const size_t routines = dg::RoutineScheduler::count();
  b.brain->ChangeState(S::Speeding);  // no restart of Hizlan from 30
  EXPECT_EQ(dg::RoutineScheduler::count(), routines);
  run(1.05);
  // The first ramp ends 2 s after it began. Had the second call restarted it from 30, the speed
  // would be near 35 here.
  EXPECT_FLOAT_EQ(b.record->speed, 40.0f);
  b.record->maxSpeed = 60.0f;
  run(0.5);
  EXPECT_FLOAT_EQ(b.record->speed, 40.0f) << "the ramp has ended; a later maxSpeed is not followed";
}

TEST_F(BotStates, CatchUpChecksComeEveryThreeSeconds) {
  struct Case {
    S from;
    int botPaces, playerPaces;
    S after;
  } cases[] = {
      {S::Speeding, 2, 1, S::Slowing},   // ahead of the player: ease off
      {S::Speeding, 1, 1, S::Speeding},  // level: keep the state
      {S::Slowing, 1, 2, S::Speeding},   // behind: speed up
      {S::Slowing, 3, 3, S::Slowing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from) * 100 + c.botPaces * 10 + c.playerPaces);
    // Each row needs a new world, so that the 3 s timer starts from zero and no car of the row
    // before is still there.
    freshWorld();
    addRoad();
    // 30 m to the side, so the player's car takes part through its pace count and does not touch
    // the bot.
    addPlayer({30, 0.6f, 0});
    TestBot b = straightBot(15.0f);
    b.record->paces = c.botPaces;
    car->paces = c.playerPaces;
    scene().activate();
    b.brain->ChangeState(c.from);
    run(2.9);
    EXPECT_EQ(b.state(), c.from) << "no check before 3 s";
    run(0.2);
    EXPECT_EQ(b.state(), c.after);
    // currentEnemy is not set by this test, so the value found was filled in by the states. The
    // row that stays in Slowing throughout is left out of this check.
    if (c.from == S::Speeding || c.after == S::Speeding) {
      EXPECT_EQ(b.record->currentEnemy.get(), &player->transform())
          << "the enemy defaults to the player";
    }
  }
}

TEST_F(BotStates, WheelAndLightRatioReadsZeroOnceMaxSpeedIsZero) {
  struct Case {
    S state;
    float speed, maxSpeed;
    float wheel, light;
  } cases[] = {
      {S::Speeding, 20, 40, 0.5f, 0.15f},
      {S::Speeding, 60, 40, 1.5f, 0.3f},  // wheels unclamped, lights clamped
      {S::Speeding, 0, 0, 0.0f, 0.0f},    // after the race-end stop: 0, never NaN
      {S::Slowing, 5, 0, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxSpeed);
    freshWorld();
    // The minimum speed equals the speed, so Slowing has nothing to ease down to and the ratio
    // stays as the row sets it.
    TestBot b = straightBot(c.speed, c.speed, c.maxSpeed);
    b.speeding->HizlanmaSuresi = 0.0f;  // keep the speed where it is
    b.slowing->YavaslamaSuresi = 0.0f;
    scene().activate();
    b.brain->ChangeState(c.state);
    run(0.25);
    const float wheel = b.wheel->getFloat("Speed");
    EXPECT_FALSE(std::isnan(wheel));
    EXPECT_NEAR(wheel, c.wheel, 1e-5f);
    EXPECT_NEAR(b.light->startLifetime, c.light, 1e-5f);
  }
}

TEST_F(BotStates, BodyAndDriverOnEntryAndExitOfEachState) {
  // The flags describe the body and driver just after entry. Stunned hands the body over to
  // physics, with gravity on and the driver off; Attacking makes it dynamic but keeps gravity off
  // and the driver on. The other three stay kinematic on the driver.
  struct Case {
    S state;
    bool kinematicIn, gravityIn, driverIn;
  } cases[] = {
      {S::Slowing, true, false, true},    {S::Stunned, false, true, false},
      {S::Attacking, false, false, true}, {S::Flipping, true, false, true},
      {S::Rebounding, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    freshWorld();
    addRoad();
    addPlayer({6, 0.6f, 0});
    TestBot b = straightBot(10.0f);
    // A gap under 1 m would throw the bot so slowly that Stunned would end on entry, and the flags
    // read would be those of Flipping.
    b.record->currentEnemy = &player->transform();  // 6 m off: a throw of 6 m/s
    enter(b, S::Speeding);
    ASSERT_TRUE(b.driver->enabled());
    b.brain->ChangeState(c.state);
    EXPECT_EQ(b.rb->isKinematic(), c.kinematicIn);
    EXPECT_EQ(b.rb->useGravity(), c.gravityIn);
    EXPECT_EQ(b.driver->enabled(), c.driverIn);
    // Changing to the state already in force does nothing, so the Slowing row has to leave for
    // Speeding instead.
    b.brain->ChangeState(S::Slowing == c.state ? S::Speeding : S::Slowing);
    EXPECT_TRUE(b.rb->isKinematic()) << "back on the line the body is kinematic";
    EXPECT_FALSE(b.rb->useGravity());
  }
}

TEST_F(BotStates, HitByThePlayerThrowsFlipsReboundsAndRacesOn) {
  addRoad();
  TestBot b = straightBot(12.0f);
  // The boxes are 1.8 m wide, so they touch when the player has covered 7.2 m, after 0.45 s at 16
  // m/s. By then the bot is between 5 and 6 m along, close enough to z = 7 for the 4 m long boxes
  // to meet.
  addPlayer({-9, 0.6f, 7}, /*kinematic=*/false);
  enter(b, S::Speeding);
  // The driving component is off and does not write this speed, yet the throw's lift is taken from
  // it, so it is set to match the body's velocity.
  PlayerSO::asset().speed = 16.0f;
  playerRb->setVelocity({16, 0, 0});  // side-on into the bot's path

  ASSERT_TRUE(runUntil([&] { return b.state() == S::Stunned; }, 3.0)) << "the hit stuns";
  EXPECT_EQ(b.record->currentEnemy.get(), &player->transform());
  EXPECT_FALSE(b.rb->isKinematic());
  EXPECT_FALSE(b.driver->enabled());
  // Both the stored speed and the body are stopped, so a second touch cannot bring another hard
  // throw while the bot settles.
  PlayerSO::asset().speed = 0.0f;
  playerRb->setVelocity({0, 0, 0});

  ASSERT_TRUE(runUntil([&] { return b.state() == S::Flipping; }, 15.0)) << "comes to rest";
  EXPECT_TRUE(b.rb->isKinematic());
  ASSERT_TRUE(runUntil([&] { return b.state() == S::Rebounding; }, 1.0));
  ASSERT_TRUE(runUntil([&] { return b.state() == S::Speeding; }, 15.0))
      << "drives back to its line";
  EXPECT_TRUE(b.driver->enabled());
  // The line runs along x = 0, so the distance to it is simply the size of x.
  EXPECT_LT(std::fabs(b.position().x), 0.6f) << "back on its line";
  const float z = b.position().z;
  run(2.0);
  EXPECT_GT(b.position().z, z + 10.0f) << "and races on";
}

TEST_F(BotStates, KeyAAttacksThenFlips) {
  addRoad();
  TestBot b = straightBot(20.0f);
  // 30 m ahead: 30 / 20 = 1.5 s of attack. No collider: touching it would stun the bot.
  addPlayer({0, 0.05f, 30}, true, false);
  b.record->currentEnemy = &player->transform();
  enter(b, S::Speeding);
  pressKey("A");
  EXPECT_EQ(b.state(), S::Attacking);
  // The bot drives one more frame before the key is handled: 0.33 m at 20 m/s, which takes about
  // 0.017 s off 1.5 and just fits the tolerance.
  EXPECT_NEAR(b.attack->gerekenSaniye, 1.5f, 0.02f);
  EXPECT_FALSE(b.rb->isKinematic());
  run(1.4);
  EXPECT_EQ(b.state(), S::Attacking);
  ASSERT_TRUE(runUntil([&] { return b.state() == S::Flipping; }, 0.3));
  EXPECT_LT(glm::distance(b.position(), player->transform().position()), 1.0f)
      << "homed onto the enemy";
  EXPECT_TRUE(b.rb->isKinematic());
  // Speeding is accepted too, because Rebounding ends at once when the bot is already near its
  // target.
  EXPECT_TRUE(
      runUntil([&] { return b.state() == S::Rebounding || b.state() == S::Speeding; }, 0.6));
}

// The homing runs on the physics steps: at a phone's 30, 60 and 120 Hz the attack lasts the
// same steps and ends on the same spot, on the enemy, while the bot's driver goes on queueing
// its own moves (it stays on through the attack).
TEST_F(BotStates, AnAttackFliesAlikeAtEveryFrameRate) {
  struct Flight {
    int fps;
    uint64_t steps;
    dg::Vec3 end;
  };
  std::vector<Flight> flights;
  for (int fps : {30, 60, 120}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    freshWorld();
    addRoad();
    TestBot b = straightBot(20.0f, 20.0f, 20.0f);
    addPlayer({0, 0.05f, 30}, true, false);
    b.record->currentEnemy = &player->transform();
    scene().activate();
    b.brain->setEnabled(true);
    const float dt = 1.0f / static_cast<float>(fps);
    // A tenth of a second of driving ends on a frame and a step at all three rates.
    for (int i = 0; i < fps / 10; ++i) frame(dt);
    b.record->speed = 20.0f;
    b.brain->ChangeState(S::Speeding);
    for (int i = 0; i < fps / 10; ++i) frame(dt);
    b.brain->ChangeState(S::Attacking);
    ASSERT_EQ(b.state(), S::Attacking);
    EXPECT_TRUE(b.driver->enabled());
    const uint64_t from = dg::Physics::stepCount();
    for (int i = 0; i < 3 * fps && b.state() == S::Attacking; ++i) frame(dt);
    ASSERT_NE(b.state(), S::Attacking);
    flights.push_back({fps, dg::Physics::stepCount() - from, b.position()});
  }
  for (const Flight& f : flights) {
    SCOPED_TRACE(std::to_string(f.fps) + " fps");
    EXPECT_LT(glm::distance(f.end, dg::Vec3(0, 0.05f, 30)), 1.0f) << "homed onto the enemy";
    EXPECT_LT(glm::distance(f.end, flights[1].end), 0.01f) << "where the 60 Hz attack ends";
    // The frame that sees the flip may hold a further step at 30 Hz.
    EXPECT_NEAR(static_cast<double>(f.steps), static_cast<double>(flights[1].steps), 1.0);
  }
}

TEST_F(BotStates, AFinishedBotSitsOutTheAttackKeyAndThePlayersHits) {
  addRoad();
  TestBot b = straightBot(20.0f);
  enter(b, S::None);
  // Side-on, at the standing bot.
  addPlayer({-9, 0.6f, b.position().z}, /*kinematic=*/false);
  b.record->currentEnemy = &player->transform();
  b.brain->finished = true;
  pressKey("A");
  EXPECT_EQ(b.state(), S::None) << "the attack key";
  PlayerSO::asset().speed = 16.0f;
  playerRb->setVelocity({16, 0, 0});
  run(2.0);
  EXPECT_EQ(b.state(), S::None) << "a hit by the player";
  PlayerSO::asset().speed = 0.0f;
}

TEST_F(BotStates, AttackTimeStaysFinite) {
  struct Case {
    float speed, distance;
    float seconds;
  } cases[] = {
      {20, 10, 0.5f},   {5, 10, 2.0f},  // slow bots attack for the whole distance / speed
      {1, 3, 3.0f},                     // just above the floor the formula still holds
      {0, 20, 0.0f},                    // a standstill bot has no run-up: it flips at once
      {0.4f, 20, 0.0f}, {20, 0, 0.0f},  // on the enemy already: flips at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    freshWorld();
    addPlayer({0, 0.05f, c.distance});
    TestBot b = straightBot(c.speed);
    scene().activate();
    b.brain->ChangeState(S::Attacking);
    EXPECT_TRUE(std::isfinite(b.attack->gerekenSaniye));
    EXPECT_NEAR(b.attack->gerekenSaniye, c.seconds, 1e-4f);
    if (c.distance == 0) {
      EXPECT_EQ(b.state(), S::Flipping);
      // Compared exactly: with the enemy on the same spot the direction has zero length, and
      // normalising it would spoil the position.
      EXPECT_EQ(b.position(), dg::Vec3(0, 0.05f, 0));
    } else {
      EXPECT_TRUE(runUntil([&] { return b.state() != S::Attacking; }, c.seconds + 0.2));
    }
  }
}

TEST_F(BotStates, FlippingTurnsInItsTimeThenRebounds) {
  addRoad();
  TestBot b = straightBot(10.0f);
  b.go->transform().setRotation(dg::math::euler(0, 0, 170));  // on its roof
  scene().activate();
  b.brain->ChangeState(S::Flipping);
  // The turn runs on the physics steps, its first pass (here, at once) one of them: upright
  // after its 0.5 s, which is 24 steps on.
  run(0.48);
  EXPECT_EQ(b.state(), S::Flipping);
  EXPECT_LT(glm::dot(b.go->transform().up(), dg::math::kUp), 1.0f + 1e-4f);
  EXPECT_GT(glm::dot(b.go->transform().up(), dg::math::kUp), 0.999f) << "upright after 0.5 s";
  EXPECT_TRUE(runUntil([&] { return b.state() != S::Flipping; }, 0.05)) << "then rebounds";
}

TEST_F(BotStates, ReboundPathPointCounts) {
  addRoad(1.0f);
  TestBot b = straightBot();
  struct Case {
    float quality;
    int points;
  } cases[] = {{10, 10}, {2.5f, 2}, {3.5f, 4}, {1, 2}, {-4, 2}, {NAN, 2}};
  scene().activate();
  for (const Case& c : cases) {
    b.rebound->PathQuality = c.quality;
    const auto path = b.rebound->buildPath({0, 5, 0}, {9, 5, 0});
    ASSERT_EQ(path.size(), static_cast<size_t>(c.points)) << c.quality;
    for (size_t i = 0; i < path.size(); ++i) {
      // The points are evenly spaced with both ends included: four points over 9 m lie at x = 0,
      // 3, 6 and 9. Their height of 5 is replaced by the road's top at 1 plus 0.5.
      const float x = 9.0f * static_cast<float>(i) / static_cast<float>(path.size() - 1);
      EXPECT_NEAR(glm::distance(path[i], dg::Vec3(x, 1.5f, 0)), 0.0f, 1e-3f) << "on the road + 0.5";
    }
  }
}

TEST_F(BotStates, ReboundPointOverADeepGapStaysOnTheStraightLine) {
  addRoad(0.0f, 10.0f);  // road only round the origin
  TestBot b = straightBot();
  b.rebound->PathQuality = 3;
  scene().activate();
  const auto path = b.rebound->buildPath({0, 2, 0}, {60, 2, 0});
  ASSERT_EQ(path.size(), 3u);
  // The road reaches 5 m from the origin, so of the points at x = 0, 30 and 60 the first alone is
  // fitted, to 0 + 0.5. The other two keep the height of 2, without the 0.5 added.
  EXPECT_NEAR(path[0].y, 0.5f, 1e-3f);
  EXPECT_EQ(path[1], dg::Vec3(30, 2, 0));
  EXPECT_EQ(path[2], dg::Vec3(60, 2, 0));
}

TEST_F(BotStates, ReboundSkipsWhenAlreadyNearItsTarget) {
  addRoad();
  TestBot b = straightBot();
  scene().activate();
  b.record->TargetPosition = b.position() + dg::Vec3(0.1f, 0, 0);
  b.brain->ChangeState(S::Rebounding);
  // No frame has run since the change, so Rebounding handed over to Speeding within the
  // ChangeState call itself.
  EXPECT_EQ(b.state(), S::Speeding);
  EXPECT_TRUE(b.rebound->reboundPathPoints.empty()) << "no path built";
}

TEST_F(BotStates, ReboundEndsOnTheTargetAndSpeeds) {
  addRoad();
  TestBot b = straightBot(10.0f);
  b.go->transform().setPosition({6, 0.5f, 9});
  scene().activate();
  b.brain->ChangeState(S::Rebounding);
  ASSERT_FALSE(b.rebound->reboundPathPoints.empty());
  // Copied before the drive, so the comparison at the end does not depend on the path still being
  // there once the state is left.
  const dg::Vec3 last = b.rebound->reboundPathPoints.back();
  // The target is at height 0.05 and the road's top at 0, so the fitted end is at 0.5, which is
  // 0.45 above the target.
  EXPECT_EQ(last, b.record->TargetPosition + dg::Vec3(0, 0.45f, 0)) << "the target, road-fitted";
  ASSERT_TRUE(runUntil([&] { return b.state() == S::Speeding; }, 5.0));
  EXPECT_LT(glm::distance(b.position(), last), 0.3f);
}

TEST_F(BotStates, StunThrowFollowsTheGapAndThePlayersSpeed) {
  struct Case {
    dg::Vec3 playerAt;  // the bot stands at the origin, upright
    float playerSpeed;
    dg::Vec3 throwVelocity;
    S after;  // right after the hit
  } cases[] = {
      {{-3, 0, 0}, 40, {3, 20, 0}, S::Stunned},  // sideways by the gap, lifted by half the speed
      {{0, 0, 0.5f}, 0, {0, 0, -0.5f}, S::Flipping},  // a throw of 0.5: at rest at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playerSpeed);
    freshWorld();
    // The player has no collider, because at a gap of 0.5 m the two boxes would overlap and add a
    // contact of their own.
    addPlayer(c.playerAt, true, false);
    TestBot b = addBot("Bot", {0, 0, 0});
    scene().activate();
    b.record->currentEnemy = &player->transform();
    PlayerSO::asset().speed = c.playerSpeed;
    b.brain->ChangeState(S::Stunned);
    EXPECT_EQ(b.state(), c.after);
    if (c.after == S::Stunned) {
      // Read before a frame has run, so gravity has not yet changed the velocity.
      EXPECT_NEAR(glm::distance(b.rb->velocity(), c.throwVelocity), 0.0f, 1e-4f);
      EXPECT_TRUE(b.rb->useGravity());
    }
  }
}

TEST_F(BotStates, StunEndsBySpeedAloneNotByTime) {
  addPlayer({-3, 0, 0}, true, false);
  TestBot b = addBot("Bot", {0, 30, 0});  // high above nothing: it falls on and on
  b.stunned->StunSuresi = 0.5f;
  scene().activate();
  b.record->currentEnemy = &player->transform();
  b.brain->ChangeState(S::Stunned);
  // Four times StunSuresi. With no road below, the bot is falling at nearly 20 m/s by then, far
  // above the speed that ends the stun.
  run(2.0);
  EXPECT_EQ(b.state(), S::Stunned) << "still moving faster than 1 m/s";
  EXPECT_GT(b.rb->speed(), 1.0f);
}
