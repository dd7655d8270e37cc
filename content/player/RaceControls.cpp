/*
 * Builds the race screen's touch controls and connects them to the player's car. buildRaceControls
 * makes the canvas first and stores it in refs, because the wheel and the pedals hang their key
 * labels on it through keyHint. Pedals and the reset button call the car through small callbacks,
 * while the wheel is handed to SteeringWheelController. mirrorRaceControls works on the finished
 * canvas, so it must run after the build.
 */
#include "content/player/RaceControls.h"

#include "Assets/RaceCarController.h"
#include "Assets/SteeringWheelController.h"
#include "content/player/KeyHints.h"
#include "content/player/PedalControl.h"
#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"

namespace content {

using dg::Color;
using dg::RectDesc;
using dg::RectTransform;
using dg::Vec2;

namespace {

using ui::controlText;

// The controls' own shapes take the finger; their decorations do not.
dg::Image* touchable(dg::Image* img) {
  img->raycastTarget = true;
  return img;
}

// Looked up at each press instead of being kept by the callbacks, so the controls can be built
// before the car exists. The callers test for null and then do nothing.
RaceCarController* car() {
  return RaceCarController::instance.get();
}

// Lists a label with the keys of a control, for KeyHints on the race canvas.
void keyHint(TrackRefs& refs, dg::Text* label) {
  if (!label || !refs.raceCanvas) return;
  // All labels share one KeyHints, added with the first label. Without a canvas the label simply
  // stays unlisted.
  auto* hints = refs.raceCanvas->getComponent<KeyHints>();
  if (!hints) hints = refs.raceCanvas->addComponent<KeyHints>();
  hints->hints.push_back(&label->gameObject());
}

void buildWheel(TrackRefs& refs, dg::Transform* canvas) {
  dg::Scene& s = *refs.scene;
  // From the safe area's bottom left corner.
  const Vec2 pos(20.0f, 10.0f);
  const float size = 400.0f;
  // Pivot at the centre: the wheel turns about its middle.
  RectDesc at = RectDesc::at({0, 0}, pos + Vec2(size * 0.5f), {size, size});
  // The position now names the centre, which is why half the size is added to it: 20 + 200 = 220
  // across and 10 + 200 = 210 up. Changing the pivot alone would shift the wheel.
  at.pivot = {0.5f, 0.5f};
  // The drawn wheel is the control itself: it turns, the markers' frame below does not.
  RectTransform* wheel =
      ui::keepSafe(touchable(ui::image(s, "SteeringWheel", canvas, at, dg::Sprite::circle(256),
                                       Color{0.10f, 0.11f, 0.14f, 0.78f}))
                       ->rectTransform());
  ui::image(
      s, "Rim", &wheel->transform(),
      [] {
        RectDesc d = RectDesc::stretch();
        // On a stretched rect this is added to the parent's size, so the rim is 400 - 70 = 330
        // across.
        d.sizeDelta = {-70.0f, -70.0f};
        return d;
      }(),
      dg::Sprite::circle(256), Color{0.32f, 0.34f, 0.40f, 0.55f});
  ui::image(s, "Hub", &wheel->transform(), RectDesc::at({0.5f, 0.5f}, {0, 0}, {130, 130}),
            dg::Sprite::circle(128), Color{0.10f, 0.11f, 0.14f, 0.95f});
  // Spokes go to both sides and down, which leaves the top free for the mark. The pivot at a
  // spoke's foot lies on the hub's centre, so the rotation swings it around that point. Of its 150
  // length, 65 lies over the hub.
  for (float angle : {90.0f, -90.0f, 180.0f}) {
    RectDesc d = RectDesc::at({0.5f, 0.5f}, {0, 0}, {34, 150});
    d.pivot = {0.5f, 0.0f};
    d.rotation = angle;
    ui::image(s, "Spoke", &wheel->transform(), d, dg::Sprite::roundedRect(12),
              Color{0.10f, 0.11f, 0.14f, 0.95f}, ui::Fit::Sliced);
  }
  RectDesc top = RectDesc::at({0.5f, 1.0f}, {0, -6}, {46, 40});
  top.pivot = {0.5f, 1.0f};
  // A child of the wheel, so it turns along and shows how far the wheel is from straight.
  ui::image(s, "TopMark", &wheel->transform(), top, dg::Sprite::roundedRect(10),
            Color::rgb(255, 150, 30), ui::Fit::Sliced);
  // Placed on the canvas and not under the wheel, so the hint stays upright while the wheel turns.
  // It sits 4 above the wheel's top edge, at 10 + 400 + 4 = 414.
  keyHint(refs, ui::keepSafe(ui::label(
                    s, "WheelHint", canvas,
                    RectDesc::at({0, 0}, {pos.x, pos.y + size + 4.0f}, {size, 44}),
                    "\xE2\x86\x90  \xE2\x86\x92", controlText(34.0f).tinted({1, 1, 1, 0.75f}))));

  // A frame without size on the wheel's centre, with the same anchor and offset as the wheel. The
  // touch points under it keep their directions; as children of the wheel they would turn with it.
  // Move the wheel and this must move too.
  dg::GameObject* frame = s.createObject("WheelCentre", canvas);
  ui::keepSafe(
      frame->addComponent<RectTransform>(RectDesc::at({0, 0}, pos + Vec2(size * 0.5f), {0, 0})));
  RectDesc needle = RectDesc::at({0.5f, 0.5f}, {0, 0}, {14, 110});
  needle.pivot = {0.5f, 0.0f};
  // Built with zero alpha, so it is not visible at first.
  RectTransform* dogru =
      ui::image(s, "Dogru", &frame->transform(), needle, dg::Sprite::roundedRect(6),
                Color{1.0f, 0.6f, 0.15f, 0.0f}, ui::Fit::Sliced)
          ->rectTransform();
  dg::Transform* initial = &s.createObject("InitialTouch", &frame->transform())->transform();
  dg::Transform* current = &s.createObject("CurrentTouch", &frame->transform())->transform();
  dg::Transform* controller = &s.createObject("ControllerTouch", &frame->transform())->transform();

  auto* c = wheel->gameObject().addComponent<SteeringWheelController>();
  c->initialTouchPoint = initial;
  c->currentTouchPoint = current;
  c->controllerTouchPoint = controller;
  // The image that is touched is also the one that is drawn, so both fields name the same
  // transform.
  c->wheel = &wheel->transform();
  c->visualWheel = &wheel->transform();
  c->dogru = &dogru->transform();
  refs.steeringWheel = &wheel->gameObject();
}

// pos counts from the bottom right corner, so a negative x goes left. The label and the key sit at
// 0.38 and 0.62 of the height from the top, which fits them to pedals of different heights: about
// 125 and 205 on one 330 high.
void buildPedal(TrackRefs& refs, dg::Transform* canvas, const char* name, const char* text,
                const char* key, Vec2 pos, Vec2 size, const Color& color,
                std::function<void()> press, std::function<void()> release) {
  dg::Scene& s = *refs.scene;
  RectTransform* p =
      ui::keepSafe(touchable(ui::image(s, name, canvas, RectDesc::at({1, 0}, pos, size),
                                       dg::Sprite::roundedRect(36), color, ui::Fit::Sliced))
                       ->rectTransform());
  // Grip ridges like a real pedal.
  for (int i = 0; i < 3; ++i)
    ui::image(
        s, "Ridge", &p->transform(),
        RectDesc::at({0.5f, 0.0f}, {0, 40.0f + 28.0f * static_cast<float>(i)}, {size.x * 0.6f, 10}),
        dg::Sprite::roundedRect(5), Color{0, 0, 0, 0.22f}, ui::Fit::Sliced);
  ui::label(s, "Label", &p->transform(),
            RectDesc::at({0.5f, 1.0f}, {0, -size.y * 0.38f}, {size.x, 70}), text,
            controlText(46.0f));
  keyHint(refs, ui::label(s, "Key", &p->transform(),
                          RectDesc::at({0.5f, 1.0f}, {0, -size.y * 0.62f}, {size.x, 40}), key,
                          controlText(30.0f).tinted({1, 1, 1, 0.7f})));
  auto* pedal = p->gameObject().addComponent<PedalControl>();
  // PedalControl calls these two as a pair, so release must end whatever press starts.
  pedal->onPress = std::move(press);
  pedal->onRelease = std::move(release);
}

}  // namespace

void buildRaceControls(TrackRefs& refs) {
  dg::Scene& s = *refs.scene;
  dg::Canvas* canvas = dg::Canvas::create(s, "RaceCanvas", 0);
  dg::Transform* root = &canvas->transform();
  // Must be set before the wheel and pedals are built: keyHint reads it and skips the label when
  // it is null.
  refs.raceCanvas = &canvas->gameObject();

  buildWheel(refs, root);
  buildPedal(
      refs, root, "GasPedal", "GAS", "\xE2\x86\x91", {-10, 10}, {230, 330}, Color::rgb(46, 190, 96),
      [] {
        if (auto* c = car()) c->GiveGas();
      },
      [] {
        if (auto* c = car()) c->CutGas();
      });
  // The gas pedal covers 10 to 240 from the right edge and this one starts at 270, which leaves a
  // gap of 30 between them.
  buildPedal(
      refs, root, "BrakePedal", "BRAKE", "\xE2\x86\x93 / Space", {-270, 10}, {230, 250},
      Color::rgb(226, 64, 56),
      [] {
        if (auto* c = car()) c->StartBrake();
      },
      [] {
        if (auto* c = car()) c->EndBrake();
      });

  // Its lower edge at 290 is 30 above the brake pedal's top, 10 + 250 = 260. A change to the
  // brake's height has to keep this gap.
  RectTransform* respawn = ui::keepSafe(
      touchable(ui::image(s, "RespawnButton", root, RectDesc::at({1, 0}, {-330, 290}, {150, 150}),
                          dg::Sprite::circle(128), Color{0.10f, 0.11f, 0.14f, 0.78f}))
          ->rectTransform());
  ui::label(s, "Icon", &respawn->transform(), RectDesc::at({0.5f, 0.5f}, {0, 10}, {150, 90}),
            "\xE2\x86\xBA", controlText(72.0f));
  ui::label(s, "Label", &respawn->transform(), RectDesc::at({0.5f, 0.0f}, {0, 28}, {150, 30}),
            "RESET", controlText(24.0f).tinted({1, 1, 1, 0.8f}));
  // A click button and not a pedal, since a respawn is a single action with nothing to end on
  // release.
  auto* button = ui::clicks(respawn->gameObject().addComponent<dg::Button>());
  button->addListener(
      [] {
        if (auto* c = car()) c->RespawnCheckPoint();
      },
      true);
}

void mirrorRaceControls(dg::GameObject& raceCanvas) {
  dg::Transform& root = raceCanvas.transform();
  // Only direct children are flipped. Whatever lies inside a control keeps its layout, so labels
  // still read the right way. The wheel and its centre frame are both direct children and
  // therefore stay together.
  for (int i = 0; i < root.childCount(); ++i) {
    auto* rt = root.child(i)->gameObject().getComponent<RectTransform>();
    if (!rt) continue;
    const Vec2 lo = rt->anchorMin(), hi = rt->anchorMax(), pivot = rt->pivot();
    const Vec2 pos = rt->anchoredPosition();
    // The new left anchor comes from the old right one, which keeps the minimum below the maximum:
    // 0.2 to 0.6 becomes 0.4 to 0.8. The gas pedal goes from anchor 1, pivot 1 and x -10 to anchor
    // 0, pivot 0 and x 10. A second call would restore the first layout.
    rt->setAnchors({1.0f - hi.x, lo.y}, {1.0f - lo.x, hi.y});
    rt->setPivot({1.0f - pivot.x, pivot.y});
    rt->setAnchoredPosition({-pos.x, pos.y});
  }
}

}  // namespace content
