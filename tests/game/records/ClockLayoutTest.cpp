// The race clock's widgets on a real track scene at every phone shape: the lap and time panel
// and the split stay inside the screen's safe margin and clear of the other race widgets, and
// the result card's new lines stay inside the card, clear of its badges and prize.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

namespace fs = std::filesystem;

bool overlaps(const dg::UiRect& a, const dg::UiRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool inside(const dg::UiRect& in, const dg::UiRect& out, float margin) {
  return in.x >= out.x + margin && in.y >= out.y + margin &&
         in.x + in.width <= out.x + out.width - margin &&
         in.y + in.height <= out.y + out.height - margin;
}

TEST(ClockLayout, ClockWidgetsFitBesideTheOthersAtEveryPhoneShape) {
  gametest::GameContext game("clock-layout");
  ASSERT_TRUE(game.start(game.sceneOptions(2)));
  game.frame();
  dg::Scene* scene = dg::SceneManager::activeScene();
  ASSERT_NE(scene, nullptr);
  auto rectOf = [&](const char* name) {
    dg::GameObject* go = scene->find(name, false);
    EXPECT_NE(go, nullptr) << name;
    auto* rt = go ? go->getComponent<dg::RectTransform>() : nullptr;
    EXPECT_NE(rt, nullptr) << name;
    return rt ? rt->screenRect() : dg::UiRect{};
  };

  const struct {
    int w, h;
  } shapes[] = {{1920, 1080}, {2532, 1170}, {2400, 1080}, {2160, 1440}, {2048, 1536}};
  const char* mine[] = {"LapTimePanel", "SplitPanel"};
  const char* others[] = {"RankPanel",     "PointPanel",     "driftGroup",
                          "MiniMapBack",   "SettingsButton", "SpeedGauge",
                          "SteeringWheel", "RespawnButton",  "fpsText"};
  const char* cardLines[] = {"RaceTimeCaption", "ResultTimeText", "BestLapCaption",
                             "ResultBestLapText", "NewRecord"};
  const char* cardOthers[] = {"Rank1Badge",           "EasyBadge",   "MoneyPile",
                              "PrizeMoneyText",       "SumPoints",   "SumPointsCaption",
                              "RetunHomeCanvasGroup", "LastRankText"};
  // The record stamp touches no text of the card: not the time it marks, nor the title.
  const char* stampClear[] = {"RaceTimeCaption",   "ResultTimeText", "BestLapCaption",
                              "ResultBestLapText", "LastRankText",   "DifficultyLabel"};
  for (const auto& s : shapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    dg::Screen::width = s.w;
    dg::Screen::height = s.h;
    const dg::UiRect screen{0, 0, static_cast<float>(s.w), static_cast<float>(s.h)};
    // A safe margin for rounded corners and notches: 2% of the short side.
    const float margin = 0.02f * static_cast<float>(std::min(s.w, s.h));
    for (const char* m : mine) {
      const dg::UiRect r = rectOf(m);
      EXPECT_TRUE(inside(r, screen, margin)) << m;
      for (const char* other : others) {
        const dg::UiRect o2 = rectOf(other);
        EXPECT_FALSE(overlaps(r, o2))
            << m << " / " << other << " " << r.x << "," << r.y << " " << r.width << "x" << r.height
            << " vs " << o2.x << "," << o2.y << " " << o2.width << "x" << o2.height;
      }
    }
    EXPECT_FALSE(overlaps(rectOf("LapTimePanel"), rectOf("SplitPanel")));
    EXPECT_FALSE(overlaps(rectOf("LapText"), rectOf("RaceTimeText")));
    // The longest texts the panel shows, a race past ten minutes on its last lap, stay in their
    // boxes, so the time never runs into the lap counter.
    for (const auto& [name, text] :
         {std::pair{"LapText", "LAP 3/3"}, std::pair{"RaceTimeText", "59:59.99"}}) {
      auto* t = scene->find(name, false)->getComponent<dg::Text>();
      const std::string was = t->text();
      t->setText(text);
      t->layout(1.0f);
      EXPECT_LE(t->preferredSize().x,
                t->gameObject().getComponent<dg::RectTransform>()->rect().width)
          << name << " \"" << text << "\"";
      t->setText(was);
    }
    const dg::UiRect card = rectOf("ResultCard");
    const dg::UiRect stamp = rectOf("NewRecord");
    for (const char* other : stampClear)
      EXPECT_FALSE(overlaps(stamp, rectOf(other))) << "NewRecord / " << other;
    dg::GameObject* title =
        scene->find("ResultCard", false)->transform().find("Title")
            ? &scene->find("ResultCard", false)->transform().find("Title")->gameObject()
            : nullptr;
    ASSERT_NE(title, nullptr);
    auto* titleText = title->getComponent<dg::Text>();
    titleText->layout(1.0f);
    const dg::UiRect titleRect = title->getComponent<dg::RectTransform>()->screenRect();
    // The title's letters, centred in its box.
    const float letters =
        titleText->preferredSize().x *
        (titleRect.width / std::max(1.0f, title->getComponent<dg::RectTransform>()->rect().width));
    const dg::UiRect titleLetters{titleRect.x + (titleRect.width - letters) * 0.5f, titleRect.y,
                                  letters, titleRect.height};
    EXPECT_FALSE(overlaps(stamp, titleLetters)) << "NewRecord / the title's letters";
    for (const char* line : cardLines) {
      const dg::UiRect r = rectOf(line);
      EXPECT_TRUE(inside(r, card, 0.0f)) << line;
      for (const char* other : cardOthers)
        EXPECT_FALSE(overlaps(r, rectOf(other))) << line << " / " << other;
    }
  }
}

}  // namespace
