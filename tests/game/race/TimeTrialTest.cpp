// The time trial: alone on the track against the ghost of the best race. The records and the
// ghost are the races' own, no bot is built, the points pay x 1 x 1 whatever the difficulty,
// every checkpoint gives a split against the ghost, and the restart starts a trial again.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/GameManager.h"
#include "Assets/GhostCar.h"
#include "Assets/GhostFile.h"
#include "Assets/GhostSplit.h"
#include "Assets/RaceClock.h"
#include "Assets/RaceRecords.h"
#include "Assets/StoreKeys.h"
#include "Assets/TimeTrial.h"
#include "GameContext.h"
#include "content/race/TimeTrialContent.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"

namespace fs = std::filesystem;

namespace {

TEST(TimeTrialSplit, SignAndColourFollowTheGhost) {
  using A = TimeTrial::Against;
  struct Case {
    bool ghost;
    int hundredths;
    A against;
    const char* text;
    dg::Color color;
  } cases[] = {
      {true, -42, A::Ahead, "-0.42", TimeTrial::kAhead},
      {true, 110, A::Behind, "+1.10", TimeTrial::kBehind},
      {true, -1, A::Ahead, "-0.01", TimeTrial::kAhead},  // the smallest lead still counts
      {true, 0, A::Level, "0.00", TimeTrial::kLevel},
      {true, 6543, A::Behind, "+1:05.43", TimeTrial::kBehind},  // a minute behind
      {false, 0, A::NoGhost, TimeTrial::kNoGhost, TimeTrial::kNoGhostColor},
      {false, -300, A::NoGhost, TimeTrial::kNoGhost, TimeTrial::kNoGhostColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TimeTrial::SplitLook look = TimeTrial::splitLook(c.ghost, c.hundredths);
    EXPECT_EQ(look.against, c.against);
    EXPECT_EQ(look.text, c.text);
    EXPECT_EQ(look.color, c.color);
  }
  EXPECT_EQ(std::string(TimeTrial::kNoGhost), "NO GHOST YET \xE2\x80\x94 SET A TIME");
}

TEST(TimeTrialPay, ThePointsPayOnceLikeAnEasyThirdPlace) {
  for (int points : {0, 1, 1234, 98765, INT_MAX}) {
    EXPECT_EQ(TimeTrial::prize(points), GameManager::prizeFor(points, 0, 3)) << points;
    // Never more than any place on any difficulty pays for the same points.
    for (int z = 0; z < 3; ++z)
      for (int rank = 1; rank <= 3; ++rank)
        EXPECT_LE(TimeTrial::prize(points), GameManager::prizeFor(points, z, rank));
  }
  EXPECT_EQ(TimeTrial::prize(-5), 0);
}

// A ghost along +z at 10 m/s that turns back along x = 60 (a hairpin), 25 samples a second.
GhostData hairpin() {
  GhostData g;
  g.interval = 0.04f;
  for (int i = 0; i <= 250; ++i)
    g.poses.push_back({{0.0f, 0.0f, 0.4f * static_cast<float>(i)}, {}});
  for (int i = 0; i <= 250; ++i)
    g.poses.push_back({{60.0f, 0.0f, 100.0f - 0.4f * static_cast<float>(i)}, {}});
  return g;
}

TEST(TimeTrialSplit, TheGhostIsTimedWhereItCrossesThePlayersPlane) {
  const GhostData g = hairpin();
  struct Case {
    dg::Vec3 point, normal;
    size_t cursor;
    double seconds;  // -1: no crossing
    const char* note;
  } cases[] = {
      {{0, 0, 25.0f}, {0, 0, 1}, 0, 2.5, "the plane 25 m down the road"},
      {{3, 0, 25.2f}, {0, 0, 1}, 0, 2.52, "the player across the road: the same plane"},
      {{0, 0, 25.0f}, {0, 0, 1}, 100, -1, "already past it: the return leg is out of reach"},
      {{60, 0, 75.0f}, {0, 0, -1}, 0, 10.04 + 2.5, "the return leg, 60 m across"},
      {{0, 0, 150.0f}, {0, 0, 1}, 0, -1, "further than the ghost ever drove"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    size_t cursor = c.cursor;
    const double t = GhostSplit::crossing(g, cursor, c.point, c.normal);
    EXPECT_NEAR(t, c.seconds, 1e-4);
    if (c.seconds >= 0) {
      EXPECT_GT(cursor, c.cursor);
    }
  }
  // The cursor moves on: a second lap's crossing is found after the first's, not again.
  size_t cursor = 0;
  const dg::Vec3 at{0, 0, 40.0f}, n{0, 0, 1};
  EXPECT_NEAR(GhostSplit::crossing(g, cursor, at, n), 4.0, 1e-4);
  EXPECT_LT(GhostSplit::crossing(g, cursor, at, n), 0.0);
}

class TimeTrialRace : public testing::Test {
 protected:
  gametest::GameContext game{gametest::testFolderName("timetrial")};

  // A trial on track 2 with the autopilot (seed 7), run to the result card.
  void runTrial(bool toTheEnd = true) {
    dg::EngineOptions o = game.raceOptions();
    o.seconds = 400.0;
    ASSERT_TRUE(game.start(o));
    ASSERT_TRUE(game.runUntil([] { return GameManager::instance.get() != nullptr; }, 60));
    if (!toTheEnd) return;
    ASSERT_TRUE(game.runUntil([] { return GameManager::RaceFinished; }, 60 * 300));
    auto* screens = game.first<content::TimeTrialScreens>(true);
    ASSERT_NE(screens, nullptr);
    ASSERT_TRUE(game.runUntil([screens] { return screens->filled(); }, 10));
  }
};

TEST_F(TimeTrialRace, ARunAloneWritesTheRacesRecordsAndGhostAndTheNextRunIsSplitAgainstIt) {
  // Hard, with money in the wallet: the trial pays its points once, not x 3 x 3.
  ASSERT_TRUE(
      game.store({{StoreKeys::RaceMode, 1}, {StoreKeys::Zorluk, 2}, {StoreKeys::Money, 500}}));
  gametest::EventLog first;
  runTrial(false);
  // Nobody else is on the road.
  EXPECT_EQ(game.first<BotBrain>(true), nullptr);
  EXPECT_EQ(game.first<BotManager>(true), nullptr);
  ASSERT_TRUE(
      game.runUntil([] { return RaceClock::instance && RaceClock::instance->running(); }, 60 * 10));
  game.frame(2);
  GhostSplit* split = GhostSplit::instance.get();
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->lastLook().against, TimeTrial::Against::NoGhost) << "said at the start";
  ASSERT_NE(split->SplitText.get(), nullptr);
  EXPECT_EQ(split->SplitText->text(), TimeTrial::kNoGhost);
  EXPECT_NE(game.find("TimeTrialPanel"), nullptr);
  EXPECT_EQ(game.find("RankPanel"), nullptr) << "no rank to show alone";
  ASSERT_TRUE(game.runUntil([] { return GameManager::RaceFinished; }, 60 * 300));
  auto* screens = game.first<content::TimeTrialScreens>(true);
  ASSERT_TRUE(game.runUntil([screens] { return screens->filled(); }, 10));
  EXPECT_EQ(first.count("\"car\":\"bot"), 0) << "no bot drove";
  EXPECT_EQ(split->splitsShown(), 0) << "no ghost, no splits";

  GameManager* gm = GameManager::instance.get();
  const int points = gm->Point;
  const int time = RaceClock::instance->raceTime();
  game.frame(2);
  // The same keys and the same ghost file as a race of track 2 with car 0.
  EXPECT_EQ(dg::Prefs::get(StoreKeys::bestRace(2, 0)), time);
  EXPECT_GT(dg::Prefs::get(StoreKeys::bestLap(2, 0)), 0);
  EXPECT_EQ(gm->creditedPrize(), TimeTrial::prize(points));
  EXPECT_GT(points, 0);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money), 500 + points);
  EXPECT_EQ(game.find("ResultCard/Title", true)->getComponent<dg::Text>()->text(), "TIME TRIAL");
  EXPECT_EQ(screens->DeltaText->text(), "FIRST TIME SET");
  EXPECT_EQ(game.find("RestartButton"), nullptr) << "the card's TRY AGAIN takes over";
  EXPECT_EQ(first.countEvent("time_trial_end"), 1);
  game.stop();
  const fs::path ghostFile = game.dir() / "ghost-2-0.bin";
  ASSERT_TRUE(fs::exists(ghostFile));
  const GhostReadResult kept = GhostFile::read(ghostFile.string());
  ASSERT_TRUE(kept.ok()) << GhostFile::describe(kept.error);
  EXPECT_EQ(kept.data.raceTime, time);

  // The same run again chases that ghost: a split at every checkpoint, and driven the same way
  // it is level at each one (the ghost is the run itself, 25 samples a second).
  gametest::EventLog second;
  runTrial();
  split = GhostSplit::instance.get();
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->splitsShown(), second.countEvent("checkpoint"));
  EXPECT_GE(split->splitsShown(), 30);
  for (const std::string& l : second.lines)
    if (l.find("\"event\":\"ghost_split\"") != std::string::npos) {
      EXPECT_NE(l.find("\"split\":0}"), std::string::npos) << l;
    }
  EXPECT_EQ(split->lastLook().against, TimeTrial::Against::Level);
  EXPECT_EQ(game.first<content::TimeTrialScreens>(true)->DeltaText->text(), "0.00 ON YOUR BEST");
}

TEST_F(TimeTrialRace, TheRestartButtonStartsATrialAgain) {
  ASSERT_TRUE(game.store({{StoreKeys::RaceMode, 1}}));
  dg::EngineOptions o = game.sceneOptions(2);
  ASSERT_TRUE(game.start(o));
  game.frame(60 * 8);
  ASSERT_NE(GhostSplit::instance.get(), nullptr);
  game.tap("RestartButton");
  ASSERT_GE(game.runUntilScene(0), 0) << "through the loading scene";
  ASSERT_GE(game.runUntilScene(2, 60 * 20), 0);
  game.frame(2);
  EXPECT_NE(GhostSplit::instance.get(), nullptr) << "a time trial again, not a race";
  EXPECT_EQ(game.first<BotBrain>(true), nullptr);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RaceMode), 1);
  EXPECT_EQ(game.errors(), 0);
}

TEST_F(TimeTrialRace, AStoredModeThatIsNeitherRacesWithOneLogLine) {
  ASSERT_TRUE(game.store({{StoreKeys::RaceMode, 7}}));
  ASSERT_TRUE(game.start(game.sceneOptions(2)));
  game.frame(5);
  EXPECT_NE(game.first<BotBrain>(true), nullptr) << "a race, with its bots";
  EXPECT_EQ(GhostSplit::instance.get(), nullptr);
  int said = 0;
  for (const std::string& p : game.problems())
    said += p.find("stored race mode 7") != std::string::npos ? 1 : 0;
  EXPECT_EQ(said, 1);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RaceMode), 7) << "the stored value is left as it is";
}

}  // namespace
