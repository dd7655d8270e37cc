#include "content/garage/GarageScene.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "Assets/AdManager.h"
#include "Assets/CylinderDragRotator.h"
#include "Assets/Market.h"
#include "Assets/MenuController.h"
#include "Assets/ProgressGuard.h"
#include "Assets/SceneNavigator.h"
#include "Assets/SoundManager.h"
#include "content/audio/Sounds.h"
#include "content/garage/GarageRoom.h"
#include "content/garage/TrackStrip.h"
#include "content/garage/WatchAdLabel.h"
#include "content/player/Cars.h"
#include "content/records/RaceClockHud.h"
#include "content/settings/SettingsUi.h"
#include "content/shell/NavigatorUi.h"
#include "content/shell/ScenePictures.h"
#include "content/tracks/TrackData.h"
#include "content/ui/UiKit.h"
#include "engine/ads/AdOverlay.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;

const Color kPanel{1.0f, 1.0f, 1.0f, 0.88f};
const Color kIdle{0.90f, 0.92f, 0.96f, 1.0f};
const Color kAccent{1.0f, 0.55f, 0.08f, 1.0f};
const Color kInk{0.12f, 0.14f, 0.20f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kPriceOk{0.10f, 0.55f, 0.25f, 1.0f};
const Color kPriceShort{0.82f, 0.16f, 0.14f, 1.0f};
constexpr int kPanelRadius = 28;
constexpr int kButtonRadius = 26;
// Reference px: the menu arrows on the screen's sides; the market's panels sit inside them.
constexpr float kArrowWidth = 120.0f;

// The garage lights its lamps brighter than a track does; the track's unit comes back with it.
class GarageLook : public dg::Component {
 public:
  float saved = dg::RenderSettings::pointLightScale;
  void Awake() override { dg::RenderSettings::pointLightScale = 0.06f; }
  void OnDestroy() override { dg::RenderSettings::pointLightScale = saved; }
};

// Holds a rect's centre a share of `area`'s height below its top, whatever its parent: the
// lock of a car sits above the car on the turntable, and the car stands at the same height
// share of the screen at every shape (the view keeps its vertical field of view).
class HoldBelowTop : public dg::Component {
 public:
  dg::Ref<dg::RectTransform> area;
  float share = 0.22f;
  void Start() override { place(); }
  void LateUpdate() override { place(); }

 private:
  void place() {
    auto* rt = gameObject().getComponent<dg::RectTransform>();
    dg::Transform* up = transform().parent();
    auto* parent = up ? up->gameObject().getComponent<dg::RectTransform>() : nullptr;
    dg::RectTransform* a = area.get();
    if (!rt || !parent || !a) return;
    const dg::UiRect ar = a->rect();
    const dg::Vec2 target = a->localToScreen({ar.center().x, ar.y + ar.height * (1.0f - share)});
    dg::Vec2 local;
    if (!parent->screenToLocal(target, local)) return;
    const dg::UiRect pr = parent->rect();
    const float anchorY = pr.y + rt->anchorMin().y * pr.height;
    const float y = local.y - anchorY + (rt->pivot().y - 0.5f) * rt->rect().height;
    const dg::Vec2 pos = rt->anchoredPosition();
    if (std::fabs(pos.y - y) > 0.01f) rt->setAnchoredPosition({pos.x, y});
  }
};

// The tick under the colour the car wears, on the strip of the selected car (a locked car on
// show has no colour of its own yet). The buttons move it; it starts at the stored choice.
class ColourMark : public dg::Component {
 public:
  dg::Ref<MenuController> menu;
  dg::Ref<dg::RectTransform> tick;
  int car = 0;
  int variant = 0;
  float firstX = 0.0f, step = 0.0f;  // centre of button 0 and the spacing, reference px
  void Start() override { variant = dg::Prefs::getInt("SelectedVariant", 0); }
  void LateUpdate() override {
    dg::RectTransform* t = tick.get();
    const MenuController* m = menu.get();
    if (!t || !m) return;
    const bool show =
        m->iteratorCar == car && m->selectedCar == car && variant >= 0 && variant < kVariantCount;
    if (t->gameObject().activeSelf() != show) t->gameObject().setActive(show);
    const float x = firstX + step * static_cast<float>(variant);
    if (show && t->anchoredPosition().x != x) t->setAnchoredPosition({x, t->anchoredPosition().y});
  }
};

// "UNLOCKED!" where the lock stood, for a moment once a car's lock goes; on game time, so it
// waits behind the ad (which stops the clock) and plays when the player is back.
class UnlockCheer : public dg::Component {
 public:
  std::vector<dg::Ref<dg::GameObject>> locks;
  dg::Ref<dg::PanelGroup> banner;
  static constexpr float kIn = 0.25f, kHold = 1.6f, kOut = 0.5f;
  void Start() override { show(0.0f); }
  void Update() override {
    // The locks as the menu's first frame left them (every Start has run by now).
    if (was_.empty()) {
      for (auto& l : locks) was_.push_back(l && l->activeSelf());
      return;
    }
    for (size_t i = 0; i < locks.size() && i < was_.size(); ++i) {
      const dg::GameObject* l = locks[i].get();
      const bool on = l && l->activeSelf();
      if (was_[i] && !on && l && l->transform().parent() &&
          l->transform().parent()->gameObject().activeInHierarchy())
        age_ = 0.0f;
      was_[i] = on;
    }
    if (age_ < 0.0f) return;
    age_ += dg::Time::deltaTime;
    const float a = age_ < kIn           ? age_ / kIn
                    : age_ < kIn + kHold ? 1.0f
                                         : 1.0f - (age_ - kIn - kHold) / kOut;
    show(std::clamp(a, 0.0f, 1.0f));
    if (age_ >= kIn + kHold + kOut) age_ = -1.0f;
  }
  float age() const { return age_; }

 private:
  void show(float alpha) {
    dg::PanelGroup* g = banner.get();
    if (!g) return;
    g->setAlpha(alpha);
    if (g->gameObject().activeSelf() != (alpha > 0.0f)) g->gameObject().setActive(alpha > 0.0f);
  }
  std::vector<bool> was_;
  float age_ = -1.0f;
};

// Keeps a right-pivoted label just left of a right-aligned text in its parent, `gap` px from
// its first glyph, and a pill behind both as wide as they are with `pad` either side.
class HugLeftOf : public dg::Component {
 public:
  dg::Ref<dg::Text> text;
  dg::Ref<dg::RectTransform> pill;
  float gap = 8.0f, pad = 28.0f, minWidth = 140.0f;
  void LateUpdate() override {
    dg::Text* t = text.get();
    auto* rt = gameObject().getComponent<dg::RectTransform>();
    if (!t || !rt) return;
    const float x = -width(*t) - gap;
    if (std::fabs(rt->anchoredPosition().x - x) > 0.01f)
      rt->setAnchoredPosition({x, rt->anchoredPosition().y});
    auto* own = gameObject().getComponent<dg::Text>();
    if (dg::RectTransform* p = pill.get(); p && own) {
      const float w = std::max(minWidth, pad + width(*own) - x + pad);
      if (std::fabs(p->sizeDelta().x - w) > 0.01f) p->setSizeDelta({w, p->sizeDelta().y});
    }
  }

 private:
  // Laid out at the scale it is drawn at (a cached layout, redone only when the text changes).
  static float width(dg::Text& t) {
    const dg::Vec3 s = t.transform().lossyScale();
    t.layout(std::max(std::fabs(s.x), std::fabs(s.y)));
    return t.preferredSize().x;
  }
};

// One panel a menu item, hidden until the menu fades it in. Its title stands in the top left
// corner, clear of the money and the gear on the right at every screen shape.
dg::PanelGroup* menuPanel(dg::Scene& scene, dg::Transform* root, const char* name,
                          const char* title, bool shown) {
  auto* rt = dg::RectTransform::create(scene, name, root, RectDesc::stretch());
  // The first panel takes touches once its fade-in is done; the others whenever they are shown.
  auto* group = rt->gameObject().addComponent<dg::PanelGroup>(0.0f, !shown, true);
  ui::keepSafe(rt);
  ui::label(scene, "Header", &rt->transform(),
            RectDesc::at({0.0f, 1.0f}, {8.0f, -5.0f}, {640.0f, 100.0f}), title,
            ui::TextStyle::outlined(72.0f, 0.5f).aligned(dg::TextAlign::MiddleLeft));
  rt->gameObject().setActive(shown);
  return group;
}

// The face of a colour button: the colour the car gets, for car 1 the main colour of its livery
// (the colour most of the texture has; its first pixel is a stripe).
Color swatch(int car, int variant) {
  if (car != 1) return carColors(car)[static_cast<size_t>(variant)];
  const auto& px = carTextures()[static_cast<size_t>(variant)]->pixels();
  std::map<uint32_t, int> counts;
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    ++counts[static_cast<uint32_t>(px[i]) << 16 | static_cast<uint32_t>(px[i + 1]) << 8 |
             px[i + 2]];
  if (counts.empty()) return kWhite;
  const auto most =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  return Color::rgb(static_cast<int>(most->first >> 16), static_cast<int>(most->first >> 8 & 0xff),
                    static_cast<int>(most->first & 0xff));
}

// Shows the frame of the upgrade whose buy screen is open (its description is the one shown).
class ChosenUpgrade : public dg::Component {
 public:
  dg::Ref<Market> market;
  std::vector<dg::Ref<dg::GameObject>> frames;
  void LateUpdate() override {
    const Market* m = market.get();
    if (!m) return;
    const dg::GameObject* screen = m->BuyScreen.get();
    const bool open = screen && screen->activeSelf();
    for (size_t i = 0; i < frames.size(); ++i) {
      const dg::GameObject* d =
          i < m->upgradeDescriptions.size() ? m->upgradeDescriptions[i].get() : nullptr;
      const bool show = open && d && d->activeSelf();
      if (dg::GameObject* f = frames[i].get(); f && f->activeSelf() != show) f->setActive(show);
    }
  }
};

// The price on the buy screen reads green when the money covers it and red when it does not,
// so a refused BUY is no surprise.
void tintPrice(Market& m) {
  dg::Text* t = m.priceText.get();
  if (!t) return;
  long long price = 0;
  const std::string& digits = t->text();
  const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), price);
  if (err != std::errc{} || end != digits.data() + digits.size()) return;
  const bool affordable = dg::Prefs::getInt("Money", 0) >= price;
  t->color = affordable ? kPriceOk : kPriceShort;
}

void buildMarket(dg::Scene& scene, dg::PanelGroup* item, Market* market, dg::Text* money) {
  dg::Transform* p = &item->transform();
  market->moneyText = money;
  const char* names[3] = {"MOTOR", "GAS", "JACK"};
  const char* about[3] = {"More motor power: a higher top speed.",
                          "Stronger gas: the car picks up speed sooner.",
                          "A quicker jack: back on the track faster after a respawn."};
  dg::Image* list =
      ui::panel(scene, "Upgrades", p,
                RectDesc::at({0.0f, 0.5f}, {kArrowWidth + 20.0f, 20.0f}, {640.0f, 540.0f}), kPanel,
                kPanelRadius);
  dg::Ref<Market> m = market;
  auto* chosen = list->gameObject().addComponent<ChosenUpgrade>();
  chosen->market = market;
  for (int u = 0; u < 3; ++u) {
    const float y = -25.0f - 170.0f * static_cast<float>(u);
    const std::string n = std::to_string(u);
    // A frame round the upgrade whose buy screen is open; drawn behind its button.
    dg::Image* frame = ui::image(
        scene, ("Upgrade" + n + "Chosen").c_str(), &list->transform(),
        RectDesc::at({0.0f, 1.0f}, {25.0f - 8.0f, y + 8.0f}, {210.0f + 16.0f, 150.0f + 16.0f}),
        dg::Sprite::roundedRect(30), kInk, ui::Fit::Sliced);
    frame->gameObject().setActive(false);
    chosen->frames.push_back(&frame->gameObject());
    ui::button(scene, ("Upgrade" + n + "Button").c_str(), &list->transform(),
               RectDesc::at({0.0f, 1.0f}, {25.0f, y}, {210.0f, 150.0f}), kAccent, kButtonRadius,
               names[u], ui::TextStyle::plain(46.0f, kWhite), [m, u] {
                 if (!m) return;
                 m->OpenBuyScreen(u);
                 tintPrice(*m);
               });
    auto* srt =
        dg::RectTransform::create(scene, ("Upgrade" + n + "Slider").c_str(), &list->transform(),
                                  RectDesc::at({0.0f, 1.0f}, {260.0f, y - 85.0f}, {355.0f, 44.0f}));
    srt->gameObject()
        .addComponent<dg::Image>(dg::Sprite::roundedRect(20), Color(0.8f, 0.82f, 0.86f, 1.0f))
        ->sliced = true;
    auto* fill = dg::RectTransform::create(scene, "Fill", &srt->transform(), RectDesc::stretch());
    fill->gameObject()
        .addComponent<dg::Image>(dg::Sprite::roundedRect(20), Color(0.16f, 0.70f, 0.35f, 1.0f))
        ->sliced = true;
    auto* slider =
        srt->gameObject().addComponent<dg::Slider>(dg::SliderDesc{0.0f, 1.0f, 0.05f, false});
    slider->setFillRect(fill);
    slider->setInteractable(false);
    market->upgradeSliders.push_back(slider);
    market->upgradeLevelTexts.push_back(
        ui::label(scene, ("Upgrade" + n + "Level").c_str(), &list->transform(),
                  RectDesc::at({0.0f, 1.0f}, {260.0f, y - 10.0f}, {355.0f, 70.0f}), "LVL: 1",
                  ui::TextStyle::plain(46.0f, kInk).aligned(dg::TextAlign::MiddleLeft)));
  }

  dg::Image* buy =
      ui::panel(scene, "BuyScreen", p,
                RectDesc::at({1.0f, 0.5f}, {-kArrowWidth - 20.0f, 0.0f}, {600.0f, 560.0f}), kPanel,
                kPanelRadius);
  dg::Transform* b = &buy->transform();
  for (int u = 0; u < 3; ++u) {
    dg::Text* d = ui::label(scene, ("Description" + std::to_string(u)).c_str(), b,
                            RectDesc::at({0.5f, 1.0f}, {0.0f, -30.0f}, {540.0f, 200.0f}), about[u],
                            ui::TextStyle::plain(42.0f, kInk));
    market->upgradeDescriptions.push_back(&d->gameObject());
  }
  ui::label(scene, "PriceCaption", b, RectDesc::at({0.5f, 1.0f}, {0.0f, -240.0f}, {540.0f, 50.0f}),
            "Price", ui::TextStyle::plain(40.0f, kInk));
  market->priceText =
      ui::label(scene, "PriceText", b, RectDesc::at({0.5f, 1.0f}, {0.0f, -290.0f}, {540.0f, 90.0f}),
                "1000", ui::TextStyle::plain(64.0f, kPriceOk));
  market->buyButton = ui::button(
      scene, "BuyButton", b, RectDesc::at({0.5f, 0.0f}, {-135.0f, 25.0f}, {250.0f, 130.0f}),
      Color(0.16f, 0.70f, 0.35f, 1.0f), kButtonRadius, "BUY", ui::TextStyle::plain(64.0f, kWhite));
  ui::button(scene, "CloseButton", b, RectDesc::at({0.5f, 0.0f}, {135.0f, 25.0f}, {250.0f, 130.0f}),
             kIdle, kButtonRadius, "CLOSE", ui::TextStyle::plain(52.0f, kInk), [m] {
               if (m) m->CloseBuyPanel();
             });
  buy->gameObject().setActive(false);
  market->BuyScreen = &buy->gameObject();
}

class GarageScene : public dg::SceneBuilder {
 public:
  void prepare(std::atomic<float>& progress) override {
    while (!prepareSlice(progress)) {
    }
  }
  // One scene picture a slice.
  bool prepareSlice(std::atomic<float>& progress) override { return pictures_.paintNext(progress); }

  void build(dg::Scene& scene) override {
    scene.createObject("GarageLook")->addComponent<GarageLook>();
    int shownCar = dg::Prefs::getInt("SelectedCar", 0);
    if (shownCar < 0 || shownCar >= kCarCount) shownCar = 0;
    GarageRoom room = buildGarageRoom(scene, shownCar);
    // The music alone carries the garage: as loud as a race with its engine.
    addSoundManager(scene, 0.8f, false);
    scene.createObject("AdManager")->addComponent<AdManager>();
    // The ad's close button clicks like every other button of the game.
    dg::AdOverlay::setButtonSound([] {
      if (SoundManager* sm = SoundManager::instance.get()) sm->PlaySound(sm->Button.get());
    });

    dg::Canvas* canvas = dg::Canvas::create(scene, "Canvas");
    dg::Transform* root = &canvas->transform();

    // The turntable takes drags anywhere on the screen behind the controls.
    auto* dragArea = dg::RectTransform::create(scene, "TurntableDrag", root, RectDesc::stretch());
    dragArea->gameObject().addComponent<dg::Image>(Color(0, 0, 0, 0));
    auto* rotator = dragArea->gameObject().addComponent<CylinderDragRotator>();
    rotator->cylinder = room.turntable;
    // A flick shows the car from another side and settles within 3 s (270 deg/s at 90 deg/s^2).
    rotator->friction = 90.0f;
    rotator->maxSpin = 270.0f;

    auto* menu = scene.createObject("MenuController")->addComponent<MenuController>();
    dg::Ref<MenuController> mc = menu;
    auto* market = scene.createObject("Market")->addComponent<Market>();

    // Panels, index = menu item.
    std::array<dg::PanelGroup*, 4> items{menuPanel(scene, root, "UpgradePanel", "UPGRADES", false),
                                         menuPanel(scene, root, "PCPanel", "TRACK", false),
                                         menuPanel(scene, root, "CarPanel", "YOUR CAR", true),
                                         menuPanel(scene, root, "DoorPanel", "OUTSIDE", false)};
    for (auto* i : items) menu->Canvases.push_back(i);

    // Money, top right (left of the settings gear): the pill grows with the sum, up to the
    // largest the store holds, 2147483647.
    dg::Image* pill = ui::keepSafe(ui::panel(
        scene, "MoneyPill", root, RectDesc::at({1.0f, 1.0f}, {-130.0f, -5.0f}, {440.0f, 100.0f}),
        Color(0.16f, 0.62f, 0.32f, 1.0f), 46));
    dg::Text* money = ui::keepSafe(ui::label(
        scene, "MoneyText", root, RectDesc::at({1.0f, 1.0f}, {-158.0f, -5.0f}, {340.0f, 100.0f}),
        "0", ui::TextStyle::plain(48.0f, kWhite).singleLine().aligned(dg::TextAlign::MiddleRight)));
    // The "$" stands just before the sum, however many digits it has.
    dg::Text* dollar = ui::label(scene, "MoneyCaption", &money->transform(),
                                 RectDesc::at({1.0f, 0.5f}, {-60.0f, 0.0f}, {50.0f, 100.0f}), "$",
                                 ui::TextStyle::plain(50.0f, Color(0.85f, 1.0f, 0.88f, 1.0f)));
    auto* hug = dollar->gameObject().addComponent<HugLeftOf>();
    hug->text = money;
    hug->pill = pill->rectTransform();
    buildMarket(scene, items[0], market, money);

    // Menu arrows on both screen edges.
    ui::keepSafe(ui::button(scene, "MenuLeftButton", root,
                            RectDesc::at({0.0f, 0.5f}, {0.0f, 120.0f}, {kArrowWidth, 170.0f}),
                            kAccent, kButtonRadius, "<", ui::TextStyle::plain(100.0f, kWhite),
                            [mc] {
                              if (mc) mc->ChangeMenuItem(false);
                            }));
    ui::keepSafe(ui::button(scene, "MenuRightButton", root,
                            RectDesc::at({1.0f, 0.5f}, {0.0f, 120.0f}, {kArrowWidth, 170.0f}),
                            kAccent, kButtonRadius, ">", ui::TextStyle::plain(100.0f, kWhite),
                            [mc] {
                              if (mc) mc->ChangeMenuItem(true);
                            }));

    // Car item: browse, colours and locks.
    dg::Transform* car = &items[2]->transform();
    ui::button(scene, "CarLeftButton", car,
               RectDesc::at({0.5f, 0.5f}, {-520.0f, 0.0f}, {150.0f, 150.0f}), kIdle, kButtonRadius,
               "<", ui::TextStyle::plain(90.0f, kInk), [mc] {
                 if (mc) mc->ChangeSelectedCar(false);
               });
    ui::button(scene, "CarRightButton", car,
               RectDesc::at({0.5f, 0.5f}, {520.0f, 0.0f}, {150.0f, 150.0f}), kIdle, kButtonRadius,
               ">", ui::TextStyle::plain(90.0f, kInk), [mc] {
                 if (mc) mc->ChangeSelectedCar(true);
               });
    for (int c = 0; c < kCarCount; ++c) {
      const std::string n = std::to_string(c);
      dg::Image* sel =
          ui::panel(scene, ("ColorSelector" + n).c_str(), car,
                    RectDesc::at({0.5f, 0.0f}, {0.0f, 185.0f}, {720.0f, 140.0f}), kPanel, 40);
      auto* mark = sel->gameObject().addComponent<ColourMark>();
      dg::Ref<ColourMark> markRef = mark;
      for (int v = 0; v < kVariantCount; ++v) {
        dg::Button* b =
            ui::button(scene, ("ColorButton" + std::to_string(v)).c_str(), &sel->transform(),
                       RectDesc::at({0.0f, 0.5f}, {25.0f + 140.0f * static_cast<float>(v), 0.0f},
                                    {110.0f, 110.0f}),
                       swatch(c, v), kButtonRadius, "", {}, [mc, v, markRef] {
                         if (mc) mc->PickColor(v);
                         if (ColourMark* m = markRef.get()) m->variant = v;
                       });
        // Car 1 wears a livery: its buttons show the pattern itself, stripes and all. (Car 1
        // takes no colour from its button images, so the extra image changes no choice.)
        if (c == 1) {
          RectDesc inset = RectDesc::stretch();
          inset.sizeDelta = {-24.0f, -24.0f};
          dg::Sprite pattern;
          pattern.texture = carTextures()[static_cast<size_t>(v)];
          ui::image(scene, "Livery", &b->transform(), inset, pattern, kWhite, ui::Fit::Aspect);
        }
      }
      // After the buttons, so the menu still finds colour button v as image v + 1.
      dg::Image* tick = ui::image(scene, "ColourTick", &sel->transform(),
                                  RectDesc::at({0.0f, 0.0f}, {80.0f, 3.0f}, {70.0f, 10.0f}),
                                  dg::Sprite::roundedRect(5), kAccent, ui::Fit::Sliced);
      tick->rectTransform()->setPivot({0.5f, 0.0f});
      mark->menu = mc;
      mark->tick = tick->rectTransform();
      mark->car = c;
      mark->firstX = 80.0f;
      mark->step = 140.0f;
      if (c > 0) {
        // One strip above the car, so the car it locks stays in full view.
        dg::Image* lock = ui::panel(scene, "CarLock", &sel->transform(),
                                    RectDesc::at({0.5f, 1.0f}, {0.0f, 330.0f}, {880.0f, 130.0f}),
                                    Color(0.10f, 0.11f, 0.16f, 0.82f), 40);
        auto* hold = lock->gameObject().addComponent<HoldBelowTop>();
        hold->area = car->gameObject().getComponent<dg::RectTransform>();
        ui::label(scene, "Locked", &lock->transform(),
                  RectDesc::at({0.0f, 0.5f}, {20.0f, 0.0f}, {240.0f, 90.0f}), "LOCKED",
                  ui::TextStyle::plain(50.0f, Color(1.0f, 0.80f, 0.25f, 1.0f)).singleLine());
        auto* ad =
            ui::button(scene, "WatchAdButton", &lock->transform(),
                       RectDesc::at({1.0f, 0.5f}, {-15.0f, 0.0f}, {590.0f, 104.0f}), kAccent,
                       kButtonRadius, "WATCH AD TO UNLOCK", ui::TextStyle::plain(42.0f, kWhite));
        ui::clicks(ad);
        ad->gameObject().addComponent<WatchAdLabel>()->label =
            ad->gameObject().getComponentInChildren<dg::Text>();
        menu->reklamButtons.push_back(ad);
        menu->CarLocks.push_back(&lock->gameObject());
      }
      sel->gameObject().setActive(false);
      menu->ColorSelectors.push_back(&sel->gameObject());
    }

    {
      dg::RectTransform* cheerRect = ui::box(
          scene, "UnlockCheer", car, RectDesc::at({0.5f, 1.0f}, {0.0f, -200.0f}, {640.0f, 130.0f}));
      cheerRect->setPivot({0.5f, 0.5f});
      auto* group = cheerRect->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
      ui::panel(scene, "Back", &cheerRect->transform(), RectDesc::stretch(),
                Color(0.10f, 0.11f, 0.16f, 0.82f), 40)
          ->raycastTarget = false;
      ui::label(scene, "Text", &cheerRect->transform(), RectDesc::stretch(), "UNLOCKED!",
                ui::TextStyle::shadowed(64.0f, 0.5f).tinted(Color(0.55f, 1.0f, 0.55f, 1.0f)));
      auto* hold = cheerRect->gameObject().addComponent<HoldBelowTop>();
      hold->area = car->gameObject().getComponent<dg::RectTransform>();
      auto* cheer = scene.createObject("UnlockCheerer", car)->addComponent<UnlockCheer>();
      cheer->banner = group;
      for (auto& l : menu->CarLocks) cheer->locks.push_back(l);
    }

    // Computer item: the track arrows (the screen in the room shows the track).
    dg::Transform* pc = &items[1]->transform();
    ui::button(scene, "MapLeftButton", pc,
               RectDesc::at({0.5f, 0.0f}, {-200.0f, 250.0f}, {260.0f, 150.0f}), kIdle,
               kButtonRadius, "<", ui::TextStyle::plain(90.0f, kInk), [mc] {
                 if (mc) mc->ChangeMap(false);
               });
    ui::button(scene, "MapRightButton", pc,
               RectDesc::at({0.5f, 0.0f}, {200.0f, 250.0f}, {260.0f, 150.0f}), kIdle, kButtonRadius,
               ">", ui::TextStyle::plain(90.0f, kInk), [mc] {
                 if (mc) mc->ChangeMap(true);
               });

    // The race set-up strip at the bottom: tracks and difficulty, on every item.
    buildTrackStrip(scene, root, menu);
    dg::Image* diff = ui::keepSafe(ui::panel(
        scene, "DifficultyPanel", root, RectDesc::at({0.5f, 0.0f}, {0.0f, 0.0f}, {536.0f, 157.0f}),
        kPanel, kPanelRadius));
    const char* diffButtons[3] = {"EasyButton", "MediumButton", "HardButton"};
    const char* diffNames[3] = {"EASY", "MEDIUM", "HARD"};
    for (int z = 0; z < 3; ++z) {
      dg::Button* b =
          ui::button(scene, diffButtons[z], &diff->transform(),
                     RectDesc::at({0.0f, 0.5f}, {14.0f + 174.0f * static_cast<float>(z), 0.0f},
                                  {160.0f, 125.0f}),
                     kIdle, kButtonRadius, diffNames[z],
                     ui::TextStyle::plain(34.0f, kInk).singleLine(), [mc, z] {
                       if (mc) mc->PickZorluk(z);
                     });
      dg::Image* tick =
          ui::panel(scene, "Tick", &b->transform(),
                    RectDesc::at({0.5f, 0.0f}, {0.0f, 8.0f}, {120.0f, 12.0f}), kAccent, 6);
      tick->raycastTarget = false;
      tick->gameObject().setActive(false);
      menu->ZorlukTicks.push_back(&tick->gameObject());
    }

    // Room wiring.
    menu->PCCam = room.pcCam;
    menu->CarCam = room.carCam;
    menu->DoorCam = room.doorCam;
    menu->UpgradeCam = room.upgradeCam;
    menu->Door = room.door;
    menu->Sun = room.sun;
    menu->animationTime = kDoorSeconds;
    for (auto* l : room.carLights) menu->CarLights.push_back(l);
    for (auto* l : room.upgradeLights) menu->UpgradeLights.push_back(l);
    for (auto* c : room.cars) menu->Cars.push_back(c);
    for (auto* c : room.upgradeCars) menu->UpgradeCars.push_back(c);
    menu->ArcadeColors = carTextures();
    menu->PCEkrani = room.pcScreen;
    market->Toz = room.dust;
    // The car lights come up with the garage, as the car item is the first one shown.
    for (auto* l : room.carLights) l->intensity = 50.0f;

    SceneNavigator* nav = addSceneNavigator(scene, &canvas->gameObject());
    dg::Ref<SceneNavigator> navRef = nav;
    dg::Button* race = ui::button(
        scene, "RaceButton", root, RectDesc::at({1.0f, 0.0f}, {0.0f, 0.0f}, {340.0f, 157.0f}),
        kAccent, kButtonRadius, "RACE", ui::TextStyle::plain(92.0f, kWhite), [navRef] {
          if (navRef) navRef->ChangeScene();
        });
    ui::keepSafe(race);
    ui::clicks(race);
    // The race leaves through the navigator's overlay, so the menu keeps no overlay of its own.

    addSettings(scene);
    addProgressGuard(scene, nav);
  }

 private:
  // In front of the garage and its settings (under the loading overlay) while the store cannot
  // be read.
  static void addProgressGuard(dg::Scene& scene, SceneNavigator* nav) {
    dg::Canvas* canvas = dg::Canvas::create(scene, "ProgressCanvas", 80);
    dg::Transform* root = &canvas->transform();
    auto* guard = scene.createObject("ProgressGuard", root)->addComponent<ProgressGuard>();
    guard->navigator = nav;
    dg::Image* panel = ui::panel(scene, "ProgressPanel", root, RectDesc::stretch(),
                                 Color(0.06f, 0.07f, 0.10f, 0.97f));
    dg::Transform* p = &panel->transform();
    ui::keepSafe(ui::label(scene, "Message", p,
                           RectDesc::at({0.5f, 0.5f}, {0.0f, 170.0f}, {1400.0f, 110.0f}),
                           "PROGRESS CANNOT BE LOADED", ui::TextStyle::plain(76.0f, kWhite)));
    ui::keepSafe(
        ui::label(scene, "Detail", p, RectDesc::at({0.5f, 0.5f}, {0.0f, 30.0f}, {1400.0f, 130.0f}),
                  "Your saved game is left as it is. Close other copies of the game and try again.",
                  ui::TextStyle::plain(44.0f, Color(0.85f, 0.87f, 0.92f, 1.0f))));
    dg::Ref<ProgressGuard> g = guard;
    ui::keepSafe(ui::button(scene, "RetryButton", p,
                            RectDesc::at({0.5f, 0.5f}, {0.0f, -160.0f}, {380.0f, 150.0f}), kAccent,
                            kButtonRadius, "RETRY", ui::TextStyle::plain(80.0f, kWhite), [g] {
                              if (ProgressGuard* pg = g.get()) pg->Retry();
                            }));
    guard->Panel = &panel->gameObject();
  }

  ScenePicturePainter pictures_;
};

}  // namespace

std::unique_ptr<dg::SceneBuilder> makeGarageScene() {
  return std::make_unique<GarageScene>();
}

}  // namespace content
