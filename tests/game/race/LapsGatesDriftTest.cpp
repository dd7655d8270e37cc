// Checkpoints and laps, the gate chain, and the drift traces' multiplier and end test.
#include "Assets/Bot/BotManager.h"
#include "Assets/BotFindDestination.h"
#include "Assets/DriftTraces.h"
#include "Assets/UpgradeManager.h"
#include "Assets/UpgradeScript.h"
#include "Assets/WayPoint.h"
#include "Assets/WayPointManager.h"
#include "RaceFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// Three checkpoints and a lap line; triggers are fed directly with the cars' colliders.
struct Laps : racetest::RaceWorld {
  GameManager* gm = nullptr;
  BotManager* roster = nullptr;
  // The index is the checkpoint's digit in a route string.
  std::vector<WayPoint*> cps;
  WayPointManager* line = nullptr;
  dg::Collider* playerBox = nullptr;
  std::vector<dg::Collider*> botBoxes;
  // Shares its index with botBoxes and roster->bots, so records[1] and botBoxes[1] belong to the
  // same bot.
  std::vector<BotSO*> records;

  // Start() is called by hand on the checkpoints and the lap line, each time after the fields it
  // may need are filled in. The bots therefore come first, then the checkpoints that point at
  // their roster, and last the line that lists both.
  void SetUp() override {
    RaceWorld::SetUp();
    playerBox = car->gameObject().addComponent<dg::BoxCollider>();
    roster = carScene.createObject("Bots")->addComponent<BotManager>();
    for (int i = 0; i < 2; ++i) {
      BotSO* r = addBot(i, {});
      records.push_back(r);
      roster->bots.push_back(bots.back());
      // The bot lap test reads this component's enabled flag to tell whether a bot has been
      // parked.
      r->controller->driver = r->controller->gameObject().addComponent<BotFindDestination>();
      botBoxes.push_back(r->controller->gameObject().addComponent<dg::BoxCollider>());
    }
    gm = carScene.createObject("GameManager")->addComponent<GameManager>();
    GameManager::instance = gm;
    for (int k = 0; k < 3; ++k) {
      auto* wp = carScene.createObject("Checkpoint" + std::to_string(k))->addComponent<WayPoint>();
      wp->BotManager = roster;
      wp->Start();
      cps.push_back(wp);
    }
    line = carScene.createObject("LapLine")->addComponent<WayPointManager>();
    for (WayPoint* wp : cps) line->WayPoints.emplace_back(wp);
    line->bots = records;
    line->LapsNeeded = 2;
    line->Start();
  }
  // A new lap line over the same checkpoints, nothing passed yet.
  void freshLine() {
    // A route such as "012LR" ends with a crossing still to be made good, so zeroing the lap count
    // would not be enough: the line is replaced whole, and the car's paces and the passed flags,
    // which live outside it, are cleared here.
    car->paces = 0;
    for (WayPoint* wp : cps) wp->PlayerPassed = false;
    dg::GameObject::destroy(&line->gameObject());
    line = carScene.createObject("LapLine2")->addComponent<WayPointManager>();
    for (WayPoint* wp : cps) line->WayPoints.emplace_back(wp);
    line->bots = records;
    // Well above the two laps the longest route makes, so no case ends the race, which would
    // freeze the checkpoints for the cases after it.
    line->LapsNeeded = 10;
    line->Start();
  }
  // "0".."2": checkpoints, "L": the lap line.
  void drive(dg::Collider& who, const char* route) {
    // A digit is turned straight into an index ('2' - '0' is 2) with no range check, so a route
    // may hold only 0, 1, 2 and L.
    for (const char* c = route; *c; ++c) {
      if (*c == 'L')
        line->OnTriggerEnter(who);
      else
        cps[static_cast<size_t>(*c - '0')]->OnTriggerEnter(who);
    }
  }
};

// In "012L012" the first three checkpoints give 3 paces, L gives the lap and clears the passed
// flags, and the same three count again to make 6. In "000" the flag set by the first entry keeps
// the other two from counting.
TEST_F(Laps, PlayerCountsEachCheckpointOncePerLapAndEveryLineCrossing) {
  struct Case {
    const char* route;
    int paces, laps;
    const char* note;
  } cases[] = {
      {"0", 1, 0, "first checkpoint"},
      {"000", 1, 0, "the same checkpoint again in the lap counts once"},
      {"012L012", 6, 1, "a full lap re-arms every checkpoint"},
      {"LLL", 0, 3, "back and forth across the line: a lap on every entry"},
      {"02L", 2, 1, "a missed checkpoint does not stop the player's lap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // All cases share one line and one car, so what the last route left behind is cleared first.
    car->paces = 0;
    line->currentLaps = 0;
    line->LapsNeeded = 10;
    for (WayPoint* wp : cps) wp->PlayerPassed = false;
    drive(*playerBox, c.route);
    EXPECT_EQ(car->paces, c.paces);
    EXPECT_EQ(line->currentLaps, c.laps);
  }
}

// A backward crossing does not lower the lap count; it leaves a debt that the next forward
// crossing pays. In "012L0BL" the paces go 3, then 4 at checkpoint 0, back to 3 at B, and the last
// L only settles the debt, so the laps stay at 1.
TEST_F(Laps, GoingBackOverTheLineIsMadeGoodBeforeALapCounts) {
  // The line faces +z at the origin. "L" crosses it forwards, "B" backwards (entering from the
  // far side), "R" is a respawn flight back to a respawn point that has not moved since.
  struct Case {
    const char* route;
    int paces, laps;
    const char* note;
  } cases[] = {
      {"012L0BL", 3, 1, "back over the line and forward again: no second lap, CP0 undone"},
      {"BLL", 0, 1, "reversing over the line at the start: the first forward crossing pays it"},
      {"012LR", 3, 1, "a respawn to the last gate behind the line takes the crossing back"},
      {"012LRL012L", 6, 2, "after which driving the line again is no lap, the next lap is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    freshLine();
    for (const char* k = c.route; *k; ++k) {
      if (*k == 'B') {
        // The trigger call carries no direction, so the car's place tells it: z = 3 is in front of
        // the line, and entering from there is backwards, while z = -3 below is behind it.
        car->transform().setPosition({0, 0, 3});
        line->OnTriggerEnter(*playerBox);
      } else if (*k == 'L') {
        car->transform().setPosition({0, 0, -3});
        line->OnTriggerEnter(*playerBox);
      } else if (*k == 'R') {
        line->PlayerRespawned();
      } else {
        cps[static_cast<size_t>(*k - '0')]->OnTriggerEnter(*playerBox);
      }
    }
    EXPECT_EQ(car->paces, c.paces);
    EXPECT_EQ(line->currentLaps, c.laps);
  }
}

TEST_F(Laps, ABotsLapCountsOnlyWhenItDroveIt) {
  // As on a track, the lap line knows the checkpoints' order. With three a lap a bot may skip
  // one (thrown over it) and still have it counted; skipping more counts nothing.
  WayPointManager::instance = line;
  struct Case {
    const char* route;
    int paces, laps;
    bool driverOn;
    const char* note;
  } cases[] = {
      {"L", 0, 0, true, "crossing at the start with no checkpoints counts nothing"},
      {"012L", 3, 1, true, "a whole lap"},
      {"02L", 3, 1, true, "thrown over checkpoint 1: it counts at 2, in order"},
      {"01L", 3, 1, true, "thrown over the last checkpoint and the line: counted at the line"},
      {"0L", 1, 0, true, "short of two checkpoints at the line: no lap"},
      {"0L12L", 3, 1, true, "the lap stays open over the line and counts once driven"},
      {"012LL", 3, 1, true, "back over the line just after a lap and forward again: one lap"},
      {"012L2L", 3, 1, true, "thrown back behind the last checkpoint: no lap for nothing"},
      {"012L2L012L", 6, 2, false, "and the next lap driven is the second, which parks the bot"},
      {"012L102L", 6, 2, false, "a checkpoint passed twice or out of order counts once"},
      {"2L012L", 3, 1, true, "the far end of a lap not begun is no lap either"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    records[1]->paces = 0;
    line->botCurrentLaps[1] = 0;
    records[1]->controller->driver->setEnabled(true);
    for (WayPoint* wp : cps) wp->BotPassed[1] = false;
    drive(*botBoxes[1], c.route);
    EXPECT_EQ(records[1]->paces, c.paces);
    EXPECT_EQ(line->botCurrentLaps[1], c.laps);
    // The pace count is the laps' checkpoints and those passed since.
    EXPECT_EQ(records[1]->paces, 3 * c.laps + line->botNextCheckpoint(1));
    EXPECT_EQ(records[1]->controller->driver->enabled(), c.driverOn);
    EXPECT_EQ(records[0]->paces, 0);  // the other bot is untouched
  }
  drive(*playerBox, "2");
  EXPECT_EQ(car->paces, 1) << "the player gets nothing for a checkpoint it skipped";
}

// A bot that finishes while thrown (its driver off, up in the air and tilted) is set down on the
// road under it, upright and facing as it did, at any frame rate; a racing bot coasts on its line.
using FinishedBot = racetest::RaceWorld;

TEST_F(FinishedBot, ThrownIsSetDownOnTheRoadUpright) {
  int n = 0;
  for (const float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 120.0f}) {
    SCOPED_TRACE(1.0f / dt);
    BotSO* rec = addBot(n, {3.0f, 5.0f, 4.0f});
    BotBrain* brain = rec->controller.get();
    auto* driver = brain->gameObject().addComponent<BotFindDestination>();
    brain->driver = driver;
    driver->smoothPath = {{0.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}};  // no road: the line's height
    driver->setEnabled(false);                                       // as in every contact state
    // In a live scene of its own, so that its routines run; with no brains there it numbers
    // nothing.
    dg::Scene live{5 + n++, "roster"};
    auto* roster = live.createObject("Roster")->addComponent<BotManager>();
    live.activate();
    roster->bots = {bots.back()};
    dg::Transform& t = brain->transform();
    t.setRotation(dg::math::euler(40.0f, 90.0f, 25.0f));
    dg::Vec3 heading = t.forward();
    heading.y = 0.0f;
    heading = glm::normalize(heading);

    roster->FinishBot(rec);
    dgtest::stepSeconds(live, 0.5, dt);
    EXPECT_GT(t.position().y, 0.1f) << "it falls, it does not jump down";
    dgtest::stepSeconds(live, 2.5, dt);
    EXPECT_NEAR(t.position().y, 0.0f, 1e-5f);
    EXPECT_NEAR(t.position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(t.position().z, 4.0f, 1e-5f);
    EXPECT_GT(glm::dot(t.up(), dg::math::kUp), 0.9999f) << "upright";
    EXPECT_GT(glm::dot(t.forward(), heading), 0.9999f) << "facing as it did";
    EXPECT_FALSE(driver->enabled());
    EXPECT_EQ(rec->speed, 0.0f);
  }
}

// With one lap needed, "0L" finishes the race at 1 pace, and the entries after that must leave
// both the player's and the bot's paces as they were.
TEST_F(Laps, RaceEndFreezesCheckpointsAndBadBotNumbersAreIgnored) {
  line->LapsNeeded = 1;
  drive(*playerBox, "0L");
  EXPECT_TRUE(GameManager::RaceFinished);
  drive(*playerBox, "12");
  drive(*botBoxes[0], "012");
  EXPECT_EQ(car->paces, 1);
  EXPECT_EQ(records[0]->paces, 0);
  drive(*playerBox, "L");
  EXPECT_EQ(line->currentLaps, 2);  // the line still counts, and ends nothing more

  // Cleared so that the bad number alone is tested: with the race still finished, the paces would
  // stay 0 whatever the number was.
  GameManager::RaceFinished = false;
  records[1]->botNumber = 7;
  drive(*botBoxes[1], "0L");
  EXPECT_EQ(records[1]->paces, 0);
}

// Three gates in a row along +z.
struct Gates : racetest::RaceWorld {
  UpgradeManager* chain = nullptr;
  std::vector<dg::GameObject*> gates;
  dg::Collider* playerBox = nullptr;
  dg::Collider* botBox = nullptr;

  void SetUp() override {
    RaceWorld::SetUp();
    playerBox = car->gameObject().addComponent<dg::BoxCollider>();
    dg::GameObject* bot = carScene.createObject("Bot");
    bot->setTag("Bot");
    botBox = bot->addComponent<dg::BoxCollider>();
    chain = scene.createObject("Gates")->addComponent<UpgradeManager>();
    for (int k = 0; k < 3; ++k) {
      dg::GameObject* g = scene.createObject("Gate" + std::to_string(k), &chain->transform());
      // The gates stand at (0, 0, 0), (5, 0, 40) and (10, 0, 80). The sideways shift keeps the
      // heading between them off the plain z axis.
      g->transform().setPosition({static_cast<float>(k) * 5.0f, 0, 40.0f * static_cast<float>(k)});
      auto* r = g->addComponent<dg::MeshRenderer>();
      r->mesh = dg::MeshBuilder::box();
      // Slot 0 is read through its "_Alpha" value and slot 1 through its colour's alpha, so the
      // order matters to mat().
      r->setSharedMaterials({dg::Material::create(dg::ShaderKind::Additive),
                             dg::Material::create(dg::ShaderKind::Transparent)});
      g->addComponent<UpgradeScript>();
      // Every gate starts switched off; the tests expect the chain itself to have switched on gate
      // 0 once the scene is active.
      g->setActive(false);
      chain->upgrades.emplace_back(&g->transform());
      gates.push_back(g);
    }
    // Comes last, so the chain wakes with its list of gates complete.
    scene.activate();
  }
  UpgradeScript* gate(int k) {
    return gates[static_cast<size_t>(k)]->getComponent<UpgradeScript>();
  }
  dg::Material* mat(int k, int m) {
    return UpgradeManager::materialsOf(
               gates[static_cast<size_t>(k)]->transform())[static_cast<size_t>(m)]
        .get();
  }
};

TEST_F(Gates, PassingAGateShowsTheNextAndOpensThePointWindow) {
  EXPECT_TRUE(gates[0]->activeSelf());
  step(0.4);
  EXPECT_FLOAT_EQ(mat(0, 1)->color().a, 1.0f);
  gate(0)->OnTriggerEnter(*botBox);  // bots pass through without effect
  EXPECT_EQ(chain->i, 0);
  EXPECT_FLOAT_EQ(GameManager::pointTimer, 0.0f);

  gate(0)->OnTriggerEnter(*playerBox);
  EXPECT_EQ(chain->i, 1);
  EXPECT_FLOAT_EQ(GameManager::pointTimer, 7.0f);
  EXPECT_EQ(car->lastWayPoint, gates[0]->transform().position());
  EXPECT_TRUE(gates[1]->activeSelf());
  gate(0)->OnTriggerEnter(*playerBox);  // the gate fading out no longer counts
  EXPECT_EQ(chain->i, 1);
  // Long enough for gate 0 to fade out and switch itself off. Gate 1 is then at half alpha, not at
  // the full 1 that gate 0 had after its first 0.4 s.
  step(1.05);
  EXPECT_FALSE(gates[0]->activeSelf());
  EXPECT_NEAR(mat(1, 1)->color().a, 0.5f, 1e-4f);
  EXPECT_NEAR(mat(1, 0)->getFloat("_Alpha"), 0.1f, 1e-4f);
}

// The same entry moves i to 1 and the timer to 7 in the test above, so the finished flag is what
// stops it here.
TEST_F(Gates, AfterTheFinishAGatePaysNothing) {
  GameManager::RaceFinished = true;
  gate(0)->OnTriggerEnter(*playerBox);
  EXPECT_EQ(chain->i, 0);
  EXPECT_FLOAT_EQ(GameManager::pointTimer, 0.0f) << "no point window over the result card";
  EXPECT_TRUE(gates[0]->activeSelf());
}

TEST_F(Gates, GatesAcrossTheRoadGiveTheRespawnTheRoadsHeading) {
  // Without this the heading comes from the line between two gates. Gate 1 lies about 7 degrees
  // off +z as seen from gate 0, so the 30 degrees set below cannot be mistaken for it.
  chain->gatesFaceTheRoad = true;
  gates[0]->transform().setRotation(dg::math::euler(0, 30, 0));  // the road turns at gate 0
  gate(0)->OnTriggerEnter(*playerBox);
  // Stored facing backwards: turned half round it faces the gate's own way, not gate 1's.
  const dg::Quat faced = car->lastWayPointRot * dg::math::angleAxis(180.0f, dg::math::kUp);
  EXPECT_LT(dg::math::angle(faced, dg::math::euler(0, 30, 0)), 0.01f);
}

// The stored rotation looks from the next gate towards the passed one: (-5, 0, -40) after gate 1,
// and (10, 0, 80) after gate 2, whose next gate is 0 again. The wrap thus turns the heading right
// round.
TEST_F(Gates, ChainWrapsAndTheRespawnLooksBackAtThePassedGate) {
  gate(0)->OnTriggerEnter(*playerBox);
  gate(1)->OnTriggerEnter(*playerBox);
  const dg::Quat afterGate1 = car->lastWayPointRot;
  const dg::Vec3 back1 = gates[1]->transform().position() - gates[2]->transform().position();
  EXPECT_LT(dg::math::angle(afterGate1, dg::math::lookRotation(back1)), 0.01f);
  gate(2)->OnTriggerEnter(*playerBox);
  EXPECT_EQ(chain->i, 0);
  EXPECT_TRUE(gates[0]->activeSelf());
  EXPECT_EQ(car->lastWayPoint, gates[2]->transform().position());
  const dg::Vec3 back2 = gates[2]->transform().position() - gates[0]->transform().position();
  EXPECT_LT(dg::math::angle(car->lastWayPointRot, dg::math::lookRotation(back2)), 0.01f);
}

// Drift traces on a stand-in car body; the driving component lives in the inactive scene.
struct Drift : racetest::RaceWorld {
  DriftTraces* traces = nullptr;
  dg::Rigidbody* body = nullptr;
  dg::Text* label = nullptr;
  void SetUp() override {
    RaceWorld::SetUp();
    body = carScene.createObject("Body")->addComponent<dg::Rigidbody>();
    record.CarRB = body;
    record.minDriftAngle = 10.0f;
    // Set by hand to match the body's velocity, whose length is also about 30. The traces take the
    // speed from this record and the angle from the body, so a test can change one without the
    // other.
    record.speed = 30.0f;
    body->setVelocity({10, 0, 28.3f});  // about 20 degrees off +z
    dg::GameObject* go = scene.createObject("Traces");
    traces = go->addComponent<DriftTraces>();
    traces->Player = &record;
    traces->mainCar = &go->transform();
    label = dg::RectTransform::create(scene, "driftBonusText", nullptr)
                ->gameObject()
                .addComponent<dg::Text>();
    traces->driftBonusText = label;
    // Off before the scene wakes, so that no drift begins until a test enables the component.
    traces->setEnabled(false);
    scene.activate();
  }
};

// The multiplier counts on the physics steps the car's controller runs the drift on (the first
// in the step the drift began), ten times a second after the count the drift begins with.
TEST_F(Drift, MultiplierCountsFromZeroOnceAndFromOneAfterwards) {
  ASSERT_EQ(DriftTraces::stepsPerCount(), 5);
  auto steps = [&](int n) {
    for (int i = 0; i < n; ++i) traces->FixedStep();
  };
  DriftTraces::multiplier = 0;
  traces->setEnabled(true);
  EXPECT_EQ(label->text(), "1 X");
  steps(5);  // the drift's step and four more: 0.08 s
  EXPECT_EQ(label->text(), "1 X");
  steps(1);
  EXPECT_EQ(label->text(), "2 X");
  traces->setEnabled(false);
  EXPECT_EQ(DriftTraces::multiplier, 1);
  traces->setEnabled(true);
  EXPECT_EQ(label->text(), "2 X");
  steps(51);  // 1.0 s on from the drift's step
  EXPECT_EQ(DriftTraces::multiplier, 2 + 10);
  traces->setEnabled(false);
  EXPECT_EQ(DriftTraces::multiplier, 1);
}

TEST_F(Drift, EndsBelowSpeedTwentyBelowTheAngleOrInTheAir) {
  struct Case {
    float speed;
    dg::Vec3 velocity;
    bool grounded;
    bool drifting;
    const char* note;
  } cases[] = {
      {30.0f, {10, 0, 28.3f}, true, true, "a drift in progress"},
      {20.0f, {10, 0, 28.3f}, true, true, "exactly 20 goes on"},
      {19.9f, {10, 0, 28.3f}, true, false, "below 20 ends it"},
      {30.0f, {1, 0, 30}, true, false, "below the drift angle ends it"},
      {30.0f, {10, 0, 28.3f}, false, false, "off the ground ends it"},
      {30.0f, {0, 0, 0}, true, false, "no velocity: angle 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    record.isDrifting = true;
    record.speed = c.speed;
    body->setVelocity(c.velocity);
    car->isGrounded = c.grounded;
    traces->setEnabled(true);
    traces->FixedStep();
    EXPECT_EQ(traces->enabled(), c.drifting);
    EXPECT_EQ(record.isDrifting, c.drifting);
    if (!c.drifting) {
      EXPECT_EQ(DriftTraces::multiplier, 1);
    }
    traces->setEnabled(false);
  }
}

TEST_F(Drift, AWheelThrownToTheOtherSideIsANewDrift) {
  struct Case {
    float startSteer, nowSteer;
    bool drifting;
    const char* note;
  } cases[] = {
      {10.0f, 15.0f, true, "more wheel the same way holds it"},
      {-10.0f, -5.0f, true, "less wheel the same way holds it"},
      {10.0f, 0.0f, true, "the wheel straight: the angle decides"},
      {10.0f, -15.0f, false, "snapped across to the right ends it"},
      {-10.0f, 12.0f, false, "snapped across to the left ends it"},
      {0.0f, -8.0f, true, "a slide begun straight takes the first side steered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    record.isDrifting = true;
    car->isGrounded = true;
    car->currentSteerAngle = c.startSteer;
    traces->setEnabled(true);
    // The steering is the driving component's; here it stands where the case puts it.
    car->currentSteerAngle = c.nowSteer;
    traces->FixedStep();
    EXPECT_EQ(traces->enabled(), c.drifting);
    if (!c.drifting) {
      EXPECT_EQ(DriftTraces::multiplier, 1);
    }
    traces->setEnabled(false);
  }
}

}  // namespace
