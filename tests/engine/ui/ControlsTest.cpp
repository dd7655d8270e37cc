// Buttons and sliders: listeners, notifications, drags, tint.
#include <cmath>

#include "UiFixture.h"
#include "engine/ui/UiEvent.h"

using dg::PointerPhase;
using dg::RectDesc;
using dg::Vec2;

namespace {

// Checks how buttons, sliders, events and panel fades answer pointer input and calls from code.
// The fixture builds each widget in the scene inherited from uitest::Ui; a test usually hooks up
// listeners, activates the scene, then feeds pointer frames or calls setters and compares what the
// listeners recorded with the widget's state. The fill and handle pointers stay null until
// slider() runs, and a second call overwrites them.
struct ControlsTest : uitest::Ui {
  // 300x150 reference px come out as 200x100 on the 1280x720 screen, so the button covers x
  // 540..740 and y 310..410 around mid.
  dg::Button* button() {
    dg::Image* img = box("button", RectDesc::at({0.5f, 0.5f}, {0, 0}, {300, 150}));
    return img->gameObject().addComponent<dg::Button>();
  }
  // Slider 600x40 reference px centred on screen (400 px wide at 1280x720: x 440..840), with a
  // fill area and fill, and a handle area and handle.
  dg::Slider* slider(const dg::SliderDesc& d = {}) {
    dg::Image* bg = box("slider", RectDesc::at({0.5f, 0.5f}, {0, 0}, {600, 40}));
    dg::Transform* t = &bg->gameObject().transform();
    auto* s = bg->gameObject().addComponent<dg::Slider>(d);
    dg::RectTransform* fillArea =
        dg::RectTransform::create(scene, "Fill Area", t, RectDesc::stretch());
    fill = box("Fill", RectDesc::stretch(), &fillArea->transform());
    dg::RectTransform* handleArea =
        dg::RectTransform::create(scene, "Handle Area", t, RectDesc::stretch());
    dg::RectDesc hd = RectDesc::stretch();
    hd.sizeDelta = {40, 0};
    handle = box("Handle", hd, &handleArea->transform());
    // From here the slider places both rects by its value: at 0.5 the fill is 200 of the 400 px
    // wide and the handle is centred at x 640.
    s->setFillRect(fill->rectTransform());
    s->setHandleRect(handle->rectTransform());
    return s;
  }
  dg::Image* fill = nullptr;
  dg::Image* handle = nullptr;
  // The screen centre, where button() and slider() put their widget, so a tap here hits it.
  const Vec2 mid{640, 360};
};

TEST_F(ControlsTest, RemoveAllListenersKeepsTheScenesOnes) {
  dg::Button* b = button();
  std::vector<std::string> calls;
  b->addListener([&] { calls.push_back("scene"); }, /*persistent=*/true);
  scene.activate();
  b->addListener([&] { calls.push_back("runtime"); });
  tap(0, mid);
  EXPECT_EQ(calls, (std::vector<std::string>{"scene", "runtime"}));
  calls.clear();
  b->removeAllListeners();
  b->onClick();  // invoking from code
  EXPECT_EQ(calls, (std::vector<std::string>{"scene"}));
  EXPECT_EQ(b->onClick.listenerCount(), 1);
}

// One event holds a listener tied to an owner and one that edits the list while it is being
// called. The first call gives calls 1 and added 0; with the owner gone, the second leaves calls
// at 1 and runs the newly added listener once.
TEST_F(ControlsTest, ListenerTiedToADestroyedOwnerIsSkipped) {
  dg::Button* b = button();
  dg::GameObject* owner = scene.createObject("owner");
  int calls = 0;
  b->onClick.addListener(owner, [&calls] { ++calls; });
  // a listener that removes itself and adds another while the event runs
  int id = 0, added = 0;
  // The lambda reads id by reference, because the value is assigned only after addListener
  // returns.
  id = b->onClick.addListener([&] {
    b->onClick.removeListener(id);
    b->onClick.addListener([&added] { ++added; });
  });
  scene.activate();
  b->onClick();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(added, 0) << "listeners added during a call run from the next call";
  dg::GameObject::destroy(owner);
  // The flush completes the destruction, so the next call meets an owner that is really gone.
  scene.flushDestroyed();
  b->onClick();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(added, 1);
}

// An event that is rarely fired (a rewarded ad) hears from every screen that opens and closes:
// what those screens leave must not pile up until it fires.
TEST_F(ControlsTest, GoneListenersAreDroppedWithoutTheEventFiring) {
  dg::UiEvent<> event;
  event.addListener([] {}, /*persistent=*/true);
  for (int visit = 0; visit < 50; ++visit) event.removeListener(event.addListener([] {}));
  EXPECT_EQ(event.heldCount(), 1u) << "removed listeners are dropped at once";

  for (int visit = 0; visit < 50; ++visit) event.addListener([] {});
  event.removeAllListeners();
  EXPECT_EQ(event.heldCount(), 1u) << "the persistent one stays";

  for (int visit = 0; visit < 50; ++visit) {
    dg::GameObject* owner = scene.createObject("screen");
    event.addListener(owner, [] {});
    dg::GameObject::destroy(owner);
    scene.flushDestroyed();
  }
  // Nothing is added after the last owner goes, so its entry may still be held beside the
  // persistent one: at most 2. listenerCount leaves that dead entry out.
  EXPECT_LE(event.heldCount(), 2u) << "a destroyed owner's listener goes with the next add";
  EXPECT_EQ(event.listenerCount(), 1);
}

TEST_F(ControlsTest, ButtonTintsWhilePressedAndIgnoresClicksWhenNotInteractable) {
  dg::Button* b = button();
  int clicks = 0;
  b->addListener([&] { ++clicks; }, true);
  scene.activate();
  // The fixture sets no target graphic, so the button has to find one itself.
  dg::Graphic* g = b->targetGraphic();
  ASSERT_NE(g, nullptr);
  frame({{1, PointerPhase::Down, mid}});
  EXPECT_EQ(g->tint(), b->colors.pressed);
  frame({{1, PointerPhase::Move, mid + Vec2(0, 30)}});  // a button does not drag: still a click
  frame({{1, PointerPhase::Up, mid + Vec2(0, 30)}});
  EXPECT_EQ(g->tint(), b->colors.normal);
  EXPECT_EQ(clicks, 1);

  b->setInteractable(false);
  tap(1, mid);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(g->tint(), b->colors.disabled);
  // a non-interactable panel group above does the same
  b->setInteractable(true);
  // The button's own flag is on again, so only the group can block this click. It sits on the
  // button's own object, which it covers too.
  b->gameObject().addComponent<dg::PanelGroup>()->interactable = false;
  tap(1, mid);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(g->tint(), b->colors.disabled);
}

TEST_F(ControlsTest, SliderNotifiesOnlyOnChangeAndClamps) {
  dg::Slider* s = slider({0, 10, 2, false});
  std::vector<float> seen;
  s->onValueChanged.addListener([&](float v) { seen.push_back(v); }, true);
  scene.activate();
  struct Step {
    const char* what;
    float set;
    bool notify;
    float value;
  } steps[] = {
      {"code change notifies", 5, true, 5}, {"same value again: silent", 5, true, 5},
      {"without notify", 7, false, 7},      {"above max clamps", 99, true, 10},
      {"below min clamps", -3, true, 0},
  };
  // Starting at 2, the steps should notify with 5, 10 and 0: the repeated 5 changes nothing and 7
  // is set silently.
  std::vector<float> expected;
  float prev = s->value();
  for (const Step& st : steps) {
    if (st.notify)
      s->setValue(st.set);
    else
      s->setValueWithoutNotify(st.set);
    EXPECT_EQ(s->value(), st.value) << st.what;
    if (st.notify && st.value != prev) expected.push_back(st.value);
    // Read after silent steps as well, so the next comparison starts from the value really held.
    prev = s->value();
  }
  EXPECT_EQ(seen, expected);
  EXPECT_THAT(dgtest::failedCheck([&] { s->setValue(NAN); }), testing::HasSubstr("not a number"));
  EXPECT_EQ(s->value(), 0) << "a NaN changes nothing";
  EXPECT_EQ(seen, expected);
  // narrowing the range re-clamps and notifies
  s->setValue(8);
  // Drops the notification for 8, leaving only the one that clamping to 4 causes.
  seen.clear();
  s->setRange(0, 4);
  EXPECT_EQ(s->value(), 4);
  EXPECT_EQ(seen, std::vector<float>{4});
}

TEST_F(ControlsTest, SliderFollowsPressAndDragAndMovesItsFillAndHandle) {
  dg::Slider* s = slider();
  std::vector<float> seen;
  s->onValueChanged.addListener([&](float v) { seen.push_back(v); });
  scene.activate();
  // (540 - 440) / 400 = 0.25; the move to 740 gives 0.75, and 1200 would give 1.9, which clamps to
  // 1.
  frame({{1, PointerPhase::Down, {540, 360}}});  // a quarter along 440..840
  EXPECT_NEAR(s->value(), 0.25f, 1e-4f);
  frame({{1, PointerPhase::Move, {740, 365}}});
  EXPECT_NEAR(s->value(), 0.75f, 1e-4f);
  frame({{1, PointerPhase::Move, {1200, 100}}});  // past the end, off the slider: still dragging
  EXPECT_EQ(s->value(), 1.0f);
  frame({{1, PointerPhase::Up, {1200, 100}}});
  // The release at the same point adds no fourth notification.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[1], 0.75f, 1e-4f);

  s->setValue(0.5f);
  const dg::UiRect f = fill->rectTransform()->screenRect();
  EXPECT_NEAR(f.x, 440, 0.01f);
  EXPECT_NEAR(f.width, 200, 0.01f);
  EXPECT_NEAR(handle->rectTransform()->screenCenter().x, 640, 0.01f);
}

TEST_F(ControlsTest, WholeNumberSliderRoundsAndABadRangeIsAFailedCheck) {
  EXPECT_THAT(dgtest::failedCheck([&] {
                slider({5, 1, 3, true});
              }),
              testing::HasSubstr("minValue must not exceed maxValue"));
  EXPECT_THAT(dgtest::failedCheck([&] {
                slider({0, INFINITY, 0, true});
              }),
              testing::HasSubstr("finite"));
  dg::Slider* s = slider({1, 5, 3, true});
  scene.activate();
  EXPECT_THAT(dgtest::failedCheck([&] { s->setRange(5, 1); }),
              testing::HasSubstr("minValue must not exceed maxValue"));
  // The rejected setRange must leave both old limits in place, not just one of them.
  EXPECT_EQ(s->minValue(), 1);
  EXPECT_EQ(s->maxValue(), 5);
  s->setValue(2.6f);
  EXPECT_EQ(s->value(), 3);
  s->setRange(2, 2);  // empty range: value pinned, normalized 0, no division by zero
  EXPECT_EQ(s->value(), 2);
  EXPECT_EQ(s->normalizedValue(), 0.0f);
}

TEST_F(ControlsTest, PanelFadeReachesTargetAndANewFadeReplacesTheOld) {
  dg::Image* img = box("panel", RectDesc::stretch());
  auto* group = img->gameObject().addComponent<dg::PanelGroup>();
  scene.activate();
  dg::TweenHandle first = group->fade(0.0f, 1.0f);
  // Thirty frames must end inside the 1.0 fade and forty must complete the 0.5 one, so the test
  // relies on a frame step between 1/80 and 1/30 of that unit.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_GT(group->alpha(), 0.0f);
  EXPECT_LT(group->alpha(), 1.0f);
  group->fade(1.0f, 0.5f);
  // The old tween must stop, or both would keep writing the same alpha towards different targets.
  EXPECT_FALSE(first.isActive());
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_EQ(group->alpha(), 1.0f);
}

}  // namespace
