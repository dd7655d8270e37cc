// The player's car: stored levels, steering, throttle, brakes, drift start, the ground probe and
// the respawn flight, driven in a headless world.
#include <cmath>
#include <vector>

#include "Assets/Market.h"
#include "Assets/StoreKeys.h"
#include "PlayerFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace dgtest {
namespace {

using dg::Vec3;

TEST(RaceCarControllerFormulas, LevelsGiveTopSpeedPushAndRespawnTime) {
  struct Row {
    int level;
    float maxSpeed, gasPower, respawn;
  } rows[] = {
      {1, 55.0f, 11.0f, 2.4f},                               // a new car
      {10, 100.0f, 20.0f, 1.5f}, {20, 150.0f, 30.0f, 0.5f},  // full scale
      {21, 155.0f, 31.0f, 0.5f},  // past the scale the flight keeps the full scale's time
      {25, 175.0f, 35.0f, 0.5f}, {40, 250.0f, 50.0f, 0.5f},
  };
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(RaceCarController::maxSpeedFor(r.level), r.maxSpeed) << r.level;
    EXPECT_FLOAT_EQ(RaceCarController::gasPowerFor(r.level), r.gasPower) << r.level;
    EXPECT_NEAR(RaceCarController::respawnSecondsFor(r.level), r.respawn, 1e-6) << r.level;
  }
}

TEST(RaceCarControllerFormulas, WheelAngleGivesSteeringAngle) {
  struct Row {
    float anglePass, steer;
  } rows[] = {
      {180.0f, 30.0f},
      {-180.0f, -30.0f},
      {90.0f, 15.0f},
      {-90.0f, -15.0f},
      {0.0f, 0.0f},
      {400.0f, 30.0f},  // never past the maximum
      {-1e-4f, -30.0f * 1e-4f / 180.0f},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(RaceCarController::steerAngleFor(r.anglePass, 30.0f), r.steer, 1e-5) << r.anglePass;
}

TEST(RaceCarControllerFormulas, HeadingAngleOfAStandstillIsZero) {
  EXPECT_FLOAT_EQ(RaceCarController::headingAngle(Vec3(0.0f), {0, 0, 1}), 0.0f);
  EXPECT_FLOAT_EQ(RaceCarController::headingAngle({0, 0, 1e-6f}, {0, 0, 1}), 0.0f);
  EXPECT_NEAR(RaceCarController::headingAngle({0, 0, -5}, {0, 0, 1}), 180.0f, 1e-3);
  EXPECT_NEAR(RaceCarController::headingAngle({3, 0, 3}, {0, 0, 1}), 45.0f, 1e-3);
}

using PlayerCar = PlayerWorld;

TEST_F(PlayerCar, StoredLevelsOfTheSelectedCarAreReadWhenCreated) {
  struct Row {
    std::vector<std::pair<dg::IntKey, int>> keys;
    float maxSpeed, gasPower;
    int jack;
  } rows[] = {
      {{}, 55.0f, 11.0f, 1},  // nothing stored
      {{{StoreKeys::SelectedCar, 2}, {StoreKeys::upgradeLevel(2, 0), 20}},
       150.0f,
       11.0f,
       1},  // car 2's power
      {{{StoreKeys::upgradeLevel(0, 1), 20}, {StoreKeys::upgradeLevel(0, 2), 10}},
       55.0f,
       30.0f,
       10},  // car 0 by default
      {{{StoreKeys::SelectedCar, 1}, {StoreKeys::upgradeLevel(2, 0), 20}},
       55.0f,
       11.0f,
       1},  // another car's level
      // Levels from outside the game are raced at the nearest level a player can buy (37).
      {{{StoreKeys::upgradeLevel(0, 0), 2147483647},
        {StoreKeys::upgradeLevel(0, 1), 2147483647},
        {StoreKeys::upgradeLevel(0, 2), 2147483647}},
       235.0f,
       47.0f,
       37},
      {{{StoreKeys::upgradeLevel(0, 0), 38},
        {StoreKeys::upgradeLevel(0, 1), 0},
        {StoreKeys::upgradeLevel(0, 2), -2147483647 - 1}},
       235.0f,
       11.0f,
       1},
      {{{StoreKeys::upgradeLevel(0, 0), 37}}, 235.0f, 11.0f, 1},  // the top buyable level itself
  };
  EXPECT_EQ(Market::HighestBuyableLevel(), 37);
  EXPECT_LT(Market::CalculatePrice(36), 2147483647);
  EXPECT_EQ(Market::CalculatePrice(37), 2147483647);
  for (const Row& r : rows) {
    freshWorld();
    for (auto& [key, value] : r.keys) dg::Prefs::set(key, value);
    addRoad();
    addCar(false, false);  // disabled: Awake still reads the levels
    activate();
    EXPECT_FLOAT_EQ(record->maxSpeed, r.maxSpeed);
    EXPECT_FLOAT_EQ(driver().gasPower, r.gasPower);
    EXPECT_EQ(driver().jackLevel, r.jack);
    EXPECT_EQ(RaceCarController::instance.get(), &driver());
  }
}

TEST_F(PlayerCar, SetUpUsesTheSelectedModelAndTakesItsCollisionBox) {
  dg::Prefs::set(StoreKeys::SelectedCar, 2);
  addRoad();
  addCar(false, false);
  activate();
  auto* setup = refs.playerCar->getComponent<PlayerManager>();
  ASSERT_TRUE(setup->mainCar);
  EXPECT_TRUE(setup->mainCar->gameObject().activeSelf());
  for (size_t i = 0; i < setup->cars.size(); ++i)
    EXPECT_EQ(setup->cars[i]->gameObject().activeSelf(), i == 2) << i;
  scene().flushDestroyed();
  EXPECT_NE(refs.playerCar->getComponent<dg::BoxCollider>(), nullptr);
  EXPECT_EQ(setup->mainCar->gameObject().getComponent<dg::BoxCollider>(), nullptr);
  EXPECT_EQ(refs.playerCar->tag(), "Player");
  EXPECT_TRUE(record->rearLeftTransform);
  EXPECT_TRUE(record->CarRB);
  EXPECT_TRUE(driver().CarRenderer);  // handed over by the model's CarInfo
}

TEST_F(PlayerCar, StoredCarWithoutAModelFallsBackToTheFirst) {
  dg::Prefs::set(StoreKeys::SelectedCar, 9);
  addRoad();
  addCar(false, false);
  activate();
  auto* setup = refs.playerCar->getComponent<PlayerManager>();
  ASSERT_TRUE(setup->mainCar);
  EXPECT_EQ(setup->mainCar.get(), setup->cars[0].get());
}

TEST_F(PlayerCar, GiveGasKicksOnlyFromAStandstill) {
  struct Row {
    float speed, after;
  } rows[] = {{0.0f, 3.0f}, {0.5f, 3.0f}, {1.0f, 1.0f}, {10.0f, 10.0f}};
  addRoad();
  addCar();
  activate();
  for (const Row& r : rows) {
    rb->setVelocity(refs.playerCar->transform().forward() * r.speed);
    driver().CutGas();
    driver().GiveGas();
    EXPECT_EQ(driver().gas, 1);
    EXPECT_NEAR(glm::length(rb->velocity()), r.after, 1e-4) << r.speed;
    EXPECT_NEAR(glm::dot(rb->velocity(), refs.playerCar->transform().forward()), r.after, 1e-4)
        << r.speed;
  }
}

TEST_F(PlayerCar, GasAcceleratesUpToTheTopSpeedAndSteeringStillTurnsAbove) {
  addRoad();
  addCar();
  activate();
  run(0.2);  // settle and let the probe find the road
  ASSERT_TRUE(driver().isGrounded);
  driver().GiveGas();
  run(3.0);
  // 3 s at 11 m/s^2 from the 3 m/s kick, less a little drag.
  EXPECT_GT(record->speed, 28.0f);
  EXPECT_LT(record->speed, 37.0f);

  // Above the top speed the motor stops, the steering still bends the velocity.
  record->maxSpeed = 10.0f;
  const float before = record->speed;
  SteeringWheelController::anglePass = 180.0f;
  run(0.5);
  EXPECT_LT(record->speed, before);
  EXPECT_LT(rb->velocity().x, -1.0f);  // turned left
}

TEST_F(PlayerCar, AirborneCarGetsNoPushAndNoSteering) {
  addRoad();
  addCar();
  activate();
  rb->setUseGravity(false);
  refs.playerCar->transform().setPosition({0, 20, 0});
  rb->setVelocity({0, 0, 10});
  driver().gas = 1;
  SteeringWheelController::anglePass = 180.0f;
  run(0.5);
  EXPECT_FALSE(driver().isGrounded);
  EXPECT_NEAR(rb->velocity().z, 10.0f, 0.5f);
  EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-3);
}

TEST_F(PlayerCar, BrakingDampsAndLaysMarksDustOnlyAboveWalkingPace) {
  struct Row {
    float speed;
    bool dust;
    int points;  // five old points: cleared and one laid, or kept and one more
  } rows[] = {{10.0f, true, 1}, {2.0f, false, 6}};
  for (const Row& r : rows) {
    freshWorld();
    addRoad();
    addCar();
    activate();
    for (int i = 0; i < 5; ++i) record->tyreTrail->addPosition({0, 0, static_cast<float>(i)});
    rb->setVelocity({0, 0, r.speed});
    driver().StartBrake();
    dg::Time::deltaTime = kFrame;
    driver().UpdateVisuals();
    EXPECT_NEAR(rb->velocity().z, r.speed, 1e-4) << "the frame lays marks; the step brakes";
    driver().brakeStep();
    // The 60 Hz frame's bite, taken on a 50 Hz step at the bite that brakes as hard a second.
    const float k =
        dg::math::frameEase(record->brakeForce * kFrame * 0.01f, dg::Time::fixedDeltaTime);
    EXPECT_NEAR(rb->velocity().z, r.speed * (1.0f - k), 1e-4) << r.speed;
    EXPECT_EQ(record->isDustOn, r.dust) << r.speed;
    EXPECT_EQ(record->dusts[0]->isPlaying(), r.dust) << r.speed;
    EXPECT_EQ(record->tyreTrail->positionCount(), r.points) << r.speed;
    // The mark lies 0.1 above the road under the trail's object.
    EXPECT_NEAR(record->tyreTrail->getPosition(r.points - 1).y, 0.1f, 0.01f) << r.speed;
    EXPECT_NEAR(driver().CarRenderer->material(0)->getFloat("_Emission"), 15.0f, 1e-6);
    driver().EndBrake();
    driver().UpdateVisuals();
    EXPECT_FALSE(record->isDustOn);
    EXPECT_NEAR(driver().CarRenderer->material(0)->getFloat("_Emission"), 1.0f, 1e-6);
  }
}

TEST_F(PlayerCar, DriftStartsOnlyFastOnTheGroundAndFarEnoughOffTheHeading) {
  struct Row {
    float speed, bodyYaw;
    bool grounded, drifting;
  } rows[] = {
      {25.0f, 30.0f, true, true},   {25.0f, 18.05f, true, true},  // just past the minimum angle
      {25.0f, 17.0f, true, false},  {20.0f, 40.0f, true, false},  // a speed of 20 is not enough
      {25.0f, 40.0f, false, false},                               // airborne
      {25.0f, -40.0f, true, true},                                // either side
  };
  addRoad();
  addCar();
  activate();
  for (const Row& r : rows) {
    record->isDrifting = false;
    rb->setVelocity({0, 0, r.speed});
    record->speed = r.speed;
    driver().isGrounded = r.grounded;
    driver().MainCar->setLocalEulerAngles({0, r.bodyYaw, 0});
    driver().DriftControl();
    EXPECT_EQ(record->isDrifting, r.drifting) << r.speed << " " << r.bodyYaw << " " << r.grounded;
  }
}

TEST_F(PlayerCar, GroundProbeFollowsTheCarsTiltAndSeesOnlyTheRoad) {
  addRoad(0.0f, 20.0f);
  addRoad(-200.0f, 0.0f, 0);  // grass, not road
  addCar(false, false);
  activate();
  auto* probe = refs.playerCar->getComponent<PlayerManager>();
  // Tilt about the forward axis so that the car's down axis leans toward +x (toward the road).
  const float tilt = (dg::math::euler(0, 0, 45.0f) * -dg::math::kUp).x > 0.0f ? 45.0f : -45.0f;
  struct Row {
    Vec3 position;
    float roll;
    bool grounded;
  } rows[] = {
      {{5, 0, 0}, 0.0f, true},      {{5, 0.5f, 0}, 0.0f, true},
      {{5, 2.0f, 0}, 0.0f, false},   // higher than the probe reaches
      {{-3, 0, 0}, 0.0f, false},     // on the grass
      {{-0.8f, 0, 0}, 0.0f, false},  // beside the road, upright
      {{-0.8f, 0, 0}, tilt, true},   // the same place, leaning toward the road
  };
  for (const Row& r : rows) {
    refs.playerCar->transform().setPositionAndRotation(r.position, dg::math::euler(0, 0, r.roll));
    probe->CheckUnder();
    EXPECT_EQ(driver().isGrounded, r.grounded)
        << r.position.x << "," << r.position.y << " roll " << r.roll;
  }
}

TEST_F(PlayerCar, RespawnFliesBackOntoTheRoadUnderTheStart) {
  addRoad();
  addCar();
  activate();
  frame();
  const Vec3 start = refs.playerCar->transform().position();
  const dg::Quat startRot = refs.playerCar->transform().rotation();
  refs.playerCar->transform().setPositionAndRotation({40, 0.0f, 60}, dg::math::euler(0, 90, 0));
  rb->setVelocity({0, 0, 20});
  frame();
  driver().RespawnCheckPoint();
  EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 1e-5);
  EXPECT_EQ(record->speed, 0.0f);
  run(1.2);
  EXPECT_GT(refs.playerCar->transform().position().y, 3.0f);  // the arc rises over the way
  run(1.3);
  const Vec3 p = refs.playerCar->transform().position();
  EXPECT_NEAR(p.x, start.x, 0.3f);
  EXPECT_NEAR(p.z, start.z, 0.3f);
  EXPECT_LT(p.y, 0.5f);
  // Facing the starting direction, turned by the ground's normal (1 degree on flat ground).
  EXPECT_NEAR(dg::math::angle(refs.playerCar->transform().rotation(), startRot), 1.0f, 0.2f);
}

TEST_F(PlayerCar, RespawnWithoutRoadDoesNothingAndAtHighJackStillFlies) {
  addRoad();
  addCar();
  activate();
  frame();
  driver().lastWayPoint = {500, 0, 0};  // beyond the road
  rb->setVelocity({0, 0, 12});
  driver().RespawnCheckPoint();
  EXPECT_NEAR(rb->velocity().z, 12.0f, 1e-4);

  driver().lastWayPoint = {0, 0, 50};
  driver().jackLevel = 25;
  const Vec3 here = refs.playerCar->transform().position();
  driver().RespawnCheckPoint();
  EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 1e-5);
  // Past level 20 the flight keeps the full scale's 0.5 s: the car is carried to the respawn
  // point rather than stopped where it stands.
  run(0.25);
  EXPECT_GT(refs.playerCar->transform().position().z, here.z + 5.0f) << "on its way";
  EXPECT_LT(refs.playerCar->transform().position().z, 45.0f);
  run(0.35);
  EXPECT_NEAR(refs.playerCar->transform().position().z, 50.0f, 0.5f);
}

TEST_F(PlayerCar, DisablingTheDriverZeroesTheRecordedSpeed) {
  addRoad();
  addCar();
  activate();
  rb->setVelocity({0, 0, 15});
  run(0.1);
  EXPECT_GT(record->speed, 10.0f);
  driver().setEnabled(false);
  EXPECT_EQ(record->speed, 0.0f);
}

}  // namespace
}  // namespace dgtest
