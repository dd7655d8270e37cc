#include "content/race/TimeTrialContent.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Assets/GameManager.h"
#include "Assets/GhostSplit.h"
#include "Assets/RaceClock.h"
#include "Assets/RaceRecords.h"
#include "Assets/SceneNavigator.h"
#include "Assets/TimeTrial.h"
#include "content/hud/Hud.h"
#include "content/tracks/TrackRefs.h"
#include "content/ui/Palette.h"
#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/core/Events.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Text.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;
using ui::hudText;

dg::Text* retitle(dg::Transform* card, const char* name, const char* text) {
  dg::Transform* t = card ? card->find(name) : nullptr;
  dg::Text* label = t ? t->gameObject().getComponent<dg::Text>() : nullptr;
  if (label)
    label->setText(text);
  else
    dg::Log::warning("time trial: the result card has no %s to retitle", name);
  return label;
}

// Where the rank would be: what is raced, and the way to try again at once. The button has a
// canvas of its own: the HUD's group lets touches through to the road, and the driving controls'
// canvas is mirrored for swapped hands, which would put it under the gear.
void addTrialPanel(dg::Scene& s, const RaceHud& hud, TimeTrialScreens* screens) {
  dg::Transform* rankPanel = hud.rank ? hud.rank->transform().parent() : nullptr;
  if (rankPanel) rankPanel->gameObject().setActive(false);
  if (hud.hud) {
    dg::Image* back = ui::keepSafe(ui::panel(s, "TimeTrialPanel", &hud.hud->transform(),
                                             RectDesc::at({0, 1}, {0, 0}, {500, 100}),
                                             ui::palette::kHudPanel, 30));
    back->raycastTarget = false;
    ui::label(
        s, "TimeTrialTitle", &back->transform(), RectDesc::at({0, 0.5f}, {22, 0}, {230, 80}),
        "TIME TRIAL",
        hudText(36).singleLine().aligned(dg::TextAlign::MiddleLeft).tinted(ui::palette::kGold));
  }
  dg::Transform* root = &dg::Canvas::create(s, "TimeTrialCanvas", 12)->transform();
  dg::Ref<TimeTrialScreens> ref = screens;
  dg::Button* restart = ui::keepSafe(ui::clicks(ui::button(
      s, "RestartButton", root, RectDesc::at({0, 1}, {270, -10}, {220, 80}),
      ui::palette::kCardAccent, 24, "\xE2\x86\xBB RESTART", hudText(32).singleLine(), [ref] {
        if (TimeTrialScreens* t = ref.get()) t->Restart();
      })));
  screens->RestartButton = &restart->gameObject();
}

// The split against the ghost: under the lap and time panel, clear of the road ahead.
GhostSplit* addSplitBox(dg::Scene& s, const RaceHud& hud) {
  // The box's texts are sized now for the split; the no-ghost line shrinks them to fit.
  auto* split = s.createObject("GhostSplit")->addComponent<GhostSplit>();
  if (!hud.hud) return split;
  dg::Image* box = ui::keepSafe(ui::panel(s, "GhostSplitPanel", &hud.hud->transform(),
                                          RectDesc::at({0, 1}, {30, -305}, {520, 110}),
                                          Color{0, 0, 0, 0.6f}, 30));
  box->raycastTarget = false;
  split->Box = box->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  split->CaptionText = ui::label(
      s, "GhostCaption", &box->transform(), RectDesc::at({0, 0.5f}, {24, 0}, {150, 60}), "GHOST",
      hudText(34).singleLine().aligned(dg::TextAlign::MiddleLeft).tinted(ui::palette::kCaption));
  split->SplitText = ui::label(
      s, "GhostSplitText", &box->transform(), RectDesc::at({1, 0.5f}, {-16, 0}, {488, 90}), "",
      hudText(split->splitSize).singleLine().aligned(dg::TextAlign::MiddleRight));
  return split;
}

// The result card tells a trial's own story: the time against the best, the points paid x 1.
void addCardLines(dg::Scene& s, const RaceHud& hud, TimeTrialScreens* screens) {
  dg::Transform* card = hud.gameOver ? hud.gameOver->transform().find("ResultCard") : nullptr;
  if (!card) return;
  retitle(card, "Title", "TIME TRIAL");
  retitle(card, "RankBonusLabel", "POINTS  x1");
  retitle(card, "DifficultyLabel", "BEST");
  screens->DeltaText = hud.lastRank;  // the rank's line: a trial has none
  if (hud.lastRank) hud.lastRank->setFontSize(46.0f);
  // The best in the difficulty's column, the points in the place's (a cell as wide as the
  // column, for any int's points); a trial's sum has no factors, so only its prize stays,
  // counted over its pile.
  screens->BestText = ui::label(
      s, "TrialBestText", card,
      RectDesc::at({0.5f, 0.5f}, {resultColumn(1), kResultValueY}, {kResultCellWidth, 80}), "",
      hudText(40).singleLine());
  screens->PointsText = ui::label(
      s, "TrialPointsText", card,
      RectDesc::at({0.5f, 0.5f}, {resultColumn(2), kResultValueY}, {kResultSumCellWidth, 80}), "",
      hudText(40).singleLine());
  for (dg::Transform* t : card->children()) {
    const std::string& n = t->gameObject().name();
    if (n == "SumPointsCaption" || n == "SumPoints" || n == "SumDifficulty" || n == "SumPlace" ||
        n == "SumTimes" || n == "SumEquals")
      t->gameObject().setActive(false);
  }
  // Beside CONTINUE: the same trial again.
  if (!hud.home) return;
  dg::Transform* home = &hud.home->transform();
  if (auto* rt = home->gameObject().getComponent<dg::RectTransform>())
    rt->setAnchoredPosition({260, 40});
  dg::Ref<TimeTrialScreens> ref = screens;
  ui::button(s, "AgainButton", home, RectDesc::at({0.5f, 0.5f}, {-520, 0}, {480, 120}),
             ui::palette::kCardAccent, 40, "TRY AGAIN", hudText(56), [ref] {
               if (TimeTrialScreens* t = ref.get()) t->Restart();
             });
}

}  // namespace

void TimeTrialScreens::Update() {
  if (dg::Input::getKeyDown("R")) Restart();
  if (!filled_)
    if (const RaceClock* c = clock.get(); c && c->settled()) fill();
}

void TimeTrialScreens::Restart() {
  if (restarting_) return;
  SceneNavigator* nav = navigator.get();
  if (!nav) {
    dg::Log::warning("time trial: no scene navigator to restart with");
    return;
  }
  restarting_ = true;
  nav->ResetScene();
}

void TimeTrialScreens::fill() {
  filled_ = true;
  if (dg::GameObject* b = RestartButton.get()) b->setActive(false);
  const RaceClock* c = clock.get();
  const GameManager* gm = race.get();
  const RaceRecords::Outcome& o = c->outcome();
  const int time = c->raceTime(), before = c->storedBest().race;
  char buf[64], t[24];
  if (dg::Text* d = DeltaText.get()) {
    if (!o.eligible) {
      d->setText("NOT DRIVEN IN FULL: NO TIME KEPT");
      d->color = TimeTrial::kNoGhostColor;
    } else if (before <= 0) {
      d->setText("FIRST TIME SET");
      d->color = TimeTrial::kAhead;
    } else {
      const TimeTrial::SplitLook look = TimeTrial::splitLook(true, time - before);
      std::snprintf(buf, sizeof buf, "%s ON YOUR BEST", look.text.c_str());
      d->setText(buf);
      d->color = look.color;
    }
  }
  const int points = gm ? TimeTrial::prize(gm->Point) : 0;
  if (dg::Text* p = PointsText.get()) {
    char n[16];
    p->setText(dg::groupThousands(n, sizeof n, points));
  }
  const int best = o.eligible ? o.after.race : before;
  RaceRecords::formatTime(t, sizeof t, best > 0 ? best : -1);
  if (dg::Text* b = BestText.get()) b->setText(t);
  dg::Events::emit("time_trial_end", {{"time", time / 100.0},
                                      {"best_before", before / 100.0},
                                      {"best", best / 100.0},
                                      {"points", points},
                                      {"prize", gm ? gm->creditedPrize() : 0}});
}

void buildTimeTrial(TrackRefs& refs, const RaceHud& hud) {
  if (!refs.scene || !refs.gameManager) return;
  dg::Scene& s = *refs.scene;
  GameManager* gm = refs.gameManager;
  gm->timeTrial = true;
  gm->Rank = nullptr;
  gm->LastRankText = nullptr;

  auto* screens = s.createObject("TimeTrial")->addComponent<TimeTrialScreens>();
  screens->race = gm;
  screens->clock = s.findFirst<RaceClock>(true);
  screens->navigator = s.findFirst<SceneNavigator>(true);
  addTrialPanel(s, hud, screens);
  addCardLines(s, hud, screens);

  GhostSplit* split = addSplitBox(s, hud);
  if (dg::GameObject* root = s.find("Checkpoints"))
    for (dg::Transform* cp : root->transform().children()) split->checkpoints.emplace_back(cp);
  // It starts with the race: the no-ghost line shows at the start signal.
  split->setEnabled(false);
  gm->scriptsToEnable.emplace_back(split);
}

}  // namespace content
