#include "content/garage/GarageScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Assets/AdManager.h"
#include "Assets/CylinderDragRotator.h"
#include "Assets/Market.h"
#include "Assets/MenuController.h"
#include "Assets/ProgressGuard.h"
#include "Assets/SceneNavigator.h"
#include "Assets/SoundManager.h"
#include "Assets/StoreKeys.h"
#include "content/audio/Sounds.h"
#include "content/garage/CarCard.h"
#include "content/garage/ClearOf.h"
#include "content/garage/ColourMark.h"
#include "content/garage/GarageLayout.h"
#include "content/garage/GarageLook.h"
#include "content/garage/GarageRoom.h"
#include "content/garage/HoldBelowTop.h"
#include "content/garage/HugLeftOf.h"
#include "content/garage/LabelFit.h"
#include "content/garage/MarketUi.h"
#include "content/garage/MenuTabs.h"
#include "content/garage/RaceModeToggle.h"
#include "content/garage/TrackStrip.h"
#include "content/garage/UnlockCheer.h"
#include "content/garage/WatchAdLabel.h"
#include "content/player/Cars.h"
#include "content/records/RaceClockHud.h"
#include "content/settings/SettingsUi.h"
#include "content/shell/NavigatorUi.h"
#include "content/shell/ScenePictures.h"
#include "content/tracks/TrackData.h"
#include "content/ui/Palette.h"
#include "content/ui/TextStyles.h"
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

using namespace ui::palette;
using ui::plainText;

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
            ui::titleText(72.0f).aligned(dg::TextAlign::MiddleLeft));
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

// Money, top right (left of the settings gear): the pill grows with the sum, up to the largest
// the store holds, 2147483647.
dg::Text* addMoney(dg::Scene& scene, dg::Transform* root) {
  dg::Image* pill = ui::keepSafe(
      ui::panel(scene, "MoneyPill", root,
                RectDesc::at({1.0f, 1.0f}, {-130.0f, -5.0f}, {500.0f, 100.0f}), kMoneyPill, 46));
  dg::Text* money = ui::keepSafe(ui::label(
      scene, "MoneyText", root, RectDesc::at({1.0f, 1.0f}, {-158.0f, -5.0f}, {400.0f, 100.0f}), "0",
      plainText(48.0f, kWhite).singleLine().aligned(dg::TextAlign::MiddleRight)));
  // The "$" stands just before the sum, however many digits it has.
  dg::Text* dollar = ui::label(scene, "MoneyCaption", &money->transform(),
                               RectDesc::at({1.0f, 0.5f}, {-60.0f, 0.0f}, {50.0f, 100.0f}), "$",
                               plainText(50.0f, kMoneySign));
  auto* hug = dollar->gameObject().addComponent<HugLeftOf>();
  hug->text = money;
  hug->pill = pill->rectTransform();
  return money;
}

// The menu items' titles, index = menu item.
constexpr const char* kItemTitles[4] = {"UPGRADES", "TRACK", "YOUR CAR", "OUTSIDE"};

// The menu's tabs on both screen edges: orange, square-cornered to the edge, a chevron over the
// name of the item they lead to. They move between screens; the round buttons on an item
// browse what it shows.
void addMenuArrows(dg::Scene& scene, dg::Transform* root, dg::Ref<MenuController> mc) {
  auto* tabs = scene.createObject("MenuTabs")->addComponent<MenuTabs>();
  tabs->menu = mc;
  for (int right = 0; right < 2; ++right) {
    const float edge = right ? 1.0f : 0.0f;
    dg::Button* b =
        ui::keepSafe(ui::button(scene, right ? "MenuRightButton" : "MenuLeftButton", root,
                                RectDesc::at({edge, 0.5f}, {0.0f, 0.0f}, {kArrowWidth, kTabHeight}),
                                kGarageAccent, kButtonRadius, "", {}, [mc, right] {
                                  if (mc) mc->ChangeMenuItem(right != 0);
                                }));
    dg::Text* chevron = ui::label(scene, "Chevron", &b->transform(),
                                  RectDesc::at({0.5f, 1.0f}, {0.0f, -6.0f}, {kArrowWidth, 120.0f}),
                                  right ? ">" : "<", plainText(96.0f, kWhite).singleLine());
    dg::Text* name = ui::label(scene, "Label", &b->transform(),
                               RectDesc::at({0.5f, 0.0f}, {0.0f, 30.0f}, {kArrowWidth, 40.0f}),
                               kItemTitles[0], plainText(20.0f, kWhite).singleLine());
    (right ? tabs->rightName : tabs->leftName) = name;
    (right ? tabs->rightChevron : tabs->leftChevron) = chevron;
    (right ? tabs->rightFace : tabs->leftFace) = b->gameObject().getComponent<dg::Image>();
  }
  // One size for every name, the longest fitting the tab with room to spare.
  float size = 20.0f;
  for (const char* title : kItemTitles) {
    tabs->leftName->setFontSize(20.0f);
    tabs->leftName->setText(title);
    fitLabel(*tabs->leftName, kArrowWidth, 12.0f);
    size = std::min(size, tabs->leftName->fontSize());
  }
  tabs->leftName->setFontSize(size);
  tabs->rightName->setFontSize(size);
  for (int i = 0; i < 4; ++i) tabs->titles[static_cast<size_t>(i)] = kItemTitles[i];
}

// A pair of round "<" ">" buttons on a menu item, for what the item browses: dark discs with a
// white chevron, unlike the menu's orange tabs.
void addBrowseButtons(dg::Scene& scene, dg::Transform* item, const char* left, const char* right,
                      const RectDesc& leftRect, const RectDesc& rightRect,
                      std::function<void(bool)> browse) {
  for (int r = 0; r < 2; ++r) {
    const RectDesc& rect = r ? rightRect : leftRect;
    dg::Button* b = ui::button(scene, r ? right : left, item, rect, kBrowseRing,
                               static_cast<int>(rect.sizeDelta.x / 2.0f), "", {},
                               [browse, r] { browse(r != 0); });
    // The ring makes the disc read as a button over the light floor and over the dark screen.
    RectDesc inset = RectDesc::stretch();
    inset.sizeDelta = {-10.0f, -10.0f};
    ui::image(scene, "Disc", &b->transform(), inset,
              dg::Sprite::roundedRect(static_cast<int>(rect.sizeDelta.x / 2.0f) - 5), kBrowseDisc,
              ui::Fit::Sliced);
    // The chevron sits a little toward its side, as the glyph's ink is off centre.
    ui::label(scene, "Label", &b->transform(),
              RectDesc::at({0.5f, 0.5f}, {r ? 4.0f : -4.0f, 6.0f}, rect.sizeDelta), r ? ">" : "<",
              plainText(rect.sizeDelta.x * 0.56f, kWhite).singleLine());
  }
}

// The strip of a locked car: above the car, so the car it locks stays in full view, with the
// button of the ad that unlocks it.
void addCarLock(dg::Scene& scene, dg::Transform* strip, dg::Transform* carItem,
                MenuController* menu) {
  dg::RectTransform* card =
      carItem->find("CarCard")->gameObject().getComponent<dg::RectTransform>();
  dg::Image* lock =
      ui::panel(scene, "CarLock", strip,
                RectDesc::at({0.5f, 1.0f}, {0.0f, 330.0f}, {880.0f, 130.0f}), kLockStrip, 40);
  auto* hold = lock->gameObject().addComponent<HoldBelowTop>();
  hold->area = carItem->gameObject().getComponent<dg::RectTransform>();
  lock->gameObject().addComponent<ClearOf>()->other = card;
  ui::label(scene, "Locked", &lock->transform(),
            RectDesc::at({0.0f, 0.5f}, {20.0f, 0.0f}, {240.0f, 90.0f}), "LOCKED",
            plainText(50.0f, kLocked).singleLine());
  auto* ad = ui::button(scene, "WatchAdButton", &lock->transform(),
                        RectDesc::at({1.0f, 0.5f}, {-15.0f, 0.0f}, {590.0f, 104.0f}), kGarageAccent,
                        kButtonRadius, "WATCH AD TO UNLOCK", plainText(42.0f, kWhite));
  ui::clicks(ad);
  ad->gameObject().addComponent<WatchAdLabel>()->label =
      ad->gameObject().getComponentInChildren<dg::Text>();
  menu->reklamButtons.push_back(ad);
  menu->CarLocks.push_back(&lock->gameObject());
}

// The colour buttons of car `c` with the tick under the chosen one, and for a car that can be
// locked its lock; shown while the car is.
void addColourStrip(dg::Scene& scene, dg::Transform* carItem, MenuController* menu, int c,
                    LockedCarShow* show) {
  dg::Ref<MenuController> mc = menu;
  dg::Ref<LockedCarShow> showRef = show;
  dg::Image* sel =
      ui::panel(scene, ("ColorSelector" + std::to_string(c)).c_str(), carItem,
                RectDesc::at({0.5f, 0.0f}, {0.0f, 185.0f}, {720.0f, 140.0f}), kSwatchTray, 40);
  auto* mark = sel->gameObject().addComponent<ColourMark>();
  dg::Ref<ColourMark> markRef = mark;
  for (int v = 0; v < kVariantCount; ++v) {
    dg::Button* b =
        ui::button(scene, ("ColorButton" + std::to_string(v)).c_str(), &sel->transform(),
                   RectDesc::at({0.0f, 0.5f}, {25.0f + 140.0f * static_cast<float>(v), 0.0f},
                                {110.0f, 110.0f}),
                   swatch(c, v), kButtonRadius, "", {}, [mc, v, markRef, showRef] {
                     if (mc) mc->PickColor(v);
                     if (ColourMark* m = markRef.get()) m->variant = v;
                     if (LockedCarShow* s = showRef.get()) s->picked(v);
                   });
    // Car 1 wears a livery: its buttons show the pattern itself, stripes and all. (Car 1 takes
    // no colour from its button images, so the extra image changes no choice.)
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
                              dg::Sprite::roundedRect(5), kGarageAccent, ui::Fit::Sliced);
  tick->rectTransform()->setPivot({0.5f, 0.0f});
  mark->menu = mc;
  mark->tick = tick->rectTransform();
  mark->car = c;
  mark->firstX = 80.0f;
  mark->step = 140.0f;
  if (c > 0) addCarLock(scene, &sel->transform(), carItem, menu);
  sel->gameObject().setActive(false);
  menu->ColorSelectors.push_back(&sel->gameObject());
}

// "UNLOCKED!" over the car item once a lock goes.
void addUnlockCheer(dg::Scene& scene, dg::Transform* carItem, MenuController* menu) {
  dg::RectTransform* cheerRect = ui::box(
      scene, "UnlockCheer", carItem, RectDesc::at({0.5f, 1.0f}, {0.0f, -200.0f}, {640.0f, 130.0f}));
  cheerRect->setPivot({0.5f, 0.5f});
  auto* group = cheerRect->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  ui::panel(scene, "Back", &cheerRect->transform(), RectDesc::stretch(), kLockStrip, 40)
      ->raycastTarget = false;
  ui::label(scene, "Text", &cheerRect->transform(), RectDesc::stretch(), "UNLOCKED!",
            ui::cardText(64.0f).tinted(kMoneyText));
  auto* hold = cheerRect->gameObject().addComponent<HoldBelowTop>();
  hold->area = carItem->gameObject().getComponent<dg::RectTransform>();
  cheerRect->gameObject().addComponent<ClearOf>()->other =
      carItem->find("CarCard")->gameObject().getComponent<dg::RectTransform>();
  auto* cheer = scene.createObject("UnlockCheerer", carItem)->addComponent<UnlockCheer>();
  cheer->banner = group;
  for (auto& l : menu->CarLocks) cheer->locks.push_back(l);
}

// Car item: browse, colours and locks.
void buildCarItem(dg::Scene& scene, dg::Transform* carItem, MenuController* menu) {
  dg::Ref<MenuController> mc = menu;
  addBrowseButtons(scene, carItem, "CarLeftButton", "CarRightButton",
                   RectDesc::at({0.5f, 0.5f}, {-520.0f, 0.0f}, {150.0f, 150.0f}),
                   RectDesc::at({0.5f, 0.5f}, {520.0f, 0.0f}, {150.0f, 150.0f}), [mc](bool right) {
                     if (mc) mc->ChangeSelectedCar(right);
                   });
  buildCarCard(scene, carItem, menu);
  std::vector<std::vector<Color>> faces(kCarCount);
  for (int c = 0; c < kCarCount; ++c)
    for (int v = 0; v < kVariantCount; ++v) faces[static_cast<size_t>(c)].push_back(swatch(c, v));
  LockedCarShow* show = buildLockedCarShow(scene, carItem, menu, std::move(faces));
  for (int c = 0; c < kCarCount; ++c) addColourStrip(scene, carItem, menu, c, show);
  addUnlockCheer(scene, carItem, menu);
}

// The race set-up strip's difficulty, bottom middle; the chosen one wears a tick.
void addDifficultyPanel(dg::Scene& scene, dg::Transform* root, MenuController* menu) {
  dg::Ref<MenuController> mc = menu;
  dg::Image* diff = ui::keepSafe(ui::panel(
      scene, "DifficultyPanel", root, RectDesc::at({0.5f, 0.0f}, {0.0f, 0.0f}, {536.0f, 157.0f}),
      kGaragePanel, kPanelRadius));
  const char* diffButtons[3] = {"EasyButton", "MediumButton", "HardButton"};
  const char* diffNames[3] = {"EASY", "MEDIUM", "HARD"};
  std::array<dg::Text*, 3> labels{};
  for (int z = 0; z < 3; ++z) {
    dg::Button* b = ui::button(
        scene, diffButtons[z], &diff->transform(),
        RectDesc::at({0.0f, 0.5f}, {14.0f + 174.0f * static_cast<float>(z), 0.0f},
                     {160.0f, 125.0f}),
        kGarageIdle, kButtonRadius, diffNames[z], plainText(34.0f).singleLine(), [mc, z] {
          if (mc) mc->PickZorluk(z);
        });
    labels[z] = b->gameObject().getComponentInChildren<dg::Text>();
    dg::Image* tick =
        ui::panel(scene, "Tick", &b->transform(),
                  RectDesc::at({0.5f, 0.0f}, {0.0f, 8.0f}, {120.0f, 12.0f}), kGarageAccent, 6);
    tick->raycastTarget = false;
    tick->gameObject().setActive(false);
    menu->ZorlukTicks.push_back(&tick->gameObject());
  }
  // One size for the three, the longest name ("MEDIUM") clear of its button's sides.
  float size = labels[0]->fontSize();
  for (dg::Text* t : labels) {
    fitLabel(*t, 160.0f, 16.0f);
    size = std::min(size, t->fontSize());
  }
  for (dg::Text* t : labels) t->setFontSize(size);
}

// The menu drives the room's cameras, lights, cars, door and screen.
void wireRoom(MenuController* menu, Market* market, const GarageRoom& room) {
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
}

// RACE, bottom right: the race leaves through the navigator's overlay, so the menu keeps no
// overlay of its own.
SceneNavigator* addRaceButton(dg::Scene& scene, dg::Transform* root, dg::Canvas* canvas) {
  SceneNavigator* nav = addSceneNavigator(scene, &canvas->gameObject(), NavigatorPictures::All);
  dg::Ref<SceneNavigator> navRef = nav;
  dg::Button* race = ui::button(
      scene, "RaceButton", root, RectDesc::at({1.0f, 0.0f}, {0.0f, 0.0f}, {340.0f, 157.0f}),
      kGarageAccent, kButtonRadius, "RACE", plainText(92.0f, kWhite), [navRef] {
        if (navRef) navRef->ChangeScene();
      });
  ui::keepSafe(race);
  ui::clicks(race);
  return nav;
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
    int shownCar = dg::Prefs::get(StoreKeys::SelectedCar);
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

    dg::Text* money = addMoney(scene, root);
    buildMarket(scene, items[0], market, money);
    addMenuArrows(scene, root, mc);
    buildCarItem(scene, &items[2]->transform(), menu);
    // Computer item: the track arrows on the picture's sides (the screen in the room shows the
    // track; the view keeps its vertical field of view, so the picture spans the same reference
    // px at every shape).
    addBrowseButtons(scene, &items[1]->transform(), "MapLeftButton", "MapRightButton",
                     RectDesc::at({0.5f, 0.5f}, {-490.0f, 0.0f}, {140.0f, 140.0f}),
                     RectDesc::at({0.5f, 0.5f}, {490.0f, 0.0f}, {140.0f, 140.0f}),
                     [mc](bool right) {
                       if (mc) mc->ChangeMap(right);
                     });
    for (const char* side : {"MapLeftButton", "MapRightButton"})
      items[1]->transform().find(side)->gameObject().addComponent<HoldBeside>()->share =
          side[3] == 'L' ? -kPictureHalfWidth : kPictureHalfWidth;
    // The race set-up strip at the bottom: tracks and difficulty, on every item.
    buildTrackStrip(scene, root, menu);
    addDifficultyPanel(scene, root, menu);
    wireRoom(menu, market, room);
    SceneNavigator* nav = addRaceButton(scene, root, canvas);
    addRaceModeToggle(scene, root);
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
    ui::keepSafe(ui::button(
        scene, "RetryButton", p, RectDesc::at({0.5f, 0.5f}, {0.0f, -160.0f}, {380.0f, 150.0f}),
        kGarageAccent, kButtonRadius, "RETRY", ui::TextStyle::plain(80.0f, kWhite), [g] {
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
