// Ray-cast wheels: standing, driving, braking, poses.
#include <cmath>

#include "PhysicsFixture.h"

using namespace dg;
using dgtest::PhysicsTest;

namespace {
// The pointers are borrowed from the fixture's scene and hold only until it is unloaded.
struct WheelCar {
  GameObject* root = nullptr;
  Rigidbody* rb = nullptr;
  WheelCollider* wheels[4] = {};
};
}  // namespace

class WheelTest : public PhysicsTest {
 protected:
  WheelCar car() {
    WheelCar c;
    c.root = object("Car", {0, 1.0f, 0});
    c.rb = c.root->addComponent<Rigidbody>();
    c.rb->setMass(1000.0f);
    auto* body = c.root->addComponent<BoxCollider>();
    body->setSize({1.8f, 0.5f, 4.0f});
    // The underside of the box is 0.3 - 0.25 = 0.05 m above the car's origin, which leaves the
    // wheels to carry the car.
    body->setCenter({0.0f, 0.3f, 0.0f});
    const Vec3 mounts[4] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
    for (int i = 0; i < 4; ++i) {
      // object() sets a world position, so the root's height of 1 m is added to each mount. Wheels
      // 0 and 1 are in front at z = 1.4, wheels 2 and 3 at the back.
      GameObject* w = object("Wheel", Vec3(0, 1.0f, 0) + mounts[i], &c.root->transform());
      c.wheels[i] = w->addComponent<WheelCollider>();
      c.wheels[i]->radius = 0.35f;
    }
    return c;
  }
};

TEST_F(WheelTest, CarStandsDrivesUnderMotorAndStopsUnderBrake) {
  road(200.0f, 20);
  WheelCar c = car();
  scene.activate();
  steps(100);
  for (WheelCollider* w : c.wheels) EXPECT_TRUE(w->isGrounded());
  EXPECT_LT(c.rb->speed(), 0.05f) << "stands still on its springs";
  const float restY = c.root->transform().position().y;
  // Lying on its box, the car would have its origin at about -0.05, so a height above 0.35 can
  // only come from the wheels.
  EXPECT_GT(restY, 0.35f) << "the body is held up by the wheels";

  // Only the back wheels are driven, for 3 s.
  for (int i = 2; i < 4; ++i) c.wheels[i]->setMotorTorque(600.0f);
  steps(150);
  const float driven = c.rb->velocity().z;
  EXPECT_GT(driven, 3.0f);
  EXPECT_GT(c.root->transform().position().z, 3.0f);
  EXPECT_NEAR(c.rb->velocity().x, 0.0f, 0.1f) << "straight wheels drive straight";
  EXPECT_GT(c.wheels[2]->rpm(), 0.0f);

  // The motor torque stays set until it is changed, so it is cleared before the brakes are put on.
  for (WheelCollider* w : c.wheels) {
    w->setMotorTorque(0.0f);
    w->setBrakeTorque(3000.0f);
  }
  steps(150);
  EXPECT_LT(c.rb->speed(), 0.1f);
  EXPECT_GT(c.root->transform().position().y, 0.3f);
  c.wheels[0]->setRpm(0.0f);
  // The new speed can be read back at once, without a step.
  EXPECT_FLOAT_EQ(c.wheels[0]->rpm(), 0.0f);
}

TEST_F(WheelTest, SteeredWheelsTurnTheCarAndPoseTheModel) {
  road(200.0f, 20);
  WheelCar c = car();
  scene.activate();
  steps(50);
  for (int i = 2; i < 4; ++i) c.wheels[i]->setMotorTorque(600.0f);
  for (int i = 0; i < 2; ++i) c.wheels[i]->setSteerAngle(20.0f);
  steps(150);
  EXPECT_GT(c.root->transform().position().x, 0.5f) << "positive steer turns toward +x";
  Vec3 p;
  Quat q;
  c.wheels[0]->getWorldPose(p, q);
  // The wheel's own transform stays at the mount. The pose of the visible wheel is returned
  // separately and may differ from it by at most the suspension travel.
  const Vec3 mount = c.wheels[0]->transform().position();
  EXPECT_LE(glm::distance(p, mount), c.wheels[0]->suspensionDistance + 1e-4f);
  // Rolling turns the wheel about its right axis and leaves that axis where it is, so the angle
  // between the two axes shows the steering alone.
  EXPECT_NEAR(math::angle(q * math::kRight, c.root->transform().rotation() * math::kRight), 20.0f,
              1.0f);
}

TEST_F(WheelTest, WheelsInTheAirAreNotGrounded) {
  WheelCar c = car();
  // Moving the root takes the wheels along as its children. There is no road in this test, so
  // their rays find nothing.
  c.root->transform().setPosition({0, 50, 0});
  scene.activate();
  steps(5);
  for (WheelCollider* w : c.wheels) {
    EXPECT_FALSE(w->isGrounded());
    // With no ground to press on it, the suspension hangs at its full length.
    EXPECT_FLOAT_EQ(w->suspensionLength(), w->suspensionDistance);
  }
}
