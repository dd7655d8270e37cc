// The touch steering wheel: regions, accepted moves, the angle's sign and the return to zero.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Assets/SteeringWheelController.h"
#include "FrameStepper.h"
#include "GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"

namespace dgtest {
namespace {

using dg::Vec2;

TEST(SteeringWheelRules, RegionsOfALocalPosition) {
  struct Row {
    Vec2 p;
    int region;
  } rows[] = {{{-1, -1}, 1}, {{-1, 1}, 2}, {{1, 1}, 3}, {{1, -1}, 4},
              {{0, 5}, 0},   {{5, 0}, 0},  {{0, 0}, 0}};
  for (const Row& r : rows)
    EXPECT_EQ(SteeringWheelController::DetermineRegion(r.p), r.region) << r.p.x << "," << r.p.y;
}

TEST(SteeringWheelRules, OnlyNeighbouringRegionsOverTheTopAreValid) {
  const bool valid[5][5] = {
      // to: 0      1      2      3      4
      {false, false, false, false, false},  // from 0
      {false, true, true, false, false},    // from 1: not across the bottom (4) or the centre (3)
      {false, true, true, true, false},     // from 2
      {false, false, true, true, true},     // from 3
      {false, false, false, true, true},    // from 4
  };
  for (int f = 0; f < 5; ++f)
    for (int t = 0; t < 5; ++t)
      EXPECT_EQ(SteeringWheelController::IsValidTransition(f, t), valid[f][t]) << f << "->" << t;
  EXPECT_FALSE(SteeringWheelController::IsValidTransition(7, 2));
}

// A wheel centred at (500, 300) in UI pixels, its markers and centre marker children of a
// frame there that does not turn.
class Wheel : public ::testing::Test {
 protected:
  dg::Scene scene{2, "wheel-test"};
  SteeringWheelController* wheel = nullptr;
  const Vec2 centre{500, 300};

  Wheel() {
    gametest::resetAll();
    dg::GameObject* go = scene.createObject("SteeringWheel");
    go->transform().setPosition({centre, 0});
    dg::GameObject* frame = scene.createObject("WheelCentre");
    frame->transform().setPosition({centre, 0});
    wheel = go->addComponent<SteeringWheelController>();
    wheel->initialTouchPoint = &scene.createObject("Initial", &frame->transform())->transform();
    wheel->currentTouchPoint = &scene.createObject("Current", &frame->transform())->transform();
    wheel->controllerTouchPoint =
        &scene.createObject("Controller", &frame->transform())->transform();
    wheel->dogru = &scene.createObject("Dogru", &frame->transform())->transform();
    wheel->visualWheel = &go->transform();
    scene.activate();
  }
  ~Wheel() override {
    scene.unload();
    gametest::resetAll();
  }

  void down(Vec2 offset) {
    dg::PointerEventData e;
    e.position = centre + offset;
    wheel->OnPointerDown(e);
  }
  void drag(Vec2 offset) {
    dg::PointerEventData e;
    e.position = centre + offset;
    wheel->OnDrag(e);
  }
  void up() {
    dg::PointerEventData e;
    wheel->OnPointerUp(e);
  }
};

TEST_F(Wheel, AngleFollowsTheFingerSignedBySide) {
  struct Row {
    const char* what;
    Vec2 downAt;
    std::vector<Vec2> drags;
    float angle;
  } rows[] = {
      {"tap without a drag", {0, 150}, {}, 0.0f},
      {"top to upper right", {0, 150}, {{100, 100}}, -45.0f},
      {"top to upper left", {0, 150}, {{-100, 100}}, 45.0f},
      {"down on the left, over the top to the right",
       {-150, 10},
       {{-100, 100}, {150, 10}},
       -(180.0f - 2.0f * std::atan2(10.0f, 150.0f) * 57.29578f)},
      {"lower left to lower right is ignored", {-100, -100}, {{-100, -100}, {100, -100}}, 0.0f},
      {"nor on into the upper right", {-100, -100}, {{-100, -100}, {100, -100}, {100, 100}}, 0.0f},
      {"back up the left side is fine",
       {-100, -100},
       {{-100, -100}, {100, -100}, {-100, 100}},
       90.0f},
      {"a first drag on an axis is ignored", {0, 150}, {{0, 120}}, 0.0f},
      {"a drag on an axis later is ignored", {0, 150}, {{100, 100}, {150, 0}}, -45.0f},
  };
  for (const Row& r : rows) {
    down(r.downAt);
    for (Vec2 d : r.drags) drag(d);
    EXPECT_NEAR(wheel->aciHesapla(), r.angle, 0.05f) << r.what;
    EXPECT_NEAR(SteeringWheelController::anglePass, r.angle, 0.05f) << r.what;
    up();
    EXPECT_EQ(wheel->prevBolge, 0);
    EXPECT_FALSE(wheel->isDragging);
  }
}

TEST_F(Wheel, DragsWhileReleasedAreIgnored) {
  drag({100, 100});
  EXPECT_EQ(wheel->currentBolge, 0);
  EXPECT_EQ(SteeringWheelController::anglePass, 0.0f);
}

TEST_F(Wheel, ReleasedWheelReturnsToZeroBySmoothSpeed) {
  down({0, 150});
  drag({100, 100});
  stepFrame(scene);
  EXPECT_NEAR(SteeringWheelController::anglePass, -45.0f, 0.05f);
  up();
  float expected = -45.0f;
  for (int frame = 1; frame <= 10; ++frame) {
    stepFrame(scene);
    expected *= 1.0f - 10.0f / 60.0f;  // a sixth a frame at smoothSpeed 10
    EXPECT_NEAR(SteeringWheelController::anglePass, expected, 1e-3) << frame;
  }
  // The drawn wheel eases the same way toward its rest angle.
  const float z = wheel->visualWheel->localEulerAngles().z;
  EXPECT_LT(std::fabs(z > 180.0f ? z - 360.0f : z), 45.0f);
}

// The arrow keys ramp the wheel: a quarter second to full lock, an eighth back to centre, and a
// change of side passes through centre first. Frames of 1/60 s; angles in anglePass degrees.
TEST_F(Wheel, ArrowKeysRampTheWheelInAndBackFaster) {
  struct Step {
    const char* what;
    const char* key;  // held during the frames, nullptr: none
    int frames;
    float angle;  // anglePass after them
    float within = 0.05f;
  } steps[] = {
      {"one frame of Left nudges", "Left", 1, 180.0f * 4.0f / 60.0f},
      {"a tenth of a second", "Left", 5, 180.0f * 0.4f},
      {"full lock after a quarter second", "Left", 9, 180.0f},
      {"and it stays there", "Left", 30, 180.0f},
      {"let go: half way back in 1/16 s", nullptr, 4, 180.0f * (1.0f - 32.0f / 60.0f)},
      // The keys are back at centre; the wheel's own easing takes the last few degrees.
      {"about centre after an eighth of a second", nullptr, 4, 0.0f, 12.0f},
      {"and centred", nullptr, 40, 0.0f},
      {"Right ramps in on its side", "Right", 15, -180.0f},
      {"Left from full right: back through centre first", "Left", 4,
       -180.0f * (1.0f - 32.0f / 60.0f)},
      {"then on to the left", "Left", 4 + 15, 180.0f},
  };
  const char* held = nullptr;
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    if (held && (!st.key || std::string(held) != st.key)) dg::Input::injectKey(held, false);
    if (st.key) dg::Input::injectKey(st.key, true);
    held = st.key;
    for (int f = 0; f < st.frames; ++f) stepFrame(scene);
    EXPECT_NEAR(SteeringWheelController::anglePass, st.angle, st.within);
  }
}

// A finger on the wheel wins over a held key, and the keys take over once it lets go.
TEST_F(Wheel, AFingerWinsOverTheKeys) {
  dg::Input::injectKey("Left", true);
  down({0, 150});
  drag({100, 100});
  for (int f = 0; f < 20; ++f) stepFrame(scene);
  EXPECT_NEAR(SteeringWheelController::anglePass, -45.0f, 0.05f);
  up();
  stepFrame(scene);
  EXPECT_NEAR(SteeringWheelController::anglePass, 180.0f, 0.05f);
}

}  // namespace
}  // namespace dgtest
