/*
 * Builds the overlays of the garage's car item and keeps them in step with the menu. The two build
 * functions create the widgets once and store references to them in CarCard and LockedCarShow.
 * From then on each component's LateUpdate polls MenuController and compares it with what it
 * showed last, so texts, bars and paint are redone only on a change. Upgrade levels and the
 * starting colour come from Prefs, while a tapped colour enters through LockedCarShow::picked.
 */
#include "content/garage/CarCard.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Assets/Market.h"
#include "Assets/MenuController.h"
#include "Assets/RaceCarController.h"
#include "Assets/StoreKeys.h"
#include "content/garage/GarageLayout.h"
#include "content/garage/LabelFit.h"
#include "content/player/Cars.h"
#include "content/ui/Palette.h"
#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;
using namespace ui::palette;
using ui::plainText;

// Hatch, rally, muscle, sport.
constexpr const char* kNames[kCarCount] = {"ZIPPY", "GRAVEL", "HAMMER", "STREAK"};

const Color kBarTrack{kInk.r, kInk.g, kInk.b, 0.16f};

// Card geometry, reference px.
constexpr float kCardWidth = 420.0f;
constexpr float kCardHeight = 190.0f;
// The bar ends at 168 + 228 = 396, which leaves 24 px to the card's right edge.
constexpr float kBarLeft = 168.0f;
constexpr float kBarWidth = 228.0f;
constexpr float kBarHeight = 16.0f;

// A stored 0 counts as level 1, and a level above the top counts as the top. The highest level
// must be at least 1, as std::clamp needs ordered bounds.
int clampedLevel(int level) {
  return std::clamp(level, 1, Market::HighestBuyableLevel());
}

// The menu hides a car's lock once the car is unlocked: no store read a frame.
bool shownIsLocked(const MenuController& m) {
  // Car 0 has no lock, so the list is shifted by one: car 2 looks at CarLocks[1], and car 0 gives
  // -1 and reads as unlocked.
  const int k = m.iteratorCar - 1;
  if (k < 0 || static_cast<size_t>(k) >= m.CarLocks.size()) return false;
  const dg::GameObject* lock = m.CarLocks[static_cast<size_t>(k)].get();
  return lock && lock->activeSelf();
}

}  // namespace

const char* carName(int car) {
  return kNames[car >= 0 && car < kCarCount ? car : 0];
}

CarBars carBars(int powerLevel, int gasLevel, int jackLevel) {
  // The top level is the yardstick for all three bars, so a car at that level fills them.
  const int top = Market::HighestBuyableLevel();
  CarBars b;
  b.speed = RaceCarController::maxSpeedFor(clampedLevel(powerLevel)) /
            RaceCarController::maxSpeedFor(top);
  b.acceleration =
      RaceCarController::gasPowerFor(clampedLevel(gasLevel)) / RaceCarController::gasPowerFor(top);
  // Quicker is fuller: the shortest wait over this car's.
  b.respawn = RaceCarController::respawnSecondsFor(top) /
              RaceCarController::respawnSecondsFor(clampedLevel(jackLevel));
  // The fills are sized straight from these shares, so one above 1 would run past its track.
  b.speed = std::clamp(b.speed, 0.0f, 1.0f);
  b.acceleration = std::clamp(b.acceleration, 0.0f, 1.0f);
  b.respawn = std::clamp(b.respawn, 0.0f, 1.0f);
  return b;
}

CarBars storedCarBars(int car) {
  // Upgrade slots 0, 1 and 2 are power, gas and jack, in the order carBars takes them.
  return carBars(dg::Prefs::get(StoreKeys::upgradeLevel(car, 0)),
                 dg::Prefs::get(StoreKeys::upgradeLevel(car, 1)),
                 dg::Prefs::get(StoreKeys::upgradeLevel(car, 2)));
}

void CarCard::LateUpdate() {
  const MenuController* m = menu.get();
  // OnEnable sets shown_ to -1, which matches no car, so the first pass after it redoes the whole
  // card and reads the levels again.
  if (!m || m->iteratorCar == shown_) return;
  shown_ = m->iteratorCar;
  if (dg::Text* t = name.get()) t->setText(carName(shown_));
  if (dg::PanelGroup* g = left.get()) g->setAlpha(shown_ > 0 ? 1.0f : 0.4f);
  if (dg::PanelGroup* g = right.get()) g->setAlpha(shown_ < kCarCount - 1 ? 1.0f : 0.4f);
  const CarBars b = storedCarBars(shown_);
  const float shares[3] = {b.speed, b.acceleration, b.respawn};
  // A fill is never narrower than it is high, so its rounded ends keep their shape: a share of 0.5
  // gives 114 px, but 0.05 would give 11.4 and is held at 16.
  for (size_t i = 0; i < fills.size() && i < 3; ++i)
    if (dg::RectTransform* f = fills[i].get())
      f->setSizeDelta({std::max(kBarHeight, barWidth * shares[i]), f->sizeDelta().y});
}

void LockedCarShow::Start() {
  // Clamped because the variant later indexes the colour tables, and a stored number could lie
  // outside them.
  variant = std::clamp(dg::Prefs::get(StoreKeys::SelectedVariant), 0, kVariantCount - 1);
}

void LockedCarShow::picked(int v) {
  // Kept even when the shown car is unlocked, so a locked car browsed to later wears the latest
  // pick.
  variant = std::clamp(v, 0, kVariantCount - 1);
  const MenuController* m = menu.get();
  if (!m || !shownIsLocked(*m)) return;
  paintShownCar();
  if (dg::Text* t = noteText.get())
    t->setText(std::string("UNLOCK ") + carName(m->iteratorCar) + " TO RACE IN THIS COLOUR");
  // Only the timer is set here; LateUpdate makes the note visible. Another tap starts the full
  // time again.
  noteLeft_ = noteSeconds;
  // -2 is neither a car nor the -1 used for an unlocked one, so the next LateUpdate is sure to
  // refresh the plate.
  plateCar_ = -2;  // the plate's swatch shows the new colour
}

// The locked car and its twin on the upgrade stand wear the colour it will race in: the one
// chosen last, which the store keeps for whichever car races.
void LockedCarShow::paintShownCar() {
  MenuController* m = menu.get();
  if (!m) return;
  const int car = m->iteratorCar;
  // Noted before the materials are looked up, so a car without one is not tried again every frame.
  paintedCar_ = car;
  paintedVariant_ = variant;
  for (auto* list : {&m->Cars, &m->UpgradeCars}) {
    // Each list is checked by itself: a car missing from one is still painted in the other.
    if (car < 0 || static_cast<size_t>(car) >= list->size()) continue;
    dg::Transform* t = (*list)[static_cast<size_t>(car)].get();
    auto* r = t ? t->gameObject().getComponentInChildren<dg::MeshRenderer>(true) : nullptr;
    dg::Material* mat = r && r->materialCount() > 0 ? r->material(0) : nullptr;
    if (!mat) continue;
    // Car 1 changes colour through its texture, the others through a tint. The variant is not
    // checked here, so whoever sets it must keep it within 0..kVariantCount - 1.
    if (car == 1)
      mat->setTexture("_MainTex", carTextures()[static_cast<size_t>(variant)]);
    else
      mat->setColor("_Color", carColors(car)[static_cast<size_t>(variant)]);
  }
}

void LockedCarShow::LateUpdate() {
  const MenuController* m = menu.get();
  if (!m) return;
  const bool locked = shownIsLocked(*m);
  if (locked && (paintedCar_ != m->iteratorCar || paintedVariant_ != variant)) paintShownCar();
  // The plate names selectedCar, the one a race takes, not the locked one being browsed. -1 stands
  // for no plate; as plateCar_ starts at -2, the first pass always sets the plate's state.
  const int plateFor = locked ? m->selectedCar : -1;
  if (plateFor != plateCar_) {
    plateCar_ = plateFor;
    if (dg::GameObject* p = racingPlate.get()) p->setActive(locked);
    if (locked) {
      if (dg::Text* t = racingText.get()) t->setText(std::string("RACING: ") + carName(plateFor));
      // Without a matching face the swatch keeps its last colour.
      if (dg::Image* s = racingSwatch.get();
          s && plateFor >= 0 && static_cast<size_t>(plateFor) < faces.size() &&
          static_cast<size_t>(variant) < faces[static_cast<size_t>(plateFor)].size())
        s->color = faces[static_cast<size_t>(plateFor)][static_cast<size_t>(variant)];
    }
  }
  // Browsing to an unlocked car ends the note at once instead of letting it fade.
  if (!locked) noteLeft_ = 0.0f;
  noteLeft_ = std::max(0.0f, noteLeft_ - dg::Time::deltaTime);
  if (dg::PanelGroup* g = note.get()) {
    // Opaque until the last 0.3 s, then a linear fade: with 0.15 s left alpha is 0.5. A note of
    // 2.5 s thus stays full for 2.2 s.
    const float a = std::clamp(noteLeft_ / 0.3f, 0.0f, 1.0f);
    g->setAlpha(a);
    if (g->gameObject().activeSelf() != (a > 0.0f)) g->gameObject().setActive(a > 0.0f);
  }
}

void buildCarCard(dg::Scene& scene, dg::Transform* carItem, MenuController* menu) {
  // Under the item's title, left: clear of the lock over the car and of the menu's tab.
  dg::Image* card =
      ui::panel(scene, "CarCard", carItem,
                RectDesc::at({0.0f, 1.0f}, {8.0f, -100.0f}, {kCardWidth, kCardHeight}),
                kGaragePanel, kPanelRadius);
  card->raycastTarget = false;
  // With the pivot in the top left corner, the offset places that corner, not the card's middle.
  card->rectTransform()->setPivot({0.0f, 1.0f});
  auto* view = card->gameObject().addComponent<CarCard>();
  view->menu = menu;
  view->barWidth = kBarWidth;
  // Both buttons are looked up by name, so carItem must not be null. If one is missing its
  // reference stays empty, and CarCard skips the fade.
  for (auto [side, ref] :
       {std::pair{"CarLeftButton", &view->left}, std::pair{"CarRightButton", &view->right}})
    if (dg::Transform* b = carItem->find(side))
      *ref = b->gameObject().addComponent<dg::PanelGroup>(1.0f);
  view->name =
      ui::label(scene, "CarName", &card->transform(),
                RectDesc::at({0.0f, 1.0f}, {22.0f, -12.0f}, {kCardWidth - 44.0f, 62.0f}),
                carName(0), plainText(52.0f).singleLine().aligned(dg::TextAlign::MiddleLeft));
  view->name->rectTransform()->setPivot({0.0f, 1.0f});
  const char* rows[3] = {"SPEED", "ACCEL", "RESPAWN"};
  for (int i = 0; i < 3; ++i) {
    // Row centres lie at -90, -124 and -158, inside the card's height of 190.
    const float y = -90.0f - 34.0f * static_cast<float>(i);
    dg::Text* caption =
        ui::label(scene, (std::string(rows[i]) + "Caption").c_str(), &card->transform(),
                  RectDesc::at({0.0f, 1.0f}, {22.0f, y}, {kBarLeft - 30.0f, 30.0f}), rows[i],
                  plainText(22.0f, Color(kInk.r, kInk.g, kInk.b, 0.75f))
                      .singleLine()
                      .aligned(dg::TextAlign::MiddleLeft));
    caption->rectTransform()->setPivot({0.0f, 0.5f});
    dg::Image* track = ui::image(scene, (std::string(rows[i]) + "Bar").c_str(), &card->transform(),
                                 RectDesc::at({0.0f, 1.0f}, {kBarLeft, y}, {kBarWidth, kBarHeight}),
                                 dg::Sprite::roundedRect(8), kBarTrack, ui::Fit::Sliced);
    track->rectTransform()->setPivot({0.0f, 0.5f});
    // Starts at the smallest width; CarCard::LateUpdate gives it its real one.
    dg::Image* fill = ui::image(scene, "Fill", &track->transform(),
                                RectDesc::at({0.0f, 0.5f}, {0.0f, 0.0f}, {kBarHeight, kBarHeight}),
                                dg::Sprite::roundedRect(8), kGarageAccent, ui::Fit::Sliced);
    // Pivot at the left end, so a wider fill grows to the right from the start of the track.
    fill->rectTransform()->setPivot({0.0f, 0.5f});
    // The order of rows must match the shares in CarCard::LateUpdate, which pairs them by index.
    view->fills.emplace_back(fill->rectTransform());
  }
}

LockedCarShow* buildLockedCarShow(dg::Scene& scene, dg::Transform* carItem, MenuController* menu,
                                  std::vector<std::vector<dg::Color>> faces) {
  // The component sits on an object of its own, apart from the plate and the note it switches on
  // and off.
  auto* show = scene.createObject("LockedCarShow", carItem)->addComponent<LockedCarShow>();
  show->menu = menu;
  show->faces = std::move(faces);

  // Over RACE (bottom right, RACE's own width): which car the race takes.
  dg::Image* plate =
      ui::panel(scene, "RacingPlate", carItem,
                RectDesc::at({1.0f, 0.0f}, {0.0f, 170.0f}, {340.0f, 60.0f}), kLockStrip, 30);
  plate->raycastTarget = false;
  plate->rectTransform()->setPivot({1.0f, 0.0f});
  show->racingSwatch = ui::image(scene, "RacingSwatch", &plate->transform(),
                                 RectDesc::at({0.0f, 0.5f}, {20.0f, 0.0f}, {30.0f, 30.0f}),
                                 dg::Sprite::circle(64), kWhite);
  // The width leaves 340 - 62 - 16 = 262 px for the text, with 16 px free at the right.
  show->racingText = ui::label(
      scene, "RacingText", &plate->transform(),
      RectDesc::at({0.0f, 0.5f}, {62.0f, 0.0f}, {340.0f - 62.0f - 16.0f, 60.0f}), "RACING: ZIPPY",
      plainText(30.0f, kWhite).singleLine().aligned(dg::TextAlign::MiddleLeft));
  show->racingText->rectTransform()->setPivot({0.0f, 0.5f});
  show->racingPlate = &plate->gameObject();
  // Hidden until LateUpdate finds a locked car on show.
  plate->gameObject().setActive(false);

  // Over the colour buttons, for a moment after a colour is picked for a locked car.
  dg::RectTransform* noteRect =
      ui::box(scene, "LockedColourNote", carItem,
              RectDesc::at({0.5f, 0.0f}, {0.0f, 335.0f}, {720.0f, 58.0f}));
  auto* group = noteRect->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  ui::panel(scene, "Back", &noteRect->transform(), RectDesc::stretch(), kLockStrip, 29)
      ->raycastTarget = false;
  show->noteText =
      ui::label(scene, "Text", &noteRect->transform(), RectDesc::stretch(),
                "UNLOCK GRAVEL TO RACE IN THIS COLOUR", plainText(28.0f, kLocked).singleLine());
  // Fitted once, on this sample text. The names that picked puts in later have at most six
  // letters, as many as GRAVEL.
  fitLabel(*show->noteText, 720.0f, 24.0f);
  show->note = group;
  noteRect->gameObject().setActive(false);
  return show;
}

}  // namespace content
