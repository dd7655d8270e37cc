// Rect layout: anchors, pivot, canvas scale, screen <-> local conversions.
#include <cmath>

#include "UiFixture.h"

using dg::RectDesc;
using dg::Vec2;

namespace {

// One row of the table test. Rows are filled by position, so a new field must go in the same place
// in every entry of kLayouts. The text in what is both the box's name and the label on a failed
// check.
struct LayoutCase {
  const char* what;
  RectDesc desc;
  // Expected UI-space rect (origin bottom left) at 1920x1080 and at 1280x720 (scale 2/3).
  dg::UiRect at1080, at720;
};

// Sets the pivot separately from the anchors. RectDesc::at takes no pivot, and the rects expected
// from it in these tests have the pivot at the same fraction as the anchor.
RectDesc make(Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos, Vec2 size) {
  RectDesc d;
  d.anchorMin = amin;
  d.anchorMax = amax;
  d.pivot = pivot;
  d.anchoredPosition = pos;
  d.sizeDelta = size;
  return d;
}

// The pivot lands at the anchor point plus anchoredPosition, and sizeDelta is added to the span
// between the anchors. Top-right row at 1080: the pivot is at 1920 - 10 = 1910 and 1080 - 20 =
// 1060, and taking off the 300x50 size gives 1610, 1010. Stretched row: 1920 - 200 = 1720 wide,
// and the centred pivot splits the 200 into 100 px on each side. At 720 the offsets and sizes
// shrink by 2/3 while the anchors follow the real screen: 1280 - 6.667 - 200 = 1073.333.
const LayoutCase kLayouts[] = {
    {"bottom-left box 40 px in",
     RectDesc::at({0, 0}, {40, 40}, {200, 100}),
     {40, 40, 200, 100},
     {40 * 2 / 3.f, 40 * 2 / 3.f, 200 * 2 / 3.f, 100 * 2 / 3.f}},
    {"top-right corner, pivot top-right",
     make({1, 1}, {1, 1}, {1, 1}, {-10, -20}, {300, 50}),
     {1610, 1010, 300, 50},
     {1073.333f, 673.333f, 200, 33.333f}},
    {"centred, pivot bottom-left",
     make({.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 100}),
     {960, 540, 100, 100},
     {640, 360, 66.667f, 66.667f}},
    {"stretched with 100 px margins",
     make({0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-200, -200}),
     {100, 100, 1720, 880},
     {66.667f, 66.667f, 1146.667f, 586.667f}},
    {"bottom strip, full width",
     make({0, 0}, {1, 0}, {.5f, 0}, {0, 10}, {0, 120}),
     {0, 10, 1920, 120},
     {0, 6.667f, 1280, 80}},
};

// The tolerance covers the expected values being rounded to three decimals.
void expectRect(const dg::UiRect& got, const dg::UiRect& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.width, want.width, 0.01f) << what;
  EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

struct LayoutTest : uitest::Ui {};

TEST_F(LayoutTest, AnchorsAndPivotAtTwoScreenSizes) {
  std::vector<dg::RectTransform*> rects;
  // Pushed in table order, so rects[i] belongs to kLayouts[i] in the loops below.
  for (const LayoutCase& c : kLayouts) rects.push_back(box(c.what, c.desc)->rectTransform());
  scene.activate();
  // No frame() runs between the passes, so the getters themselves must notice the new screen size.
  for (int pass = 0; pass < 2; ++pass) {
    dg::Screen::width = pass == 0 ? 1920 : 1280;
    dg::Screen::height = pass == 0 ? 1080 : 720;
    for (size_t i = 0; i < rects.size(); ++i) {
      expectRect(rects[i]->screenRect(), pass == 0 ? kLayouts[i].at1080 : kLayouts[i].at720,
                 kLayouts[i].what);
      // the Transform's world position is the pivot in UI pixels
      const dg::UiRect r = rects[i]->screenRect();
      // The pivot is a fraction of the rect measured from its bottom left. In the top-right row at
      // 1080 that gives x = 1610 + 1 * 300 = 1910.
      const Vec2 pivot = kLayouts[i].desc.pivot;
      EXPECT_NEAR(rects[i]->transform().position().x, r.x + pivot.x * r.width, 0.01f)
          << kLayouts[i].what;
      EXPECT_NEAR(rects[i]->transform().position().y, r.y + pivot.y * r.height, 0.01f)
          << kLayouts[i].what;
      // anchoredPosition survives the resize
      EXPECT_EQ(rects[i]->anchoredPosition(), kLayouts[i].desc.anchoredPosition)
          << kLayouts[i].what;
    }
  }
}

TEST_F(LayoutTest, CanvasScaleIsGeometricMeanOfRatios) {
  // The scale is the square root of (w / 1920) * (h / 1080). For 1080x1080 that is sqrt(0.5625 *
  // 1) = 0.75, which neither ratio alone would give.
  struct {
    int w, h;
    float scale;
  } cases[] = {{1920, 1080, 1.0f},
               {1280, 720, 2.0f / 3.0f},
               {3840, 2160, 2.0f},
               {1080, 1080, std::sqrt(1080.f / 1920.f)}};
  for (auto& c : cases) {
    dg::Screen::width = c.w;
    dg::Screen::height = c.h;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << c.w << "x" << c.h;
  }
  // a zero-sized window (minimised) must not produce inf/NaN layout
  dg::Screen::width = 0;
  dg::Screen::height = 0;
  dg::RectTransform* rt = box("b", RectDesc{})->rectTransform();
  const dg::UiRect r = rt->screenRect();
  EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.width));
}

TEST_F(LayoutTest, ChildrenFollowParentRotationScaleAndSize) {
  dg::RectTransform* parent =
      box("parent", RectDesc::at({0.5f, 0.5f}, {0, 0}, {400, 200}))->rectTransform();
  // child centred on the parent's right edge
  RectDesc cd = RectDesc::at({1, 0.5f}, {0, 0}, {20, 20});
  cd.pivot = {0.5f, 0.5f};
  dg::RectTransform* child = box("child", cd, &parent->transform())->rectTransform();
  scene.activate();
  const float k = 2.0f / 3.0f;
  // The parent's centre is at 640, 360 and its right edge is half of 400 units away, so the child
  // is expected at 640 + 133.33 = 773.33.
  EXPECT_NEAR(child->screenCenter().x, 640 + 200 * k, 0.01f);
  EXPECT_NEAR(child->screenCenter().y, 360, 0.01f);

  // Half the width is now 300 units, or 200 px, which puts the child at x = 840.
  parent->setSizeDelta({600, 200});  // child stays on the (moved) right edge
  EXPECT_NEAR(child->screenCenter().x, 640 + 300 * k, 0.01f);

  // The 200 px offset turns from +x to +y, so the child moves to 640, 560. The y axis points up
  // here.
  parent->setRotation(90);  // counter-clockwise: the right edge goes up
  EXPECT_NEAR(child->screenCenter().x, 640, 0.01f);
  EXPECT_NEAR(child->screenCenter().y, 360 + 300 * k, 0.01f);

  // Halving the scale halves the offset to 100 px, giving y = 460, and must leave the rotation as
  // it was.
  parent->setScale(0.5f);
  EXPECT_NEAR(child->screenCenter().y, 360 + 150 * k, 0.01f);
  EXPECT_NEAR(parent->rotation(), 90.0f, 1e-3f);
}

TEST_F(LayoutTest, ScreenToLocalInvertsLocalToScreen) {
  dg::RectTransform* rt =
      box("b", RectDesc::at({0.25f, 0.75f}, {30, -40}, {300, 120}))->rectTransform();
  rt->setRotation(33);
  // Unequal scales combined with a rotation make the order matter: an inverse that undid the scale
  // before the rotation would not return the starting point.
  rt->setScale({1.5f, 0.75f});
  scene.activate();
  for (Vec2 local : {Vec2(0, 0), Vec2(149, 59), Vec2(-150, -60), Vec2(12.5f, -33)}) {
    // Starts far from every test point, so a call that returns true without writing its result
    // still fails the checks.
    Vec2 back(1e9f);
    ASSERT_TRUE(rt->screenToLocal(rt->localToScreen(local), back));
    EXPECT_NEAR(back.x, local.x, 1e-2f);
    EXPECT_NEAR(back.y, local.y, 1e-2f);
  }
  // a rect scaled to nothing has no local point; the out value is left alone
  rt->setScale(0.0f);
  Vec2 untouched(7, 7);
  EXPECT_FALSE(rt->screenToLocal({100, 100}, untouched));
  EXPECT_EQ(untouched, Vec2(7, 7));
}

TEST_F(LayoutTest, DirectTransformWritesBecomeTheRectPosition) {
  // A marker that code moves to a finger's screen position, like the steering wheel's points.
  // the wheel's pivot is its centre, so its children's local positions are relative to it
  RectDesc wd = RectDesc::at({0.2f, 0.3f}, {0, 0}, {300, 300});
  wd.pivot = {0.5f, 0.5f};
  dg::RectTransform* wheel = box("wheel", wd)->rectTransform();
  dg::RectTransform* marker =
      box("marker", RectDesc::at({0.5f, 0.5f}, {0, 0}, {10, 10}), &wheel->transform())
          ->rectTransform();
  scene.activate();
  // Lets a layout pass place the marker first, so the write below has to override a position that
  // was already laid out.
  frame();
  marker->transform().setPosition({300, 250, 0});
  frame();
  frame();  // layout passes must not snap it back
  EXPECT_NEAR(marker->transform().position().x, 300, 1e-3f);
  EXPECT_NEAR(marker->transform().position().y, 250, 1e-3f);
  // local position is relative to the wheel's centre, in reference units
  const dg::Vec3 local = marker->transform().localPosition();
  const Vec2 c = wheel->screenCenter();
  // 1.5 undoes the 2/3 canvas scale. The wheel's centre is at 0.2 * 1280 = 256 and 0.3 * 720 =
  // 216, so the local position is 44 * 1.5 = 66 and 34 * 1.5 = 51.
  EXPECT_NEAR(local.x, (300 - c.x) * 1.5f, 1e-2f);
  EXPECT_NEAR(local.y, (250 - c.y) * 1.5f, 1e-2f);
  // The marker's anchors and pivot are centred and its parent's pivot is the centre too, so
  // anchoredPosition and localPosition measure the same offset.
  EXPECT_NEAR(marker->anchoredPosition().x, local.x, 1e-2f);
}

TEST_F(LayoutTest, ABadDescriptionOrANonFiniteSetIsAFailedCheck) {
  // Only x is crossed; y keeps a valid 0 to 1 span, so the check has to look at each axis on its
  // own.
  RectDesc crossed = RectDesc::stretch();
  crossed.anchorMin = {0.8f, 0.0f};
  crossed.anchorMax = {0.2f, 1.0f};
  struct Row {
    const char* what;
    RectDesc d;
  } rows[] = {
      {"min > max on x", crossed},
      {"NaN size", RectDesc::at({0.5f, 0.5f}, {0, 0}, {NAN, 10})},
      {"infinite position", RectDesc::at({0.5f, 0.5f}, {INFINITY, 0}, {10, 10})},
  };
  for (const Row& r : rows)
    EXPECT_THAT(dgtest::failedCheck([&] { box(r.what, r.d); }), testing::HasSubstr("RectDesc"))
        << r.what;
  // Begins with a valid, non-zero position, so the final checks can tell a kept value from one
  // reset to zero.
  dg::RectTransform* rt = box("b", RectDesc::at({0.5f, 0.5f}, {5, 0}, {10, 10}))->rectTransform();
  EXPECT_THAT(dgtest::failedCheck([&] {
                rt->setAnchoredPosition({INFINITY, 0});
              }),
              testing::HasSubstr("not finite"));
  EXPECT_THAT(dgtest::failedCheck([&] {
                rt->setSizeDelta({0, NAN});
              }),
              testing::HasSubstr("not finite"));
  EXPECT_THAT(dgtest::failedCheck([&] {
                rt->setAnchors({NAN, 0}, {1, 1});
              }),
              testing::HasSubstr("not finite"));
  EXPECT_EQ(rt->anchoredPosition(), Vec2(5, 0)) << "nothing of the bad calls stays";
  EXPECT_EQ(rt->sizeDelta(), Vec2(10, 10));
}

TEST_F(LayoutTest, ScreenCenterOfUsesTopLeftScreenPixels) {
  // top-left corner 100 px right of and 50 px below the screen's top left: centre at (120, 70)
  dg::Image* img = box("b", RectDesc::at({0, 1}, {100, -50}, {40, 40}));
  scene.activate();
  Vec2 p;
  ASSERT_TRUE(dg::UiSystem::screenCenterOf(&img->gameObject(), p));
  EXPECT_NEAR(p.x, 120 * 2 / 3.f, 0.01f);
  EXPECT_NEAR(p.y, 70 * 2 / 3.f, 0.01f);
  // raycast takes the same top-left pixels that screenCenterOf returns, so the point can be passed
  // on without flipping y.
  EXPECT_EQ(dg::UiSystem::raycast(p), &img->gameObject());
  // An inactive object and a null pointer both give false, so callers have to test the result
  // before using the point.
  img->gameObject().setActive(false);
  EXPECT_FALSE(dg::UiSystem::screenCenterOf(&img->gameObject(), p));
  EXPECT_FALSE(dg::UiSystem::screenCenterOf(nullptr, p));
}

}  // namespace
