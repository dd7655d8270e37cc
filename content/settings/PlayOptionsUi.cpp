#include "content/settings/PlayOptionsUi.h"

#include <functional>
#include <string>

#include "Assets/PlayOptions.h"
#include "Assets/SoundManager.h"
#include "Assets/StoreKeys.h"
#include "content/player/PlayerAids.h"
#include "content/player/RaceControls.h"
#include "content/ui/Palette.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderQuality.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;
using dg::RectTransform;

// A switch wears the card's accent when on and a plain button's face when off.
constexpr Color kOn = ui::palette::kCardAccent;
constexpr Color kOff = ui::palette::kCardButton;

struct Switch {
  const char* name;
  const char* caption;
  const dg::IntKey& key;
  bool inverted;  // the hints' switch shows "on" while the done flag is clear
};

const Switch kSwitches[] = {
    {"AutoGasSwitch", "AUTO-GAS", PlayOptions::kAutoGas, false},
    {"SteeringAssistSwitch", "STEER ASSIST", PlayOptions::kSteeringAssist, false},
    {"HandSwapSwitch", "SWAP HANDS", PlayOptions::kHandSwap, false},
    {"VibrationSwitch", "VIBRATION", PlayOptions::kVibration, false},
    {"HintsSwitch", "RACE HINTS", PlayOptions::kHintsDone, true},
};

bool isOn(const Switch& s) {
  return PlayOptions::get(s.key) != s.inverted;
}

// Brings a running race up to date with a switch just flipped.
void applyLive(dg::Scene& scene, const Switch& s, bool on) {
  PlayerAids* aids = scene.findFirst<PlayerAids>(true);
  if (s.key == PlayOptions::kAutoGas && aids) aids->autoGas = on;
  if (s.key == PlayOptions::kSteeringAssist && aids) aids->steeringAssist = on;
  if (s.key == PlayOptions::kVibration && aids) aids->vibration = on;
  if (s.key == PlayOptions::kHandSwap)
    if (dg::GameObject* canvas = scene.find("RaceCanvas", false)) mirrorRaceControls(*canvas);
}

// The quality the 3D view is drawn at: the run's own (a --quality flag or the stored choice).
dg::RenderQuality currentQuality() {
  if (dg::Engine* e = dg::Engine::current()) return e->renderQuality();
  return dg::renderQualityFromInt(dg::Prefs::get(StoreKeys::RenderQuality))
      .value_or(dg::RenderQuality::Auto);
}

// The player's pick takes effect at once and is kept for the next launch.
void pickQuality(dg::RenderQuality q) {
  if (dg::Engine* e = dg::Engine::current())
    e->setRenderQuality(q);
  else
    dg::Prefs::set(StoreKeys::RenderQuality, static_cast<int>(q));
}

std::string qualityText(dg::RenderQuality q) {
  const char* name = "AUTO";
  switch (q) {
    case dg::RenderQuality::Low:
      name = "LOW";
      break;
    case dg::RenderQuality::Medium:
      name = "MEDIUM";
      break;
    case dg::RenderQuality::High:
      name = "HIGH";
      break;
    case dg::RenderQuality::Auto:
      break;
  }
  return std::string("QUALITY  ") + name;
}

// Shared look of a cell: a rounded face with a bold caption.
struct Cell {
  dg::Image* face;
  dg::Button* button;
  dg::Text* label;
};
Cell makeCell(dg::Scene& scene, const char* name, dg::Transform* card, dg::Vec2 at, dg::Vec2 size) {
  RectTransform* rt =
      RectTransform::create(scene, name, card, RectDesc::at({0.5f, 1.0f}, at, size));
  rt->setPivot({0.5f, 0.5f});
  auto* img = rt->gameObject().addComponent<dg::Image>(dg::Sprite::roundedRect(26), kOff);
  img->sliced = true;
  auto* button = rt->gameObject().addComponent<dg::Button>();
  RectTransform* lr = RectTransform::create(scene, "Label", &rt->transform(), RectDesc::stretch());
  auto* label = lr->gameObject().addComponent<dg::Text>("", 24.0f, dg::TextAlign::MiddleCenter);
  label->setBold(true);
  label->raycastTarget = false;
  label->effect = dg::TextEffect::Shadow;
  label->effectColor = Color{0, 0, 0, 0.5f};
  return {img, button, label};
}

// How sharp the 3D view is: one cell that steps AUTO -> LOW -> MEDIUM -> HIGH -> AUTO, applied
// at once.
void addQualityCell(dg::Scene& scene, dg::Transform* card, dg::Vec2 at, dg::Vec2 size) {
  const Cell c = makeCell(scene, "QualitySwitch", card, at, size);
  c.label->setText(qualityText(currentQuality()));
  dg::Ref<dg::Text> labelRef = c.label;
  c.button->addListener(
      [labelRef] {
        const auto q = static_cast<dg::RenderQuality>((static_cast<int>(currentQuality()) + 1) % 4);
        pickQuality(q);
        if (dg::Text* t = labelRef.get()) t->setText(qualityText(q));
        if (SoundManager* sound = SoundManager::instance.get())
          sound->PlaySound(sound->Button.get());
      },
      true);
}

}  // namespace

void addPlayOptionRows(dg::Scene& scene, dg::Transform* card, float top, float centreX, float width,
                       float rowStep) {
  constexpr float kH = 76.0f, kGap = 16.0f;
  if (rowStep <= 0.0f) rowStep = kH + kGap;
  const float kW = width > 0.0f ? (width - kGap) * 0.5f : 300.0f;
  const int switches = static_cast<int>(std::size(kSwitches));
  const int cells = switches + 1;  // the switches, then the quality
  auto cellAt = [&](int i) {
    int row = 0;
    float x = 0.0f;
    if (width > 0.0f) {
      // Two a row in the column; a last one alone stands centred.
      row = i / 2;
      const bool alone = i == cells - 1 && cells % 2 == 1;
      x = centreX + (alone ? 0.0f : (static_cast<float>(i % 2) - 0.5f) * (kW + kGap));
    } else {
      // Three a row, centred.
      row = i / 3;
      x = (static_cast<float>(i % 3) - 1.0f) * (kW + kGap);
    }
    return dg::Vec2(x, -top - static_cast<float>(row) * rowStep - kH * 0.5f);
  };
  for (int i = 0; i < switches; ++i) {
    const Switch& sw = kSwitches[i];
    const Cell cell = makeCell(scene, sw.name, card, cellAt(i), {kW, kH});
    dg::Image* img = cell.face;
    dg::Button* button = cell.button;
    dg::Text* label = cell.label;
    dg::Ref<dg::Image> imgRef = img;
    dg::Ref<dg::Text> labelRef = label;
    auto show = [imgRef, labelRef, caption = std::string(sw.caption)](bool on) {
      if (dg::Image* i = imgRef.get()) i->color = on ? kOn : kOff;
      if (dg::Text* t = labelRef.get()) t->setText(caption + (on ? "  ON" : "  OFF"));
    };
    show(isOn(sw));
    dg::Scene* s = &scene;
    button->addListener(
        [s, &sw, show] {
          const bool on = !isOn(sw);
          PlayOptions::set(sw.key, on != sw.inverted);
          show(on);
          applyLive(*s, sw, on);
          if (SoundManager* sound = SoundManager::instance.get())
            sound->PlaySound(sound->Button.get());
        },
        true);
  }
  addQualityCell(scene, card, cellAt(switches), {kW, kH});
}

}  // namespace content
