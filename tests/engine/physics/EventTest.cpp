// Trigger and collision enter events: who gets them, how often, and with what.
#include "PhysicsFixture.h"

using namespace dg;
using dgtest::ContactProbe;
using dgtest::PhysicsTest;

namespace {
// Moves a kinematic body along x by `speed` m/s every fixed step.
struct Mover : Component {
  // The sign gives the direction. FixedUpdate reads the value anew each step, so a test can turn
  // the body round in the middle of a run.
  float speed = 0.0f;
  void FixedUpdate() override {
    auto* rb = gameObject().getComponent<Rigidbody>();
    // The target starts from the body's current position, so 10 m/s gives 0.2 m a step. The 0.02
    // has to match the fixture's kDt, and the object must carry a Rigidbody because the pointer is
    // used unchecked.
    rb->movePosition(rb->position() + Vec3(speed * 0.02f, 0.0f, 0.0f));
  }
};
}  // namespace

TEST_F(PhysicsTest, KinematicBodyEntersAStaticTriggerOncePerEntry) {
  // The gate reaches from x = -0.5 to 0.5 and the bot is 1 m wide, so they overlap while the bot's
  // centre is within 1 m of x = 0.
  GameObject* gate = box("Gate", {0, 1, 0}, {1.0f, 4.0f, 10.0f}, false);
  gate->getComponent<BoxCollider>()->setTrigger(true);
  auto* gateProbe = gate->addComponent<ContactProbe>();
  GameObject* bot = box("Bot", {-5, 1, 0}, Vec3(1.0f), true, true);
  bot->setTag("Bot");
  bot->getComponent<Rigidbody>()->setUseGravity(false);
  auto* botProbe = bot->addComponent<ContactProbe>();
  auto* mover = bot->addComponent<Mover>();
  scene.activate();

  mover->speed = 10.0f;
  // At 0.2 m a step the bot overlaps the gate for about ten steps in a row. The count of 1 shows
  // that the event marks the entry and is not repeated while they stay in touch.
  steps(100);  // through to x = 15
  EXPECT_EQ(gateProbe->triggers, 1);
  EXPECT_EQ(botProbe->triggers, 1);
  EXPECT_EQ(gateProbe->lastTriggerTag, "Bot");
  EXPECT_EQ(gateProbe->collisions, 0) << "a trigger never collides";

  mover->speed = -10.0f;
  steps(100);  // back through the gate
  EXPECT_EQ(gateProbe->triggers, 2) << "separating and touching again fires again";
  EXPECT_EQ(botProbe->triggers, 2);

  // Disabled components hear nothing; an active sibling still does.
  gateProbe->setEnabled(false);
  // The second probe joins while the scene is running and the bot is outside at about x = -5, so
  // the third pass is the first entry it can hear.
  auto* second = gate->addComponent<ContactProbe>();
  mover->speed = 10.0f;
  steps(100);
  EXPECT_EQ(gateProbe->triggers, 2);
  EXPECT_EQ(second->triggers, 1);
}

TEST_F(PhysicsTest, DynamicCarHittingKinematicBotGivesBothSidesOneCollision) {
  GameObject* car = box("Car", {-4, 1, 0}, {2.0f, 1.0f, 2.0f}, true);
  car->setTag("Player");
  auto* carRb = car->getComponent<Rigidbody>();
  // There is no road in this test, so without this the car would drop on its way to the bot.
  carRb->setUseGravity(false);
  carRb->setMass(1000.0f);
  auto* carProbe = car->addComponent<ContactProbe>();
  GameObject* bot = box("Bot", {0, 1, 0}, {2.0f, 1.0f, 2.0f}, true, true);
  bot->setTag("Bot");
  auto* botProbe = bot->addComponent<ContactProbe>();
  scene.activate();
  carRb->setVelocity({10.0f, 0.0f, 0.0f});
  // The facing sides are 2 m apart, so the car arrives after about 10 of the 30 steps. The
  // remaining steps must not add to the counts.
  steps(30);

  EXPECT_EQ(carProbe->collisions, 1);
  EXPECT_EQ(botProbe->collisions, 1);
  EXPECT_EQ(carProbe->lastCollisionTag, "Bot");
  EXPECT_EQ(botProbe->lastCollisionTag, "Player");
  EXPECT_EQ(botProbe->lastTransform, &car->transform());
  // Each side gets the other's velocity minus its own: 10 - 0 for the bot and 0 - 10 for the car.
  // These are the speeds from before the impact, although the car has nearly stopped by the end.
  EXPECT_NEAR(botProbe->lastRelativeVelocity.x, 10.0f, 0.5f)
      << "the car's velocity seen from the bot";
  EXPECT_NEAR(carProbe->lastRelativeVelocity.x, -10.0f, 0.5f);
  EXPECT_GT(botProbe->lastContactCount, 0u);
  EXPECT_GT(botProbe->lastNormal.x, 0.9f) << "normal points toward the receiver";
  EXPECT_LT(carProbe->lastNormal.x, -0.9f);
  EXPECT_NEAR(bot->transform().position().x, 0.0f, 1e-5f) << "kinematic bot is not pushed";
  EXPECT_LT(carRb->velocity().x, 1.0f) << "the car is stopped by the bot";
}

TEST_F(PhysicsTest, KinematicBotDrivenIntoParkedCarPushesIt) {
  road();
  GameObject* car = box("Car", {3, 0.5f, 0}, Vec3(1.0f), true);
  car->setTag("Player");
  auto* carProbe = car->addComponent<ContactProbe>();
  // At a height of 0.6 the bot's underside is 0.1 m above the road, so it does not touch it. The
  // car at 0.5 does, which explains its one extra collision.
  GameObject* bot = box("Bot", {0, 0.6f, 0}, Vec3(1.0f), true, true);
  bot->setTag("Bot");
  auto* botProbe = bot->addComponent<ContactProbe>();
  bot->addComponent<Mover>()->speed = 5.0f;
  scene.activate();
  // The bot covers 0.1 m a step and closes the 2 m gap after about 20 steps. It ends near x = 5,
  // so the car, which began at 3, must have been pushed beyond 4.
  steps(50);
  // The shoved car slides ahead and may be caught again: each new touch counts on both sides.
  EXPECT_GE(botProbe->collisions, 1);
  EXPECT_EQ(carProbe->collisions, botProbe->collisions + 1) << "the car also touched the road once";
  EXPECT_EQ(carProbe->lastCollisionTag, "Bot");
  EXPECT_GT(car->transform().position().x, 4.0f) << "the moving kinematic body shoves the car";
}

TEST_F(PhysicsTest, EventsReachTheBodyObjectAndDropForDestroyedObjects) {
  GameObject* gate = box("Gate", {0, 0, 0}, Vec3(2.0f), false);
  gate->getComponent<BoxCollider>()->setTrigger(true);
  auto* gateProbe = gate->addComponent<ContactProbe>();
  // The body sits on Car and the collider on its child Hull, so the test can tell which of the two
  // objects receives an event.
  GameObject* car = object("Car", {-5, 0, 0});
  car->addComponent<Rigidbody>()->setUseGravity(false);
  auto* carProbe = car->addComponent<ContactProbe>();
  GameObject* hull = object("Hull", {-5, 0, 0}, &car->transform());
  hull->setTag("Player");
  hull->addComponent<BoxCollider>();
  auto* hullProbe = hull->addComponent<ContactProbe>();
  scene.activate();
  car->getComponent<Rigidbody>()->setVelocity({10, 0, 0});
  // The car travels 8 m, from x = -5 to 3, which takes it right through the gate.
  steps(40);
  EXPECT_EQ(hullProbe->triggers, 1) << "the collider's own object";
  EXPECT_EQ(carProbe->triggers, 1) << "and the body's object";
  // Only Hull carries this tag, so the gate was given the collider's object and not the body's.
  EXPECT_EQ(gateProbe->lastTriggerTag, "Player");

  // A gate destroyed this frame gets nothing more.
  car->getComponent<Rigidbody>()->setVelocity({-10, 0, 0});
  // The gate is destroyed before the car passes back through its place. Its probe goes with it, so
  // only the hull's probe is read after this.
  GameObject::destroy(gate);
  steps(40);
  EXPECT_EQ(hullProbe->triggers, 1);
}

TEST_F(PhysicsTest, IgnoredLayerPairsNeitherTouchNorTellEachOther) {
  Physics::setLayerName(10, "Ghost");
  // Objects built by the fixture keep layer 0, the road among them. The query below asks with the
  // two layers swapped, since an ignored pair has no order.
  Physics::ignoreLayerCollision(0, 10);
  road();
  GameObject* ghost = box("Ghost", {0, 2, 0}, Vec3(1.0f), true);
  ghost->setLayer(10);
  auto* probe = ghost->addComponent<ContactProbe>();
  scene.activate();
  // In 0.8 s the box falls about 3.2 m, from y = 2 to below -1. With contact it would have stopped
  // at 0.5.
  steps(40);
  EXPECT_LT(ghost->transform().position().y, -1.0f);
  EXPECT_EQ(probe->collisions, 0);
  EXPECT_TRUE(Physics::getIgnoreLayerCollision(10, 0));
  EXPECT_EQ(Physics::layerToName(10), "Ghost");
  EXPECT_EQ(Physics::nameToLayer("Ghost"), 10);
  // The layer settings belong to Physics and not to the scene, so they are put back before the
  // test ends.
  Physics::ignoreLayerCollision(0, 10, false);
  Physics::setLayerName(10, "");
}

namespace {
// Writes every trigger enter it hears into a shared log, as "receiver<-other".
struct EnterLog : Component {
  // Borrowed, not owned. It must be set before the first step, because the hook uses it unchecked,
  // and the vector must outlive the events.
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider& other) override {
    log->push_back(gameObject().name() + "<-" + other.gameObject().name());
  }
};
}  // namespace

TEST_F(PhysicsTest, TwoWorldsBuiltAlikeInOneProcessSendEventsInTheSameOrder) {
  // The second build reuses the first one's freed registry slots (in reverse), so only an order
  // that does not depend on registry ids gives the same log twice.
  const auto race = [this](Scene& s) {
    std::vector<std::string> log;
    GameObject* gate = s.createObject("Gate");
    auto* trigger = gate->addComponent<BoxCollider>();
    trigger->setSize({10.0f, 4.0f, 10.0f});
    trigger->setTrigger(true);
    gate->addComponent<EnterLog>()->log = &log;
    for (const char* name : {"Car", "Bot1", "Bot2", "Bot3"}) {
      GameObject* car = s.createObject(name);
      // All four cars start inside the gate at the same point, so they enter in the same step and
      // position gives no hint of the order.
      car->transform().setPosition({0.0f, 0.0f, 0.0f});
      car->addComponent<BoxCollider>();
      car->addComponent<Rigidbody>()->setKinematic(true);
      car->addComponent<EnterLog>()->log = &log;
    }
    s.activate();
    for (int i = 0; i < 3; ++i) dgtest::stepFrame(frameClock, s, kDt);
    // The components point at the local log, so the scene is unloaded before the function returns
    // it.
    s.unload();
    Physics::reset();
    return log;
  };
  const std::vector<std::string> first = race(scene);
  // Four cars with two receivers each make 8 entries. The cars overlap one another too, but they
  // are not triggers and log nothing for that. The size is asserted first because two empty logs
  // would also compare equal.
  ASSERT_EQ(first.size(), 8u) << "each car and the gate hear one enter";
  Scene again{3, "again"};
  EXPECT_EQ(race(again), first);
}
