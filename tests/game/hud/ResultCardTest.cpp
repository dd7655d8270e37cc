// The result card and the speed dial on a real track scene: the card's sum is the prize the race
// end credited, for every difficulty and place; the dial's figures are round km/h that follow the
// car's top speed, the needle's rule placing them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Assets/GameManager.h"
#include "Assets/GaugeController.h"
#include "Assets/PlayerSO.h"
#include "Assets/StoreKeys.h"
#include "GameContext.h"
#include "content/hud/GaugeScale.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

std::string textOf(const char* name) {
  dg::Scene* scene = dg::SceneManager::activeScene();
  dg::GameObject* go = scene ? scene->find(name, false) : nullptr;
  auto* t = go ? go->getComponent<dg::Text>() : nullptr;
  return t ? t->text() : "<" + std::string(name) + " missing>";
}

std::string grouped(int64_t v) {
  char buf[32];
  return dg::groupThousands(buf, sizeof buf, v);
}

TEST(ResultCard, TheSumShownIsThePrizeCreditedForEveryDifficultyAndPlace) {
  for (int z = 0; z <= 2; ++z)
    for (int rank = 1; rank <= 3; ++rank) {
      SCOPED_TRACE("difficulty " + std::to_string(z) + ", place " + std::to_string(rank));
      gametest::GameContext game("result-sum");
      ASSERT_TRUE(game.start(game.raceOptions()));
      dg::Prefs::set(StoreKeys::Zorluk, z);
      dg::Prefs::set(StoreKeys::Money, 500);
      game.frame(60);
      auto* gm = game.first<GameManager>(true);
      ASSERT_NE(gm, nullptr);
      // Points with every digit group in play, and the place the race end pays.
      gm->Point = 12340 + z * 1001 + rank;
      const int points = gm->Point;
      gm->currentRank = rank;
      gm->GameOver();
      game.frame(90);  // the card fades in and the count starts
      gm->SkipPrizeCount();
      game.frame(2);

      const int prize = points * (z + 1) * (4 - rank);
      EXPECT_EQ(gm->creditedPrize(), prize);
      EXPECT_EQ(dg::Prefs::get(StoreKeys::Money), 500 + prize);
      EXPECT_EQ(textOf("SumPoints"), grouped(points));
      EXPECT_EQ(textOf("SumDifficulty"), std::to_string(z + 1));
      EXPECT_EQ(textOf("SumPlace"), std::to_string(4 - rank));
      EXPECT_EQ(textOf("PrizeMoneyText"), grouped(prize)) << "the counted prize ends on the sum";
      game.stop();
    }
}

TEST(GaugeScale, RoundFiguresUpToTheTopSpeedAtTheNeedlesAngles) {
  const struct {
    float topKmh;
    int step;
  } steps[] = {
      {180, 40},    // the first motor level: 0, 40 .. 160
      {540, 120},   // the last: 0, 120 .. 480
      {45, 10},     // a slow car still gets a scale
      {5000, 500},  // past every step: the largest
  };
  for (const auto& c : steps) EXPECT_EQ(content::GaugeScale::stepFor(c.topKmh), c.step) << c.topKmh;

  gametest::GameContext game("gauge-scale");
  ASSERT_TRUE(game.start(game.raceOptions()));
  game.frame(2);
  auto* scale = game.first<content::GaugeScale>(true);
  ASSERT_NE(scale, nullptr);
  const float top = PlayerSO::asset().maxSpeed * 3.6f;
  ASSERT_GT(top, 0.0f);
  const int step = content::GaugeScale::stepFor(top);
  std::vector<std::string> shown;
  for (auto& f : scale->figures) {
    dg::Text* t = f.get();
    ASSERT_NE(t, nullptr);
    if (!t->gameObject().activeSelf()) continue;
    shown.push_back(t->text());
    const float v = std::stof(t->text());
    EXPECT_EQ(static_cast<int>(v) % step, 0) << t->text();
    EXPECT_LE(v, top);
    // On the ray the needle takes at that speed.
    const dg::Vec2 at = t->rectTransform()->anchoredPosition();
    const float angle = GaugeController::needleAngle(v / top) * 3.14159265f / 180.0f;
    EXPECT_NEAR(at.x, -std::sin(angle) * scale->figureRadius, 0.5f) << t->text();
    EXPECT_NEAR(at.y, std::cos(angle) * scale->figureRadius, 0.5f) << t->text();
  }
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.front(), "0");
  // A faster car (the top motor level) gets a longer scale on the same dial.
  scale->layOut(top * 3.0f);
  int figures = 0;
  for (auto& f : scale->figures) figures += f->gameObject().activeSelf() ? 1 : 0;
  EXPECT_GE(figures, 3);
  EXPECT_LE(figures, 5);
  game.stop();
}

}  // namespace
