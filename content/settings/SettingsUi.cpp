#include "content/settings/SettingsUi.h"

#include <algorithm>
#include <string>

#include "Assets/GhostCar.h"
#include "Assets/SceneNavigator.h"
#include "Assets/SettingsManager.h"
#include "content/settings/ButtonPanelReveal.h"
#include "content/settings/PlayOptionsUi.h"
#include "content/shell/NavigatorUi.h"
#include "content/ui/Palette.h"
#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;
using dg::RectTransform;
using dg::Vec2;

using namespace ui::palette;
// Reference px: the settings / pause card. It is modal (the dim under it takes every touch), and
// still sized to leave the screen under it readable: narrow enough to clear the garage's side
// arrows at 4:3, short enough to sit between its top bar and its bottom strip at 20:9, a little
// above the middle, where that gap lies.
constexpr float kCardWidth = 1300.0f;
constexpr float kCardHeight = 600.0f;
constexpr float kCardRaise = 34.0f;
// The rows: each kRowStep below the one above, the first kFirstRow below the card's top.
constexpr float kFirstRow = 112.0f;
constexpr float kRowStep = 84.0f;

constexpr int kButtonRadius = 30;

using ui::cardText;

// The ghost car of the best race: a switch like the play options beside it, the card's accent
// when on and a plain button's face when off, across the column.
void ghostToggle(dg::Scene& s, dg::Transform* parent, Vec2 at, float width) {
  auto text = [] { return GhostCar::settingOn() ? "GHOST CAR  ON" : "GHOST CAR  OFF"; };
  auto face = [] { return GhostCar::settingOn() ? kCardAccent : kCardButton; };
  dg::Button* b =
      ui::button(s, "GhostToggle", parent, RectDesc::at({0.5f, 1.0f}, at, {width, 76.0f}), face(),
                 26, text(), cardText(24.0f));
  dg::Ref<dg::Text> label = b->transform().find("Label")->gameObject().getComponent<dg::Text>();
  dg::Ref<dg::Image> img = b->gameObject().getComponent<dg::Image>();
  b->addListener(
      [label, img, text, face] {
        GhostCar::setSetting(!GhostCar::settingOn());
        if (label) label->setText(text());
        if (img) img->color = face();
      },
      true);
  ui::clicks(b);
}

// One volume row: its caption on the left, the slider (0..1) on the right.
dg::Slider* volumeRow(dg::Scene& s, dg::Transform* parent, const char* name, const char* caption,
                      Vec2 at, float width) {
  RectTransform* row =
      RectTransform::create(s, name, parent, RectDesc::at({0.5f, 1.0f}, at, {width, 80.0f}));
  ui::label(s, "Caption", &row->transform(),
            RectDesc::at({0.0f, 0.5f}, {0.0f, 0.0f}, {230.0f, 76.0f}), caption,
            cardText(40.0f).singleLine().aligned(dg::TextAlign::MiddleLeft).tinted(kCaption));
  RectTransform* bar =
      RectTransform::create(s, "Slider", &row->transform(),
                            RectDesc::at({1.0f, 0.5f}, {0.0f, 0.0f}, {width - 250.0f, 80.0f}));
  // The whole row height takes the finger; the visible track is a thin bar in its middle.
  bar->gameObject().addComponent<dg::Image>(Color{0, 0, 0, 0});
  RectDesc trackDesc = RectDesc::stretch();
  trackDesc.sizeDelta = Vec2(0.0f, -52.0f);
  dg::Image* track = ui::panel(s, "Track", &bar->transform(), trackDesc, kSliderTrack, 14);
  track->raycastTarget = false;
  auto* fill = RectTransform::create(s, "Fill", &track->transform(), RectDesc::stretch());
  auto* fillImage =
      fill->gameObject().addComponent<dg::Image>(dg::Sprite::roundedRect(14), kCardAccent);
  fillImage->sliced = true;
  fillImage->raycastTarget = false;
  RectDesc areaDesc = RectDesc::stretch();
  areaDesc.sizeDelta = Vec2(-40.0f, 0.0f);  // the handle's centre stays inside the bar
  auto* area = RectTransform::create(s, "Handle Slide Area", &bar->transform(), areaDesc);
  RectDesc handleDesc;
  handleDesc.anchorMin = Vec2(0.0f, 0.0f);
  handleDesc.anchorMax = Vec2(0.0f, 1.0f);
  handleDesc.sizeDelta = Vec2(52.0f, -28.0f);
  auto* handle = RectTransform::create(s, "Handle", &area->transform(), handleDesc);
  handle->gameObject()
      .addComponent<dg::Image>(dg::Sprite::circle(64), Color{1, 1, 1, 1})
      ->raycastTarget = false;
  auto* slider =
      bar->gameObject().addComponent<dg::Slider>(dg::SliderDesc{0.0f, 1.0f, 1.0f, false});
  slider->setFillRect(fill);
  slider->setHandleRect(handle);
  return slider;
}

// The four volume rows on the left, each storing and applying its slider as it moves.
void addVolumes(dg::Scene& s, dg::Transform* card, SettingsManager* sm, float left, float column) {
  dg::Ref<SettingsManager> ref = sm;
  auto row = [](int k) { return -kFirstRow - kRowStep * static_cast<float>(k); };
  sm->MasterSlider = volumeRow(s, card, "MasterVolume", "MASTER", {left, row(0)}, column);
  sm->MusicSlider = volumeRow(s, card, "MusicVolume", "MUSIC", {left, row(1)}, column);
  sm->MotorSlider = volumeRow(s, card, "MotorVolume", "ENGINE", {left, row(2)}, column);
  sm->EffectSlider = volumeRow(s, card, "EffectVolume", "EFFECTS", {left, row(3)}, column);
  sm->MasterSlider->onValueChanged.addListener(
      [ref](float) {
        if (ref) ref->ChangeMasterVolume();
      },
      true);
  sm->MusicSlider->onValueChanged.addListener(
      [ref](float) {
        if (ref) ref->ChangeMusicVolume();
      },
      true);
  sm->MotorSlider->onValueChanged.addListener(
      [ref](float) {
        if (ref) ref->ChangeMotorVolume();
      },
      true);
  sm->EffectSlider->onValueChanged.addListener(
      [ref](float) {
        if (ref) ref->ChangeEffectVolume();
      },
      true);
}

// The way out: resume, and on a track restart and home.
void addWayOut(dg::Scene& s, dg::Canvas* canvas, dg::Transform* card, const SettingsOptions& o,
               SettingsManager* sm) {
  dg::Ref<SettingsManager> ref = sm;
  if (o.raceControls) {
    SceneNavigator* nav = o.navigator;
    if (!nav) nav = s.findFirst<SceneNavigator>(true);
    if (!nav) nav = addSceneNavigator(s, &canvas->gameObject());
    dg::Ref<SceneNavigator> navRef = nav;
    ui::clicks(ui::button(s, "RestartButton", card,
                          RectDesc::at({0.5f, 0.0f}, {-320.0f, 24.0f}, {280.0f, 100.0f}),
                          kCardButton, kButtonRadius, "RESTART", cardText(42.0f)))
        ->addListener(
            [navRef] {
              if (navRef) navRef->ResetScene();
            },
            true);
    ui::clicks(ui::button(s, "ResumeButton", card,
                          RectDesc::at({0.5f, 0.0f}, {0.0f, 24.0f}, {280.0f, 100.0f}), kCardAccent,
                          kButtonRadius, "RESUME", cardText(42.0f)))
        ->addListener(
            [ref] {
              if (ref) ref->ResumeGame();
            },
            true);
    ui::clicks(ui::button(s, "HomeButton", card,
                          RectDesc::at({0.5f, 0.0f}, {320.0f, 24.0f}, {280.0f, 100.0f}),
                          kCardButton, kButtonRadius, "HOME", cardText(42.0f)))
        ->addListener(
            [navRef] {
              if (navRef) navRef->Home();
            },
            true);
  } else {
    ui::clicks(ui::button(s, "ResumeButton", card,
                          RectDesc::at({0.5f, 0.0f}, {0.0f, 24.0f}, {360.0f, 100.0f}), kCardAccent,
                          kButtonRadius, "CLOSE", cardText(42.0f)))
        ->addListener(
            [ref] {
              if (ref) ref->ResumeGame();
            },
            true);
  }
}

// The settings / pause panel: a dim screen that takes every touch, and the card.
void addCard(dg::Scene& s, dg::Canvas* canvas, const SettingsOptions& o, SettingsManager* sm) {
  dg::Transform* root = &canvas->transform();
  RectTransform* dimRect = RectTransform::create(s, "SettingsPanel", root, RectDesc::stretch());
  dimRect->gameObject().addComponent<dg::Image>(Color{0, 0, 0, 0.6f});
  dg::Transform* card =
      &ui::panel(s, "Card", &dimRect->transform(),
                 RectDesc::at({0.5f, 0.5f}, {0.0f, kCardRaise}, {kCardWidth, kCardHeight}), kCard,
                 40)
           ->transform();
  // A dialog's header: the title at the left end of the top row, the money at its right end.
  ui::label(s, "Title", card, RectDesc::at({0.0f, 1.0f}, {50.0f, -14.0f}, {440.0f, 84.0f}),
            o.raceControls ? "PAUSED" : "SETTINGS",
            cardText(60.0f).singleLine().aligned(dg::TextAlign::MiddleLeft).tinted(kCardAccent));
  // The figure starts right after its caption and has room to its right for the widest money.
  ui::label(s, "MoneyCaption", card, RectDesc::at({1.0f, 1.0f}, {-426.0f, -24.0f}, {150.0f, 64.0f}),
            "Money",
            cardText(36.0f).singleLine().aligned(dg::TextAlign::MiddleRight).tinted(kCaption));
  sm->MoneyText = ui::label(
      s, "MoneyText", card, RectDesc::at({1.0f, 1.0f}, {-50.0f, -24.0f}, {360.0f, 64.0f}), "0",
      cardText(42.0f).singleLine().aligned(dg::TextAlign::MiddleLeft).tinted(kMoneyText));

  // Two columns, so the card stays short enough for the widest phones: the volumes on the
  // left, the switches on the right.
  const float column = kCardWidth * 0.5f - 60.0f, left = -kCardWidth * 0.25f + 10.0f,
              right = kCardWidth * 0.25f - 10.0f;
  addVolumes(s, card, sm, left, column);
  ghostToggle(s, card, {right, -kFirstRow - 2.0f}, column);
  addPlayOptionRows(s, card, kFirstRow + kRowStep + 2.0f, right, column, kRowStep);
  addWayOut(s, canvas, card, o, sm);
  sm->SettingsPanel = &dimRect->gameObject();
  dimRect->gameObject().setActive(false);
}

// The gear, and the button panel that slides out leftwards just below it (clear of the money
// and the rank beside the gear); drawn above the pause panel so that they also work while the
// game is paused.
void addGear(dg::Scene& s, dg::Transform* root, const SettingsOptions& o, SettingsManager* sm) {
  dg::Ref<SettingsManager> ref = sm;
  const float gear = o.buttonSize;
  dg::Button* gearButton = ui::keepSafe(ui::button(
      s, "SettingsButton", root, RectDesc::at({1.0f, 1.0f}, o.buttonOffset, {gear, gear}),
      kCardButton, kButtonRadius, "\xE2\x9A\x99", cardText(gear * 0.62f)));
  gearButton->addListener(
      [ref] {
        if (ref) ref->ButtonPanelToggle();
      },
      true);
  RectDesc slide =
      RectDesc::at({1.0f, 1.0f}, o.buttonOffset - Vec2(0.0f, gear + 12.0f), {0.0f, gear});
  RectTransform* buttonPanel = ui::keepSafe(RectTransform::create(s, "ButtonPanel", root, slide));
  auto* reveal = buttonPanel->gameObject().addComponent<ButtonPanelReveal>();
  reveal->panelRect = buttonPanel;
  reveal->settings = sm;
  reveal->group = buttonPanel->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  ui::panel(s, "Back", &buttonPanel->transform(), RectDesc::stretch(), Color{0, 0, 0, 0.35f}, 30)
      ->raycastTarget = false;
  RectDesc pauseDesc = RectDesc::stretch();
  pauseDesc.sizeDelta = Vec2(-16.0f, -16.0f);
  dg::Button* pause =
      ui::button(s, "PauseButton", &buttonPanel->transform(), pauseDesc, kCardAccent, kButtonRadius,
                 o.raceControls ? "PAUSE" : "SETTINGS", cardText(gear * 0.42f));
  pause->addListener(
      [ref] {
        if (ref) ref->StopGame();
      },
      true);
  sm->ButtonPanel = buttonPanel;
}

}  // namespace

dg::GameObject* addSettings(dg::Scene& s, const SettingsOptions& o) {
  dg::Canvas* canvas = dg::Canvas::create(s, "SettingsCanvas", o.sortOrder);
  dg::Transform* root = &canvas->transform();
  dg::GameObject* holder = s.createObject("SettingsManager", root);
  auto* sm = holder->addComponent<SettingsManager>();
  sm->audioMixer = &dg::Audio::mixer();
  addCard(s, canvas, o, sm);
  addGear(s, root, o, sm);
  return &canvas->gameObject();
}

}  // namespace content
