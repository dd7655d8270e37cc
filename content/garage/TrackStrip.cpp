#include "content/garage/TrackStrip.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Assets/MenuController.h"
#include "content/garage/GarageLayout.h"
#include "content/garage/LabelFit.h"
#include "content/records/RaceClockHud.h"
#include "content/shell/ScenePictures.h"
#include "content/tracks/TrackCatalog.h"
#include "content/ui/Palette.h"
#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;
using namespace ui::palette;
using ui::plainText;

const Color kDotOn{kInk.r, kInk.g, kInk.b, 0.9f};
const Color kDotOff{kInk.r, kInk.g, kInk.b, 0.25f};
constexpr int kVisible = 2;       // pictures the strip shows at once
constexpr float kStep = 224.0f;   // reference px from one picture to the next
constexpr float kFirstX = 16.0f;  // the first picture's left edge in the strip

// Moves the track pictures so that the window [first, first + visible) is in view and the rest
// hidden; follows the menu's choice and drags across the strip.
class TrackStripView : public dg::Component, public dg::PointerHandler {
 public:
  dg::Ref<MenuController> menu;
  /// Per track: its picture button and its frame (siblings in the strip, moved together).
  std::vector<dg::Ref<dg::RectTransform>> buttons;
  std::vector<dg::Ref<dg::RectTransform>> marks;
  /// The name across the top of each picture; the chosen one's name is on its frame's tab.
  std::vector<dg::Ref<dg::GameObject>> names;
  std::vector<dg::Ref<dg::Image>> dots;

  void Start() override {
    first_ = stripWindowStart(0, selected(), kVisible, count());
    layout();
  }

  void Update() override {
    const int sel = selected();
    if (sel == shownSelection_) return;
    shownSelection_ = sel;
    first_ = stripWindowStart(first_, sel, kVisible, count());
    layout();
  }

  bool handles(dg::PointerEventKind k) const override {
    return k == dg::PointerEventKind::BeginDrag || k == dg::PointerEventKind::Drag ||
           k == dg::PointerEventKind::EndDrag;
  }
  void OnBeginDrag(dg::PointerEventData&) override { drag_ = 0.0f; }
  void OnDrag(dg::PointerEventData& e) override {
    // A drag moves the window, not the choice: half a picture's width scrolls one track.
    const float scale = uiScale();
    drag_ += e.delta.x / scale;
    while (drag_ > kStep * 0.5f && first_ > 0) {
      --first_;
      drag_ -= kStep;
      layout();
    }
    while (drag_ < -kStep * 0.5f && first_ + kVisible < count()) {
      ++first_;
      drag_ += kStep;
      layout();
    }
  }
  void OnEndDrag(dg::PointerEventData&) override { drag_ = 0.0f; }

  int first() const { return first_; }

 private:
  int count() const { return static_cast<int>(buttons.size()); }
  int selected() const {
    const MenuController* m = menu.get();
    return m ? m->selectedMapSlot() : -1;
  }
  // Screen px per reference px, read from the strip's own size on screen.
  float uiScale() {
    auto* rt = gameObject().getComponent<dg::RectTransform>();
    if (!rt) return 1.0f;
    const float w = rt->rect().width, ref = rt->sizeDelta().x;
    return w > 1.0f && ref > 1.0f ? w / ref : 1.0f;
  }
  void layout() {
    const int sel = selected();
    for (int k = 0; k < count(); ++k) {
      const bool shown = k >= first_ && k < first_ + kVisible;
      const float x = kFirstX + kStep * static_cast<float>(k - first_);
      if (dg::RectTransform* b = buttons[static_cast<size_t>(k)].get()) {
        b->gameObject().setActive(shown);
        b->setAnchoredPosition({x, 0.0f});
      }
      if (k < static_cast<int>(marks.size()))
        if (dg::RectTransform* m = marks[static_cast<size_t>(k)].get()) {
          m->gameObject().setActive(shown && k == sel);
          m->setAnchoredPosition({x - 6.0f, 17.0f});
        }
    }
    for (int k = 0; k < static_cast<int>(names.size()); ++k)
      if (dg::GameObject* n = names[static_cast<size_t>(k)].get()) n->setActive(k != sel);
    for (int k = 0; k < static_cast<int>(dots.size()); ++k)
      if (dg::Image* d = dots[static_cast<size_t>(k)].get())
        d->color = k >= first_ && k < first_ + kVisible ? kDotOn : kDotOff;
  }

  int first_ = 0;
  int shownSelection_ = -2;
  float drag_ = 0.0f;
};

}  // namespace

int stripWindowStart(int first, int selected, int visible, int count) {
  const int last = std::max(0, count - visible);
  if (selected >= 0) {
    if (selected < first) first = selected;
    if (selected >= first + visible) first = selected - visible + 1;
  }
  return std::clamp(first, 0, last);
}

void buildTrackStrip(dg::Scene& scene, dg::Transform* root, MenuController* menu) {
  const std::vector<int>& order = trackScenes();
  const std::vector<dg::Sprite> pictures = scenePictures();
  auto pictureOf = [&pictures](int track) {
    const size_t i = static_cast<size_t>(std::max(0, track - 1));
    return i < pictures.size() ? pictures[i] : dg::Sprite{};
  };
  if (menu) {
    menu->trackOrder = order;
    menu->MapSS.clear();
    for (int track : order) menu->MapSS.push_back(pictureOf(track).texture);
  }
  dg::Image* strip = ui::keepSafe(ui::panel(
      scene, "TrackPanel", root, RectDesc::at({0.0f, 0.0f}, {0.0f, 0.0f}, {468.0f, 157.0f}),
      kGaragePanel, kPanelRadius));
  auto* view = strip->gameObject().addComponent<TrackStripView>();
  view->menu = menu;
  dg::Ref<MenuController> mc = menu;
  std::vector<dg::Transform*> trackPictures;
  for (size_t t = 0; t < order.size(); ++t) {
    const int track = order[t];
    const std::string id = "Track" + std::to_string(track);
    // The chosen track wears a frame with its name on a tab above, as the difficulty wears
    // its tick.
    dg::Image* mark =
        ui::image(scene, (id + "Mark").c_str(), &strip->transform(),
                  RectDesc::at({0.0f, 0.5f}, {kFirstX - 6.0f, 17.0f}, {224.0f, 171.0f}),
                  dg::Sprite::roundedRect(26), kGarageAccent, ui::Fit::Sliced);
    // Names come from the track files: each is fitted to its tab and its strip.
    fitLabel(*ui::label(scene, "Name", &mark->transform(),
                        RectDesc::at({0.5f, 1.0f}, {0.0f, -3.0f}, {212.0f, 34.0f}),
                        trackTitle(track), plainText(26.0f, kWhite).singleLine()),
             212.0f, 12.0f);
    mark->gameObject().setActive(false);
    if (menu) menu->MapMarks.push_back(&mark->gameObject());
    dg::Button* b = ui::button(scene, (id + "Button").c_str(), &strip->transform(),
                               RectDesc::at({0.0f, 0.5f}, {kFirstX, 0.0f}, {212.0f, 125.0f}),
                               kWhite, kButtonRadius, "", {}, [mc, track] {
                                 if (MenuController* m = mc.get()) m->SelectMap(track);
                               });
    dg::Image* pic = ui::image(scene, "Picture", &b->transform(),
                               RectDesc::at({0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 113.0f}),
                               pictureOf(track), kWhite, ui::Fit::Aspect);
    trackPictures.push_back(&pic->transform());
    RectDesc top = RectDesc::at({0.5f, 1.0f}, {0, 0}, {0, 30});
    top.anchorMin = dg::Vec2(0.0f, 1.0f);
    top.anchorMax = dg::Vec2(1.0f, 1.0f);
    dg::Image* nameStrip =
        ui::image(scene, "NameStrip", &pic->transform(), top, dg::Sprite{}, Color{0, 0, 0, 0.55f});
    fitLabel(*ui::label(scene, "Name", &nameStrip->transform(), RectDesc::stretch(),
                        trackTitle(track), plainText(22.0f, kWhite).singleLine()),
             200.0f, 10.0f);
    view->names.emplace_back(&nameStrip->gameObject());
    view->buttons.emplace_back(b->gameObject().getComponent<dg::RectTransform>());
    view->marks.emplace_back(mark->gameObject().getComponent<dg::RectTransform>());
  }
  if (order.size() > static_cast<size_t>(kVisible)) {
    const float n = static_cast<float>(order.size());
    // A column of dots in the strip's right margin, one a track, the ones in view dark.
    for (size_t t = 0; t < order.size(); ++t) {
      const float y = ((n - 1.0f) * 0.5f - static_cast<float>(t)) * 14.0f;
      view->dots.emplace_back(ui::image(scene, "StripDot", &strip->transform(),
                                        RectDesc::at({1.0f, 0.5f}, {-3.0f, y}, {7.0f, 7.0f}),
                                        dg::Sprite::roundedRect(4), kDotOff));
    }
  }
  addTrackBestTimes(scene, trackPictures, order);
}

}  // namespace content
