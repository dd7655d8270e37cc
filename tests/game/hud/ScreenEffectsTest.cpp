// The speed camera, the full-screen pass values and the particles' follower.
#include "Assets/ParticlesFollow.h"
#include "Assets/PlayerSO.h"
#include "Assets/ScreenEffects.h"
#include "HudFixture.h"
#include "engine/render/FullScreenPass.h"
#include "engine/render/Material.h"
#include "engine/render/VirtualCamera.h"

namespace {

using hudtest::HudFixture;

// The material is shared with the pass, so the tests read back the very values the effect wrote.
// minPos is the camera offset at rest and maxPos the one at speed 80.
struct ScreenEffectsTest : HudFixture {
  PlayerSO record;
  dg::VirtualCamera* rig = nullptr;
  std::shared_ptr<dg::Material> material = dg::Material::create(dg::ShaderKind::FullScreen);
  const dg::Vec3 minPos{0, 5, -14};
  const dg::Vec3 maxPos{0, 3, -8};

  // Passing false leaves the pass without a material, for the test of the missing-material report.
  void build(bool withMaterial = true) {
    rig = make("Rig")->addComponent<dg::VirtualCamera>();
    // offset() reads through orbital() without a check, so the rig needs its orbital part from the
    // beginning.
    rig->addOrbitalFollow();
    rig->fieldOfView = 62.0f;
    dg::GameObject* go = make("Effects");
    auto* pass = go->addComponent<dg::FullScreenPass>();
    pass->material = withMaterial ? material : nullptr;
    auto* fx = go->addComponent<ScreenEffects>();
    fx->Player = &record;
    fx->cam = rig;
    fx->minSpeedCamPos = minPos;
    fx->maxSpeedCamPos = maxPos;
    fx->effectImage = pass;
    record.maxSpeed = 80.0f;
  }
  dg::Vec3 offset() const { return rig->orbital()->followOffset; }
};

// With t as speed / 80 held to 0..1, the lens goes to 28 + 60t, _Speed to -0.6t and _Circle to 6 -
// 4t. At 40, t is 0.5, giving 58, -0.3 and 4.
TEST_F(ScreenEffectsTest, LensOffsetAndPassFollowTheSpeed) {
  build();
  start();
  struct Case {
    float speed;
    float fov;
    float offsetT;
    float speedProp, circle;
    const char* what;
  } cases[] = {
      {0, 28, 0, 0, 6, "at rest"},
      {40, 58, 0.5f, -0.3f, 4, "half of 80 and of maxSpeed"},
      {80, 88, 1, -0.6f, 2, "at 80"},
      {120, 88, 1, -0.6f, 2, "beyond 80 and maxSpeed"},
  };
  for (const Case& c : cases) {
    record.speed = c.speed;
    // In 720 frames the gap shrinks by (59/60)^720, about 0.000005, so even the first move from 62
    // to 28 ends well within 0.05.
    stepSeconds(12.0);  // the lens closes 1/60 of its gap a frame: settled by now
    EXPECT_NEAR(rig->fieldOfView, c.fov, 0.05f) << c.what;
    EXPECT_NEAR(glm::distance(offset(), minPos + (maxPos - minPos) * c.offsetT), 0.0f, 1e-4f)
        << c.what;
    EXPECT_NEAR(material->getFloat("_Speed"), c.speedProp, 1e-5f) << c.what;
    EXPECT_NEAR(material->getFloat("_Circle"), c.circle, 1e-5f) << c.what;
  }
}

TEST_F(ScreenEffectsTest, SuddenStopMovesTheOffsetAtOnceTheLensSlowlyThePassOnTheSecond) {
  build();
  start();
  record.speed = 80.0f;
  stepSeconds(11.5);
  // The pass was last fed at 11 s; the next feed is at 12 s.
  const float speedBefore = material->getFloat("_Speed");
  record.speed = 0.0f;
  step();
  EXPECT_NEAR(glm::distance(offset(), minPos), 0.0f, 1e-5f);
  // One frame takes 1/60 of the 60 degrees between 88 and 28, so the lens has only come down to
  // about 87.
  EXPECT_GT(rig->fieldOfView, 85.0f);
  EXPECT_EQ(material->getFloat("_Speed"), speedBefore);
  // This ends two frames short of 12 s, so the pass must still hold its old value.
  stepSeconds(0.45);
  EXPECT_EQ(material->getFloat("_Speed"), speedBefore);
  // Six more frames cross 12 s and bring the next feed.
  stepSeconds(0.1);
  EXPECT_EQ(material->getFloat("_Speed"), 0.0f);
  EXPECT_EQ(material->getFloat("_Circle"), 6.0f);
  // 34 frames after the stop the lens is still near 62, far from its rest value.
  EXPECT_GT(rig->fieldOfView, 28.5f);
}

TEST_F(ScreenEffectsTest, MissingMaterialIsReportedOnceAndTheCameraStillRuns) {
  // Capturing begins before build(), so a message sent while the scene is made or activated is
  // counted too.
  hudtest::LogCapture log;
  build(false);
  start();
  record.speed = 40.0f;
  // Three seconds span several feeds of the pass, and the report must not be repeated with each of
  // them.
  stepSeconds(3.0);
  EXPECT_EQ(log.count("FullScreenPassRendererFeature'deki materyal eksik!"), 1);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_NEAR(glm::distance(offset(), (minPos + maxPos) * 0.5f), 0.0f, 1e-4f);
}

TEST_F(ScreenEffectsTest, ZeroMaxSpeedAndNoNumbersGiveRestValues) {
  build();
  record.maxSpeed = 0.0f;
  record.speed = 10.0f;
  start();
  step();
  EXPECT_EQ(material->getFloat("_Speed"), 0.0f);
  EXPECT_EQ(material->getFloat("_Circle"), 6.0f);
  record.speed = std::numeric_limits<float>::quiet_NaN();
  stepSeconds(2.0);
  // The lens moves by a share of its gap, so a single NaN blended in would stay in the field of
  // view for good.
  EXPECT_TRUE(std::isfinite(rig->fieldOfView));
  EXPECT_NEAR(glm::distance(offset(), minPos), 0.0f, 1e-5f);
}

// Only x and z are taken from the car. The starting offset is not kept: from (3, 4, 5) the
// particles go to (0, 4, 0), right over the car at their own height.
TEST_F(HudFixture, ParticlesKeepTheirHeightOverTheFollowedObject) {
  dg::Transform* car = &make("Car", {0, 0, 0})->transform();
  dg::GameObject* fx = make("Motes", {3, 4, 5});
  fx->addComponent<ParticlesFollow>()->TakipEdilecek = car;
  start();
  step();
  EXPECT_NEAR(glm::distance(fx->transform().position(), dg::Vec3(0, 4, 0)), 0.0f, 1e-5f);
  // The heights 30 and -50 must have no effect on the particles' 4.
  for (dg::Vec3 to : {dg::Vec3(10, 30, -2), dg::Vec3(-4, -50, 7)}) {
    car->setPosition(to);
    step();
    EXPECT_NEAR(glm::distance(fx->transform().position(), dg::Vec3(to.x, 4, to.z)), 0.0f, 1e-4f);
  }
}

}  // namespace
