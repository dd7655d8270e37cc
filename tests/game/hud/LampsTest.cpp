// Lamps switched and dimmed by their distance to the player.
#include "Assets/LampManager.h"
#include "Assets/ProximityLamp.h"
#include "HudFixture.h"
#include "engine/render/Light.h"

namespace {

using hudtest::HudFixture;

TEST_F(HudFixture, LampManagerSwitchesByDistanceOnTheFirstFrame) {
  dg::GameObject* player = make("Car", {0, 0, 0});
  player->setTag("Player");
  dg::GameObject* atEdge = make("AtEdge", {15, 0, 0});
  dg::GameObject* beyond = make("Beyond", {0, 0, 15.001f});
  dg::GameObject* near = make("Near", {3, 4, 0});
  auto* manager = make("Lamps")->addComponent<LampManager_EnableDisable>();
  manager->lampObjects = {atEdge, nullptr, beyond, near};
  start();
  manager->farDistance = 1000.0f;  // taken once when created: no effect now
  step();
  // Switched off and the first pass made in the same frame: no lamp near the car blinks.
  EXPECT_TRUE(atEdge->activeSelf());
  EXPECT_FALSE(beyond->activeSelf());
  EXPECT_TRUE(near->activeSelf());

  player->transform().setPosition({0, 0, 20});
  stepSeconds(0.25);
  EXPECT_TRUE(near->activeSelf());  // the next pass is half a second after the first
  stepSeconds(0.3);
  EXPECT_FALSE(atEdge->activeSelf());
  EXPECT_TRUE(beyond->activeSelf());
  EXPECT_FALSE(near->activeSelf());
}

TEST_F(HudFixture, LampManagerWithoutAPlayerLeavesEveryLampOff) {
  dg::GameObject* lamp = make("Lamp", {1, 0, 0});
  make("Car", {0, 0, 0});  // not tagged
  auto* manager = make("Lamps")->addComponent<LampManager_EnableDisable>();
  manager->lampObjects = {lamp};
  start();
  stepSeconds(2.0);
  EXPECT_FALSE(lamp->activeSelf());
}

TEST(ProximityLampMath, TargetByDistance) {
  ProximityLamp lamp;
  struct Case {
    float near, far, d, target;
  } cases[] = {
      {5, 15, 5, 1000},  // at nearDistance: full
      {5, 15, 15, 0},    // at farDistance: off
      {5, 15, 10, 500},  // half way
      {5, 15, 7, 800},  {5, 15, 0, 1000},
      {5, 15, 40, 0},   {8, 8, 8, 1000},  // an empty middle band: full at the distance ...
      {8, 8, 8.01f, 0},                   // ... and off beyond it, never 0 / 0
      {10, 4, 7, 1000},                   // far nearer than near: near is checked first
      {10, 4, 12, 0},
  };
  for (const Case& c : cases) {
    lamp.nearDistance = c.near;
    lamp.farDistance = c.far;
    EXPECT_NEAR(lamp.targetFor(c.d), c.target, 1e-2f) << c.near << " " << c.far << " " << c.d;
  }
}

struct LampTest : HudFixture {
  dg::GameObject* player = nullptr;
  dg::Light* light = nullptr;
  ProximityLamp* lamp = nullptr;
  void build(dg::Vec3 playerAt) {
    player = make("Car", playerAt);
    player->setTag("Player");
    dg::GameObject* go = make("Lamp", {0, 0, 0});
    light = go->addComponent<dg::Light>(dg::LightType::Point);
    light->intensity = 300.0f;
    lamp = go->addComponent<ProximityLamp>();
  }
};

TEST_F(LampTest, StandingSevenAwayClosesHalfTheGapEachCheck) {
  build({7, 0, 0});
  start();
  step();
  EXPECT_NEAR(light->intensity, 800.0f / 60.0f, 0.5f);  // reset to 0, then the first fade step
  EXPECT_TRUE(lamp->fading());
  // Each check restarts a 1 s fade from where the light stands, half a second apart.
  const float expected[] = {400, 600, 700, 750};
  for (float e : expected) {
    stepSeconds(0.5);
    EXPECT_NEAR(light->intensity, e, 800.0f / 60.0f + 0.5f);
  }
}

TEST_F(LampTest, DeactivatedLampKeepsItsLightAndResetsOnlyOnce) {
  build({0, 0, 0});
  start();
  stepSeconds(3.0);
  EXPECT_GT(light->intensity, 900.0f);
  const float kept = light->intensity;
  lamp->gameObject().setActive(false);
  player->transform().setPosition({100, 0, 0});
  stepSeconds(2.0);
  EXPECT_EQ(light->intensity, kept);
  EXPECT_FALSE(lamp->fading());
  lamp->gameObject().setActive(true);
  step();
  EXPECT_GT(light->intensity, kept - 100.0f);  // fading from where it stood, not from 0
  EXPECT_LT(light->intensity, kept);
}

TEST_F(LampTest, NoPlayerMeansNoChecksAndZeroDurationFadesSnap) {
  dg::GameObject* go = make("Lamp", {0, 0, 0});
  auto* l = go->addComponent<dg::Light>(dg::LightType::Point);
  l->intensity = 300.0f;
  auto* p = go->addComponent<ProximityLamp>();
  dg::GameObject* snapGo = make("Snap", {0, 0, 0});
  auto* snapLight = snapGo->addComponent<dg::Light>(dg::LightType::Point);
  auto* snap = snapGo->addComponent<ProximityLamp>();
  snap->fadeDuration = 0.0f;
  dg::GameObject* car = make("Car", {1, 0, 0});
  snap->player = &car->transform();
  start();
  stepSeconds(1.0);
  EXPECT_EQ(l->intensity, 0.0f);
  EXPECT_FALSE(p->fading());
  EXPECT_EQ(snapLight->intensity, 1000.0f);
  EXPECT_FALSE(snap->fading());
}

}  // namespace
