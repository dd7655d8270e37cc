#include "content/PlayOptionsUi.h"

#include <functional>
#include <string>

#include "Assets/PlayOptions.h"
#include "Assets/SoundManager.h"
#include "content/PlayerAids.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;
using dg::RectTransform;

const Color kOn{1.0f, 0.62f, 0.10f, 1.0f};
const Color kOff{0.16f, 0.19f, 0.27f, 0.92f};

struct Switch {
  const char* name;
  const char* caption;
  const char* key;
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

}  // namespace

void addPlayOptionRows(dg::Scene& scene, dg::Transform* card, float x0, float top, float width) {
  constexpr float kH = 76.0f, kGap = 19.0f;
  const float kW = (width - kGap) * 0.5f;
  for (int i = 0; i < static_cast<int>(std::size(kSwitches)); ++i) {
    const Switch& sw = kSwitches[i];
    // Two switches a row; a last one alone sits on the left.
    const int row = i / 2;
    const int col = i % 2;
    const float x = x0 + (static_cast<float>(col) - 0.5f) * (kW + kGap);
    const float y = -top - static_cast<float>(row) * (kH + kGap) - kH * 0.5f;
    RectTransform* rt =
        RectTransform::create(scene, sw.name, card, RectDesc::at({0.5f, 1.0f}, {x, y}, {kW, kH}));
    rt->setPivot({0.5f, 0.5f});
    auto* img = rt->gameObject().addComponent<dg::Image>(dg::Sprite::roundedRect(26), kOff);
    img->sliced = true;
    auto* button = rt->gameObject().addComponent<dg::Button>();
    RectTransform* lr =
        RectTransform::create(scene, "Label", &rt->transform(), RectDesc::stretch());
    auto* label = lr->gameObject().addComponent<dg::Text>("", 26.0f, dg::TextAlign::MiddleCenter);
    label->setBold(true);
    label->raycastTarget = false;
    label->effect = dg::TextEffect::Shadow;
    label->effectColor = Color{0, 0, 0, 0.5f};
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
}

}  // namespace content
