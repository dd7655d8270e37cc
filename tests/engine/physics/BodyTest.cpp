// Rigid bodies: falling and resting, forces by mode, kinematic switching, teleports and render
// interpolation.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "CheckFailure.h"
#include "PhysicsFixture.h"
#include "engine/core/Assert.h"

using namespace dg;
using dgtest::PhysicsTest;

// The box is 1 m high, so at rest its centre stands 0.5 m above the road at y = 0. It falls 2.5 m,
// which takes about 0.7 s, and 150 steps of 0.02 s give it 3 s, so more than 2 s are left for
// settling.
TEST_F(PhysicsTest, BoxDroppedOnRoadMeshComesToRest) {
  road();
  GameObject* crate = box("Crate", {0.0f, 3.0f, 0.0f}, Vec3(1.0f), true);
  scene.activate();
  steps(150);
  auto* rb = crate->getComponent<Rigidbody>();
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  EXPECT_LT(rb->speed(), 0.05f);
  // The road has a mesh collider but no Rigidbody, so it is not counted as a body.
  EXPECT_EQ(Physics::bodyCount(), 1);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsTheirUnitsSay) {
  struct Row {
    ForceMode mode;
    float mass;
    float amount;
    float expectedDv;  // after one step
    const char* what;
  };
  // With a step of 0.02 s the first three rows come to 0.1 m/s: 5 * 0.02 twice, then 5000 / 1000 *
  // 0.02. The impulse row is 2 / 4 = 0.5 m/s with no time in it, and the last row is the amount
  // itself, 3 m/s.
  const Row rows[] = {
      {ForceMode::Acceleration, 1.0f, 5.0f, 5.0f * kDt, "acceleration ignores a light mass"},
      {ForceMode::Acceleration, 1000.0f, 5.0f, 5.0f * kDt, "acceleration ignores a heavy mass"},
      {ForceMode::Force, 1000.0f, 5000.0f, 5.0f * kDt, "force is divided by the mass"},
      {ForceMode::Impulse, 4.0f, 2.0f, 0.5f, "impulse is divided by the mass, not by time"},
      {ForceMode::VelocityChange, 1000.0f, 3.0f, 3.0f, "velocity change is taken as it is"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    GameObject* g = box("Body", {0, 10, 0}, Vec3(1.0f), true);
    auto* rb = g->getComponent<Rigidbody>();
    // With gravity off, the added force is the only thing that changes the velocity.
    rb->setUseGravity(false);
    rb->setMass(r.mass);
    // The first row activates the scene. Later rows add their box to a scene that is already
    // running, so both ways of bringing in a body are covered.
    if (!scene.activated()) scene.activate();
    steps(1);
    // Two calls between steps accumulate.
    rb->addForce({0, 0, r.amount * 0.5f}, r.mode);
    // Each call carries half the amount. If the second replaced the first, the change would come
    // out at half of expectedDv.
    rb->addForce({0, 0, r.amount * 0.5f}, r.mode);
    EXPECT_FLOAT_EQ(rb->velocity().z, 0.0f) << "forces wait for the step";
    steps(1);
    EXPECT_NEAR(rb->velocity().z, r.expectedDv, 1e-4f);
    // A force kept for another step would add its change again, for example 0.1 m/s growing to 0.2
    // in the first row.
    steps(1);
    EXPECT_NEAR(rb->velocity().z, r.expectedDv, 1e-4f) << "forces are cleared by the step";
    // The next row builds its box at the same spot, so this one is destroyed and a step is run
    // first. Two boxes in one place could push each other and spoil the measured velocity.
    GameObject::destroy(g);
    steps(1);
  }
}

TEST_F(PhysicsTest, KinematicDynamicKinematicKeepsThePose) {
  // The last argument makes the body kinematic. Gravity stays on, so holding the height over the
  // first steps shows that a kinematic body ignores it.
  GameObject* g = box("Bot", {3.0f, 2.0f, -1.0f}, Vec3(1.0f), true, true);
  g->transform().setRotation(math::euler(10.0f, 40.0f, 0.0f));
  auto* rb = g->getComponent<Rigidbody>();
  scene.activate();
  steps(3);
  const Vec3 p = g->transform().position();
  const Quat q = g->transform().rotation();
  EXPECT_NEAR(glm::distance(g->transform().position(), Vec3(3.0f, 2.0f, -1.0f)), 0.0f, 1e-5f)
      << "kinematic: no fall";

  // No step runs between the two switches, so the body has no time to fall. What is tested is that
  // switching alone leaves position and rotation as they were.
  rb->setKinematic(false);
  rb->setKinematic(true);
  steps(2);
  EXPECT_NEAR(glm::distance(g->transform().position(), p), 0.0f, 1e-5f);
  EXPECT_NEAR(math::angle(g->transform().rotation(), q), 0.0f, 1e-3f);

  // A velocity set while kinematic is what the body flies with once it turns dynamic.
  rb->setUseGravity(false);
  rb->setVelocity({5.0f, 0.0f, 0.0f});
  rb->setKinematic(false);
  // The switch to dynamic must not move the body. The first movement comes with the step below: 5
  // m/s * 0.02 s = 0.1 m.
  EXPECT_NEAR(glm::distance(g->transform().position(), p), 0.0f, 1e-5f);
  steps(1);
  EXPECT_NEAR(g->transform().position().x, p.x + 5.0f * kDt, 1e-3f);
  const Vec3 p2 = g->transform().position();
  // The body is moving at 5 m/s when it turns kinematic. If that velocity still carried it, the
  // two steps would shift it by 0.2 m.
  rb->setKinematic(true);
  steps(2);
  EXPECT_NEAR(glm::distance(g->transform().position(), p2), 0.0f, 1e-5f);
}

TEST_F(PhysicsTest, TransformWriteTeleportsTheBodyAndKeepsItsVelocity) {
  GameObject* g = box("Car", {0, 5, 0}, Vec3(1.0f), true);
  auto* rb = g->getComponent<Rigidbody>();
  rb->setUseGravity(false);
  scene.activate();
  rb->setVelocity({0, 0, 2});
  steps(1);
  // The first step has already taken the car to z = 0.04. The write puts z back to 0, so the next
  // step ends at 0.04 again and not at 0.08, while x shows that the jump reached the body.
  g->transform().setPosition({100.0f, 5.0f, 0.0f});
  steps(1);
  EXPECT_NEAR(g->transform().position().x, 100.0f, 1e-4f);
  EXPECT_NEAR(g->transform().position().z, 2.0f * kDt, 1e-4f) << "the written z of 0 plus one step";
  EXPECT_NEAR(rb->velocity().z, 2.0f, 1e-4f);
  // A rotation written straight to the transform sticks too (the car steers this way).
  g->transform().setRotation(math::euler(0.0f, 90.0f, 0.0f));
  steps(1);
  EXPECT_NEAR(g->transform().eulerAngles().y, 90.0f, 0.01f);
}

TEST_F(PhysicsTest, KinematicMoveIsAppliedAtTheNextStep) {
  GameObject* g = box("Bot", {0, 0, 0}, Vec3(1.0f), true, true);
  auto* rb = g->getComponent<Rigidbody>();
  scene.activate();
  steps(1);
  rb->movePosition({0.0f, 0.0f, 1.0f});
  rb->moveRotation(math::euler(0.0f, 30.0f, 0.0f));
  // The request waits for the step, so the transform still shows the old pose here.
  EXPECT_FLOAT_EQ(g->transform().position().z, 0.0f);
  steps(1);
  EXPECT_NEAR(g->transform().position().z, 1.0f, 1e-5f);
  EXPECT_NEAR(g->transform().eulerAngles().y, 30.0f, 0.01f);
  // Moving 1 m within one step of 0.02 s amounts to 50 m/s.
  EXPECT_NEAR(rb->velocity().z, 1.0f / kDt, 0.01f) << "the move shows as velocity to contacts";
}

TEST_F(PhysicsTest, RenderInterpolationShowsTheInBetweenPoseWithoutTeleporting) {
  GameObject* g = box("Car", {0, 5, 0}, Vec3(1.0f), true);
  auto* rb = g->getComponent<Rigidbody>();
  rb->setUseGravity(false);
  rb->setInterpolate(true);
  scene.activate();
  rb->setVelocity({10, 0, 0});
  steps(2);
  const float x = g->transform().position().x;
  // Each step covers 0.2 m, so x is 0.4 after two steps. A factor of 0.5 shows the pose halfway
  // between the last two steps, at 0.3.
  Physics::beginRenderInterpolation(0.5f);
  EXPECT_NEAR(g->transform().position().x, x - 0.5f * 10.0f * kDt, 1e-4f);
  // Ending puts the simulated pose back into the transform, so it has to come before the next
  // step.
  Physics::endRenderInterpolation();
  EXPECT_NEAR(g->transform().position().x, x, 1e-5f);
  // The body goes on from 0.4 to 0.6. Had the shown pose been taken for a write, it would have
  // started from 0.3 and reached only 0.5.
  steps(1);
  EXPECT_NEAR(g->transform().position().x, x + 10.0f * kDt, 1e-4f) << "not taken for a teleport";

  // A write during rendering wins and teleports.
  Physics::beginRenderInterpolation(0.5f);
  g->transform().setPosition({-20.0f, 5.0f, 0.0f});
  // The transform no longer holds the shown pose, so ending must keep the written value. The step
  // then moves the body 0.2 m on from it, to -19.8.
  Physics::endRenderInterpolation();
  steps(1);
  EXPECT_NEAR(g->transform().position().x, -20.0f + 10.0f * kDt, 1e-4f);
}

TEST_F(PhysicsTest, InactiveBodiesLeaveTheWorldAndComeBack) {
  road();
  GameObject* g = box("Crate", {0, 3, 0}, Vec3(1.0f), true);
  scene.activate();
  steps(1);
  EXPECT_EQ(Physics::bodyCount(), 1);
  g->setActive(false);
  // The body is gone as soon as the object is deactivated, with no step in between.
  EXPECT_EQ(Physics::bodyCount(), 0);
  const float y = g->transform().position().y;
  // Ten steps are 0.2 s, enough for a visible fall if the body were still simulated.
  steps(10);
  EXPECT_FLOAT_EQ(g->transform().position().y, y);
  g->setActive(true);
  // The 2 s are ample for the remaining fall of about 2.5 m, which shows that both the body and
  // its collider came back.
  steps(100);
  EXPECT_NEAR(g->transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, ColliderAddedCopiedAndDestroyedWhileRunning) {
  road();
  GameObject* car = object("Car", {0, 3, 0});
  auto* rb = car->addComponent<Rigidbody>();
  GameObject* model = object("Model", {0, 3, 0}, &car->transform());
  auto* original = model->addComponent<BoxCollider>();
  // With a height of 1 and a centre 0.5 up, the underside of the box lies at the object's own
  // origin.
  original->setSize({2.0f, 1.0f, 4.0f});
  original->setCenter({0.0f, 0.5f, 0.0f});
  scene.activate();
  steps(1);
  EXPECT_EQ(original->attachedRigidbody(), rb) << "a child's collider belongs to the body above";

  // Move the collision box onto the car object itself, the way the car set-up does.
  auto* copy = static_cast<BoxCollider*>(original->copyTo(*car));
  EXPECT_EQ(copy->size(), Vec3(2.0f, 1.0f, 4.0f));
  EXPECT_EQ(copy->center(), Vec3(0.0f, 0.5f, 0.0f));
  // Only the component is destroyed; the Model object stays. The copy is made first because copyTo
  // reads the original, and this way the body is not left without a box.
  GameObject::destroy(original);
  // The underside of the copied box is at 0.5 - 0.5 = 0 relative to the car, so the car's origin
  // comes to rest at y = 0.
  steps(120);
  EXPECT_NEAR(car->transform().position().y, 0.0f, 0.05f)
      << "rests on the copied box (centre 0.5 up)";
  EXPECT_EQ(copy->attachedRigidbody(), rb);

  GameObject::destroy(copy);
  // A free fall of 0.6 s covers about 1.8 m, well past the limit of -1. The body was at rest, so
  // losing its last collider must also set it moving again.
  steps(30);
  EXPECT_LT(car->transform().position().y, -1.0f) << "no collider left: falls through";
}

TEST_F(PhysicsTest, BadValuesFailTheirChecksWithoutHarm) {
  GameObject* g = box("Crate", {0, 3, 0}, Vec3(1.0f), true);
  auto* rb = g->getComponent<Rigidbody>();
  scene.activate();
  // Each row names a word that the failed check's text must contain. The inputs are out of range,
  // not finite, or, for moveRotation, a zero quaternion, which is finite but describes no
  // rotation.
  const struct {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"mass", [&] { rb->setMass(0.0f); }},
      {"mass", [&] { rb->setMass(-3.0f); }},
      {"mass", [&] { rb->setMass(NAN); }},
      {"velocity",
       [&] {
         rb->setVelocity({NAN, 0, 0});
       }},
      {"force",
       [&] {
         rb->addForce({INFINITY, 0, 0});
       }},
      {"force",
       [&] {
         rb->addForceAtPosition({0, 1, 0}, {NAN, 0, 0});
       }},
      {"torque",
       [&] {
         rb->addTorque({0, NAN, 0});
       }},
      {"movePosition",
       [&] {
         rb->movePosition({0, INFINITY, 0});
       }},
      {"moveRotation", [&] { rb->moveRotation(Quat(0, 0, 0, 0)); }},
      {"drag", [&] { rb->setDrag(NAN); }},
      {"gravity",
       [] {
         Physics::setGravity({0, NAN, 0});
       }},
      {"physics step", [] { Physics::step(0.0f); }},
      {"physics step", [] { Physics::step(NAN); }},
  };
  for (const auto& c : cases) EXPECT_THAT(dgtest::failedCheck(c.call), testing::HasSubstr(c.what));
  // The mass is still the one the body had before the three bad calls.
  EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
  // Neither of the two bad step calls was counted, and activating the scene runs no step by
  // itself.
  EXPECT_EQ(Physics::stepCount(), 0u);
  // A bad value that had been stored would show only once it is integrated, so one good step is
  // run. Gravity changes y alone, and x must still be exactly 0.
  steps(1);
  EXPECT_TRUE(std::isfinite(g->transform().position().x));
  EXPECT_FLOAT_EQ(g->transform().position().x, 0.0f);
}

TEST_F(PhysicsTest, ValidationTierCatchesNonFiniteTransformWrites) {
  // These transform checks exist only when kValidate is set, so other builds skip the test.
  if (!kValidate) GTEST_SKIP() << "built without DG_VALIDATE";
  GameObject* g = object("Marker", {1, 2, 3});
  const struct {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"position",
       [&] {
         g->transform().setPosition({NAN, 0, 0});
       }},
      {"position",
       [&] {
         g->transform().setLocalPosition({0, INFINITY, 0});
       }},
      {"rotation", [&] { g->transform().setRotation(Quat(NAN, 0, 0, 0)); }},
      {"scale",
       [&] {
         g->transform().setLocalScale({1, NAN, 1});
       }},
  };
  for (const auto& c : cases) EXPECT_THAT(dgtest::failedCheck(c.call), testing::HasSubstr(c.what));
  // The comparison is exact because a rejected write must leave the old value untouched, including
  // the components that were finite. The object has no body, so no step is needed.
  EXPECT_EQ(g->transform().position(), Vec3(1, 2, 3));
}

TEST_F(PhysicsTest, RelativeForcesTurnWithTheBodyAndPointsOffTheAxisMoveFaster) {
  GameObject* g = box("Car", {0, 5, 0}, Vec3(1.0f), true);
  g->transform().setRotation(math::euler(0, 90, 0));  // facing +x
  auto* rb = g->getComponent<Rigidbody>();
  rb->setUseGravity(false);
  scene.activate();
  rb->addRelativeForce({0, 0, 3}, ForceMode::VelocityChange);
  steps(1);
  EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-3f) << "local forward is world +x";
  EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-3f);
  // This removes the 3 m/s from the push, so that pointVelocity returns only the part that comes
  // from the spin.
  rb->setVelocity(Vec3(0.0f));
  rb->setAngularVelocity({0, 1, 0});  // 1 rad/s about y
  // The offset is along world z, not along the car's facing, which is +x. The cross product of (0,
  // 1, 0) and (0, 0, 2) is (2, 0, 0), hence 2 m/s along x.
  const Vec3 front = rb->position() + Vec3(0, 0, 2);
  const Vec3 v = rb->pointVelocity(front);
  EXPECT_NEAR(v.x, 2.0f, 1e-4f) << "omega x r: 2 m off the axis at 1 rad/s";
  // At the body's own position the offset is zero, so only the linear velocity is left, and that
  // was set to zero.
  EXPECT_NEAR(glm::length(rb->pointVelocity(rb->position())), 0.0f, 1e-5f);
}
