// Pointer routing: topmost target, bubbling, panel groups, several pointers, drags.
#include "UiFixture.h"

using dg::PointerPhase;
using dg::RectDesc;
using dg::Vec2;
using uitest::Log;
using uitest::Recorder;

namespace {

// Feeds pointer frames into overlapping boxes and checks which object hears which event, and in
// what order. Recorders on the boxes append to one shared log, so its entries show the order
// across objects as well as within one; an entry reads name, event kind, then pointer id after the
// @. Each test builds its boxes, activates the scene, sends taps or single frames, and compares
// the whole log, so an extra event fails a test just as a missing one does.
constexpr uint8_t kDownUpClick = dg::pointerMask(dg::PointerEventKind::Down) |
                                 dg::pointerMask(dg::PointerEventKind::Up) |
                                 dg::pointerMask(dg::PointerEventKind::Click);

struct PointerTest : uitest::Ui {
  // A 300x300 reference box centred on the screen (screen 540..740 x 260..460 at 1280x720).
  dg::Image* centred(const char* name, dg::Transform* parent = nullptr) {
    return box(name, RectDesc::at({0.5f, 0.5f}, {0, 0}, {300, 300}), parent);
  }
  // The mask picks the event kinds this object handles. Kinds left out bubble on to an ancestor
  // that takes them, which the list and item test depends on. The returned recorder keeps the
  // latest event in last.
  Recorder* record(dg::Component* on, const char* name, uint8_t mask = dg::kAllPointerEvents) {
    return on->gameObject().addComponent<Recorder>(&log, name, mask);
  }
  const Vec2 mid{640, 360};
};

TEST_F(PointerTest, TopmostIsDrawnLast) {
  auto* below = centred("below");
  auto* above = centred("above");
  record(below, "below");
  record(above, "above");
  // A canvas of higher sortOrder draws over a canvas created later with a lower one.
  dg::Canvas* top = dg::Canvas::create(scene, "top", 5);
  dg::Canvas* low = dg::Canvas::create(scene, "low", -1);
  // Centred 100 px left of the screen's middle, this box spans about x 507..573. It overlaps the
  // left edge of the two large boxes, which start at 540, but stays clear of mid.
  record(box("onTop", RectDesc::at({0.5f, 0.5f}, {-150, 0}, {100, 100}), &top->transform()),
         "onTop");
  // Created last of all but on the canvas with sortOrder -1, so it must never show up in the log.
  record(box("onLow", RectDesc::at({0.5f, 0.5f}, {-150, 0}, {100, 100}), &low->transform()),
         "onLow");
  scene.activate();

  tap(0, mid);
  EXPECT_EQ(log, (Log{"above.Down@0", "above.Up@0", "above.Click@0"}));
  log.clear();
  tap(0, {540 + 10, 360});  // left edge zone where the two extra canvases overlap the boxes
  EXPECT_EQ(log, (Log{"onTop.Down@0", "onTop.Up@0", "onTop.Click@0"}));
  log.clear();
  tap(0, {100, 100});  // nothing there
  EXPECT_TRUE(log.empty());
}

TEST_F(PointerTest, EventsBubbleToTheFirstHandlerAndSkipInactive) {
  auto* panel = centred("panel");
  auto* child = box("icon", RectDesc::at({0.5f, 0.5f}, {0, 0}, {50, 50}),
                    &panel->rectTransform()->transform());
  record(panel, "panel");
  scene.activate();
  tap(1, mid);  // the icon has no handler: the panel takes it
  EXPECT_EQ(log, (Log{"panel.Down@1", "panel.Up@1", "panel.Click@1"}));
  // The event is delivered to the panel, yet its raycast field still names the icon, the object
  // actually hit.
  EXPECT_EQ(static_cast<Recorder*>(panel->gameObject().getComponent<Recorder>())
                ->last.pointerCurrentRaycast,
            &child->gameObject());
  log.clear();
  // Switching off the panel takes the icon below it out of the hit test too, so the tap finds
  // nothing.
  panel->gameObject().setActive(false);
  tap(1, mid);
  EXPECT_TRUE(log.empty());
}

TEST_F(PointerTest, PanelGroupsBlockOrSilence) {
  auto* under = centred("under");
  record(under, "under");
  auto* overlay = centred("overlay");
  record(overlay, "overlay");
  auto* group = overlay->gameObject().addComponent<dg::PanelGroup>();
  scene.activate();

  struct Case {
    const char* what;
    bool blocks, interactable;
    Log expect;
  } cases[] = {
      {"normal group: overlay on top takes it",
       true,
       true,
       {"overlay.Down@0", "overlay.Up@0", "overlay.Click@0"}},
      {"not blocking: the pointer passes through",
       false,
       true,
       {"under.Down@0", "under.Up@0", "under.Click@0"}},
      {"not interactable: overlay still covers, nobody gets it", true, false, {}},
  };
  // Every case sets both flags, so none depends on the one before it. The last shows that the two
  // differ: a group that blocks but is not interactable swallows the tap instead of passing it to
  // "under".
  for (const Case& c : cases) {
    group->blocksRaycasts = c.blocks;
    group->interactable = c.interactable;
    log.clear();
    tap(0, mid);
    EXPECT_EQ(log, c.expect) << c.what;
  }
}

TEST_F(PointerTest, WheelAndPedalWithTwoFingersAtOnce) {
  auto* wheel = box("wheel", RectDesc::at({0, 0}, {100, 100}, {400, 400}));
  auto* pedal = box("pedal", RectDesc::at({1, 0}, {-100, 100}, {200, 300}));
  record(wheel, "wheel");
  record(pedal, "pedal", kDownUpClick);
  scene.activate();
  // screenCenter() has y up while pointer frames have y down, so toScreen() flips it: the wheel's
  // centre (200, 200) becomes (200, 520).
  const Vec2 w0 = dg::UiSystem::toScreen(wheel->rectTransform()->screenCenter());
  const Vec2 p0 = dg::UiSystem::toScreen(pedal->rectTransform()->screenCenter());

  frame({{1, PointerPhase::Down, w0}, {2, PointerPhase::Down, p0}});
  EXPECT_EQ(dg::UiSystem::pressedPointerCount(), 2);
  // 30 px passes the drag threshold, so the wheel gets BeginDrag and Drag in the same frame. The
  // pedal's recorder takes no drag events.
  frame({{1, PointerPhase::Move, w0 + Vec2(30, 0)}, {2, PointerPhase::Move, p0 + Vec2(0, 1)}});
  // Pointer 2 is absent from this frame but stays pressed; only an Up ends its press.
  frame({{1, PointerPhase::Move, w0 + Vec2(60, -20)}});
  frame({{2, PointerPhase::Up, p0}});  // lifting the pedal finger leaves the wheel finger steering
  frame({{1, PointerPhase::Move, w0 + Vec2(80, -30)}});
  frame({{1, PointerPhase::Up, w0 + Vec2(80, -30)}});
  // The wheel still gets a Click after its drag, because the same object took both press and drag
  // and the finger lifted over it. EndDrag comes last.
  EXPECT_EQ(log, (Log{"wheel.Down@1", "pedal.Down@2", "wheel.BeginDrag@1", "wheel.Drag@1",
                      "wheel.Drag@1", "pedal.Up@2", "pedal.Click@2", "wheel.Drag@1", "wheel.Up@1",
                      "wheel.Click@1", "wheel.EndDrag@1"}));
  EXPECT_EQ(dg::UiSystem::pressedPointerCount(), 0);
}

TEST_F(PointerTest, DragsStayWithThePressedObject) {
  auto* wheel = centred("wheel");
  auto* other = box("other", RectDesc::at({0, 0}, {0, 0}, {300, 300}));
  auto* rec = record(wheel, "wheel");
  record(other, "other");
  scene.activate();
  frame({{0, PointerPhase::Down, mid}});
  frame({{0, PointerPhase::Move, mid + Vec2(4, 0)}});  // under the threshold: no drag yet
  EXPECT_EQ(log, (Log{"wheel.Down@0"}));
  // "other" covers x 0..200 and y 520..720 in window pixels, so the pointer is over it, yet the
  // drag still goes to the wheel. Only pointerCurrentRaycast reports "other".
  frame({{0, PointerPhase::Move, {50, 650}}});  // far off the wheel, over "other"
  EXPECT_EQ(log, (Log{"wheel.Down@0", "wheel.BeginDrag@0", "wheel.Drag@0"}));
  // positions are UI pixels, y up
  EXPECT_EQ(rec->last.position, Vec2(50, 720 - 650));
  EXPECT_EQ(rec->last.pressPosition, Vec2(640, 360));
  EXPECT_EQ(rec->last.pointerCurrentRaycast, &other->gameObject());
  frame({{0, PointerPhase::Up, {50, 650}}});  // released elsewhere: up and end drag, no click
  EXPECT_EQ(log, (Log{"wheel.Down@0", "wheel.BeginDrag@0", "wheel.Drag@0", "wheel.Up@0",
                      "wheel.EndDrag@0"}));
}

TEST_F(PointerTest, DragTakenByParentCancelsTheChildsPress) {
  auto* list = centred("list");
  auto* item = box("item", RectDesc::at({0.5f, 0.5f}, {0, 0}, {100, 100}),
                   &list->rectTransform()->transform());
  // Without Down, Up and Click the list cannot take the press, so the item gets it; the item in
  // turn ignores drags, which bubble up to the list.
  record(list, "list", dg::kAllPointerEvents & ~kDownUpClick);
  record(item, "item", kDownUpClick);
  scene.activate();
  frame({{0, PointerPhase::Down, mid}});
  // y 380 is still on the item, which reaches down to about 393, so its press ends because the
  // list took the drag, not because the pointer left.
  frame({{0, PointerPhase::Move, mid + Vec2(0, 20)}});
  frame({{0, PointerPhase::Up, mid}});
  // The item's Up arrives between the list's BeginDrag and first Drag. No Click follows, although
  // the finger lifts back over the item.
  EXPECT_EQ(log,
            (Log{"item.Down@0", "list.BeginDrag@0", "item.Up@0", "list.Drag@0", "list.EndDrag@0"}));
}

TEST_F(PointerTest, OddSequencesDoNotWedgePointers) {
  auto* b = centred("b");
  record(b, "b");
  scene.activate();
  frame({{3, PointerPhase::Up, mid}, {3, PointerPhase::Move, mid}});  // up and move with no down
  EXPECT_TRUE(log.empty());
  frame({{3, PointerPhase::Down, mid}});
  // The pointer is still over b, so closing the first press yields a Click as well as an Up before
  // the new Down.
  frame({{3, PointerPhase::Down, mid}});  // a lost up: the first press ends before the second
  frame({{3, PointerPhase::Up, mid}});
  EXPECT_EQ(log, (Log{"b.Down@3", "b.Up@3", "b.Click@3", "b.Down@3", "b.Up@3", "b.Click@3"}));
  EXPECT_EQ(dg::UiSystem::pressedPointerCount(), 0);
  // the pressed object destroyed mid-press: the up goes nowhere, nothing crashes
  log.clear();
  frame({{4, PointerPhase::Down, mid}});
  dg::GameObject::destroy(&b->gameObject());
  // An empty frame lets the destruction go through while pointer 4 is still held, so the Up that
  // follows has no target left.
  frame();
  frame({{4, PointerPhase::Up, mid}});
  EXPECT_EQ(log, (Log{"b.Down@4"}));
}

}  // namespace
