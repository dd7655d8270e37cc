#include <gtest/gtest.h>

#include "FrameStepper.h"
#include "engine/core/Input.h"

using dg::Input;

namespace {

struct InputTest : testing::Test {
  dgtest::EngineReset reset;
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      Input::beginFrame();
      Input::updateAxes(1.0f / 60.0f);
    }
  }
};

TEST_F(InputTest, KeyEdgesLastOneFrameAndNamesIgnoreCase) {
  Input::beginFrame();
  Input::injectKey("Space", true);
  EXPECT_TRUE(Input::getKeyDown("space"));
  EXPECT_TRUE(Input::getKey("SPACE"));
  Input::beginFrame();
  EXPECT_FALSE(Input::getKeyDown("Space"));
  EXPECT_TRUE(Input::getKey("Space"));
  Input::injectKey("Space", false);
  EXPECT_TRUE(Input::getKeyUp("Space"));
  EXPECT_FALSE(Input::getKey("Space"));
}

TEST_F(InputTest, HorizontalAxisEasesInOutAndSnapsOnReversal) {
  Input::injectKey("Right", true);
  frames(10);  // 3 units/s for 1/6 s
  EXPECT_NEAR(Input::getAxis("Horizontal"), 0.5f, 1e-4f);
  // Thirty more frames would add 1.5; the axis stops at 1.
  frames(30);
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
  Input::injectKey("Right", false);
  frames(10);
  EXPECT_NEAR(Input::getAxis("Horizontal"), 0.5f, 1e-4f);
  Input::injectKey("Left", true);
  // One frame moves 3/60 = 0.05. Counted from 0 that gives -0.05; easing on from 0.5 would give
  // 0.45.
  frames(1);
  // Reversal drops to 0 first, then moves on toward -1.
  EXPECT_NEAR(Input::getAxis("Horizontal"), -0.05f, 1e-4f);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
  EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, PointerEventsArePerFrame) {
  Input::beginFrame();
  Input::injectPointer(0, dg::PointerPhase::Down, {10, 20});
  Input::injectPointer(2, dg::PointerPhase::Down, {500, 600});
  ASSERT_EQ(Input::pointerEventCount(), 2);
  // The index follows arrival order and is not the pointer id. The mouse position stays with
  // pointer 0 although pointer 2 went down later.
  EXPECT_EQ(Input::pointerEvent(1).id, 2);
  EXPECT_EQ(Input::mousePosition(), dg::Vec2(10, 20));
  Input::beginFrame();
  EXPECT_EQ(Input::pointerEventCount(), 0);
}

// The mouse in window units to screen pixels. The browser keeps its window at the size it was
// opened with while the canvas takes the phone's shape, so one scale for both axes put every
// click on a 19.5:9 screen far below where the pointer was.
TEST(InputWindowToScreen, EachAxisScalesOnItsOwn) {
  struct Case {
    dg::Vec2 window, windowSize, screenSize, expected;
  } cases[] = {
      {{640, 360}, {1280, 720}, {1280, 720}, {640, 360}},        // same size
      {{640, 360}, {1280, 720}, {2560, 1440}, {1280, 720}},      // a high-density drawable
      {{1152, 631}, {1280, 720}, {844, 390}, {759.6f, 341.8f}},  // browser window, phone canvas
      {{100, 50}, {0, 0}, {844, 390}, {100, 50}},                // no window yet
  };
  for (const Case& c : cases) {
    const dg::Vec2 p = Input::windowToScreen(c.window, c.windowSize, c.screenSize);
    EXPECT_NEAR(p.x, c.expected.x, 0.1f);
    EXPECT_NEAR(p.y, c.expected.y, 0.1f);
  }
}

}  // namespace

TEST_F(InputTest, AnyKeyDownOnlyInTheFrameAKeyWentDown) {
  Input::beginFrame();
  EXPECT_FALSE(Input::anyKeyDown());
  Input::injectKey("A", true);
  EXPECT_TRUE(Input::anyKeyDown());
  Input::beginFrame();
  EXPECT_FALSE(Input::anyKeyDown()) << "held is not down";
  Input::injectKey("A", false);
  EXPECT_FALSE(Input::anyKeyDown()) << "going up is not down";
}
