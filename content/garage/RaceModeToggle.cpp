/*
 * Builds the race or time trial switch above the start button and keeps the stored mode and the
 * drawn state in step. The builder makes the panel, puts the component on an object of its own and
 * then fills in its references. Awake reads the stored mode; later changes, by click or by the T
 * key, go through Choose, which stores the mode and redraws. Update also hides the panel while the
 * buy screen is open.
 */
#include "content/garage/RaceModeToggle.h"

#include "Assets/Market.h"
#include "Assets/SoundManager.h"
#include "Assets/TimeTrial.h"
#include "content/garage/GarageLayout.h"
#include "content/ui/Palette.h"
#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Text.h"

namespace content {
namespace {

using dg::RectDesc;
using namespace ui::palette;
using ui::plainText;

constexpr float kStartSize = 92.0f;  // the start button's "RACE", as the garage builds it
constexpr float kTrialSize = 76.0f;  // "TRIAL" is wider

// Finds the text by the child name "Label"; a button without one gives null, which show() skips.
dg::Text* labelOf(dg::Transform* button) {
  dg::Transform* t = button ? button->find("Label") : nullptr;
  return t ? t->gameObject().getComponent<dg::Text>() : nullptr;
}

}  // namespace

void RaceModeToggle::Awake() {
  timeTrial_ = TimeTrial::chosen();
  show();
}

void RaceModeToggle::Update() {
  if (dg::GameObject* panel = Panel.get()) {
    const Market* market = Market::instance.get();
    const dg::GameObject* buy = market ? market->BuyScreen.get() : nullptr;
    // Tested in the hierarchy, so a buy screen left active under a hidden parent does not count as
    // open.
    const bool buying = buy && buy->activeInHierarchy();
    // The two flags are equal just when the panel is wrong: shown while buying, or hidden while
    // not. Otherwise setActive is not called.
    if (panel->activeSelf() == buying) panel->setActive(!buying);
  }
  if (dg::Input::getKeyDown("T")) {
    Choose(!timeTrial_);
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlaySound(sm->Button.get());
  }
}

// Both the member and the stored choice are set here, so callers should change the mode through
// this method and not through either one alone.
void RaceModeToggle::Choose(bool timeTrial) {
  timeTrial_ = timeTrial;
  TimeTrial::choose(timeTrial);
  show();
}

// Redraws everything from timeTrial_ alone, so it can be called again at no risk of drift;
// references that are empty are passed over.
void RaceModeToggle::show() {
  if (dg::Image* f = RaceFace.get()) f->color = timeTrial_ ? kGarageIdle : kGarageAccent;
  if (dg::Image* f = TrialFace.get()) f->color = timeTrial_ ? kGarageAccent : kGarageIdle;
  if (dg::Text* t = RaceLabel.get()) t->color = timeTrial_ ? kInk : kWhite;
  if (dg::Text* t = TrialLabel.get()) t->color = timeTrial_ ? kWhite : kInk;
  if (dg::Text* t = StartLabel.get()) {
    t->setFontSize(timeTrial_ ? kTrialSize : kStartSize);
    t->setText(timeTrial_ ? "TRIAL" : "RACE");
  }
  if (dg::PanelGroup* g = Difficulty.get()) {
    g->setAlpha(timeTrial_ ? 0.4f : 1.0f);
    g->interactable = !timeTrial_;
  }
}

RaceModeToggle* addRaceModeToggle(dg::Scene& scene, dg::Transform* root) {
  dg::Transform* start = root ? root->find("RaceButton") : nullptr;
  // Callers get null when there is no start button, or no root at all.
  if (!start) {
    dg::Log::warning("garage: no RaceButton to put the race / time trial switch over");
    return nullptr;
  }
  auto* rt = start->gameObject().getComponent<dg::RectTransform>();
  // Position plus height is the top edge for a button pivoted at its bottom. With the fallback of
  // 157 the switch sits at 157 + 86 = 243.
  const float top = rt ? rt->anchoredPosition().y + rt->sizeDelta().y : 157.0f;
  // As wide as the start button, clear of the colour tray on a 4:3 screen, and above the plate
  // a locked car shows over the start button (which car races, 60 px tall).
  constexpr float kOverPlate = 86.0f;
  dg::Image* back =
      ui::keepSafe(ui::panel(scene, "RaceModePanel", root,
                             RectDesc::at({1.0f, 0.0f}, {0.0f, top + kOverPlate}, {344.0f, 90.0f}),
                             kGaragePanel, kPanelRadius));
  // Its own object: it keeps running while the switch is put away.
  auto* toggle = scene.createObject("RaceModeToggle")->addComponent<RaceModeToggle>();
  // Update switches this panel off and on, which is why the component cannot live on it: it would
  // stop with the panel and never bring it back.
  toggle->Panel = &back->gameObject();
  dg::Ref<RaceModeToggle> ref = toggle;
  // The longer name gets the wider half, so both keep clear of their sides.
  auto half = [&](const char* name, float x, float width, const char* text, bool trial) {
    dg::Button* b = ui::clicks(ui::button(
        scene, name, &back->transform(), RectDesc::at({0.0f, 0.5f}, {x, 0.0f}, {width, 72.0f}),
        kGarageIdle, kButtonRadius, text, plainText(25.0f).singleLine(), [ref, trial] {
          if (RaceModeToggle* t = ref.get()) t->Choose(trial);
        }));
    return b;
  };
  // The halves fill the 344 px panel with 8 px margins: 8 to 128, then 136 to 336.
  dg::Button* race = half("RaceModeButton", 8.0f, 120.0f, "RACE", false);
  dg::Button* trial = half("TimeTrialButton", 136.0f, 200.0f, "TIME TRIAL", true);
  toggle->RaceFace = race->gameObject().getComponent<dg::Image>();
  toggle->TrialFace = trial->gameObject().getComponent<dg::Image>();
  toggle->RaceLabel = labelOf(&race->transform());
  toggle->TrialLabel = labelOf(&trial->transform());
  toggle->StartLabel = labelOf(start);
  if (dg::Transform* diff = root->find("DifficultyPanel")) {
    auto* group = diff->gameObject().getComponent<dg::PanelGroup>();
    // An existing group is reused; a new one starts opaque and interactable. Without a difficulty
    // panel the reference stays empty and the switch still works.
    if (!group) group = diff->gameObject().addComponent<dg::PanelGroup>(1.0f, true, true);
    toggle->Difficulty = group;
  }
  return toggle;
}

}  // namespace content
