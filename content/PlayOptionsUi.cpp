/*
 * Adds a block of on/off buttons for the play options to a settings card. One table describes the
 * switches, and the same layout and listener code serves every entry. A press stores the new
 * value, redraws the button, passes the change to a running race and plays the button sound.
 */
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

// The listeners keep pointers into this table, so it has to outlive every button; static storage
// sees to that.
const Switch kSwitches[] = {
    {"AutoGasSwitch", "AUTO-GAS", PlayOptions::kAutoGas, false},
    {"SteeringAssistSwitch", "STEER ASSIST", PlayOptions::kSteeringAssist, false},
    {"HandSwapSwitch", "SWAP HANDS", PlayOptions::kHandSwap, false},
    {"VibrationSwitch", "VIBRATION", PlayOptions::kVibration, false},
    {"HintsSwitch", "RACE HINTS", PlayOptions::kHintsDone, true},
};

// For a normal switch this is the stored value, for an inverted one its opposite: a clear done
// flag gives false != true, so the hints read as on.
bool isOn(const Switch& s) {
  return PlayOptions::get(s.key) != s.inverted;
}

// Brings a running race up to date with a switch just flipped.
void applyLive(dg::Scene& scene, const Switch& s, bool on) {
  // No race may be running, hence the null tests. Keys are compared as pointers, so a table entry
  // has to use the PlayOptions constant itself, not a string of equal text. The hints have no
  // branch here; their change is only stored.
  PlayerAids* aids = scene.findFirst<PlayerAids>(true);
  if (s.key == PlayOptions::kAutoGas && aids) aids->autoGas = on;
  if (s.key == PlayOptions::kSteeringAssist && aids) aids->steeringAssist = on;
  if (s.key == PlayOptions::kVibration && aids) aids->vibration = on;
  if (s.key == PlayOptions::kHandSwap)
    if (dg::GameObject* canvas = scene.find("RaceCanvas", false)) mirrorRaceControls(*canvas);
}

}  // namespace

void addPlayOptionRows(dg::Scene& scene, dg::Transform* card, float top, float centreX,
                       float width) {
  constexpr float kH = 76.0f, kGap = 16.0f;
  // A width of 616 gives two columns of 300 with 16 between them. Without a width the switches are
  // 300 wide in the three-and-two layout.
  const float kW = width > 0.0f ? (width - kGap) * 0.5f : 300.0f;
  const int count = static_cast<int>(std::size(kSwitches));
  for (int i = 0; i < count; ++i) {
    const Switch& sw = kSwitches[i];
    int row = 0;
    float x = 0.0f;
    if (width > 0.0f) {
      // Two a row in the column; a last one alone stands centred.
      row = i / 2;
      const bool alone = i == count - 1 && count % 2 == 1;
      x = centreX + (alone ? 0.0f : (static_cast<float>(i % 2) - 0.5f) * (kW + kGap));
    } else {
      // Three switches on the first row, two centred under them.
      row = i < 3 ? 0 : 1;
      const int col = i < 3 ? i : i - 3;
      x = row == 0 ? (static_cast<float>(col) - 1.0f) * (kW + kGap)
                   : (static_cast<float>(col) - 0.5f) * (kW + kGap);
    }
    // Measured to the middle of the row, which is why the pivot is centred below. Row 1 lies 92
    // under row 0.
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
          // Undoes the inversion of isOn: switching the hints on stores false. Stored before
          // applyLive runs, as mirrorRaceControls is given the canvas but not the new value.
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
