// Whole races on the track of the day, headless, with the autopilot: a sample of a year's days
// is driven to the finish without a respawn (scripts/day-tracks drives every day), and each
// day keeps its own best time and ghost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Assets/GhostFile.h"
#include "Assets/RaceRecords.h"
#include "Assets/StoreKeys.h"
#include "GameContext.h"
#include "content/tracks/TrackCatalog.h"
#include "content/tracks/TrackGenerator.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"

namespace fs = std::filesystem;

namespace {

struct DayRace {
  int playerLaps = 0;
  int respawns = 0;
  bool ended = false;
  int bestRace = 0;    ///< the day's stored best race, read before the store closed
  int plainBest = 0;   ///< the stored best under the day-less key
  bool ghost = false;  ///< the day's ghost file exists
};

class DayTrackRace : public testing::Test {
 protected:
  gametest::GameContext game{"daytrack"};

  DayRace race(const content::TrackDay& day, bool freshStore = true) {
    if (freshStore) game.wipe();
    content::setTrackDay(day);
    const fs::path events = game.dir() / ("e" + std::to_string(runs_++) + ".jsonl");
    dg::EngineOptions o = game.raceOptions();
    o.startScene = content::kDayTrackScene;
    o.autopilot = true;
    o.seed = 1;
    o.seconds = 400.0;
    o.eventsPath = events.string();
    DayRace r;
    if (!game.start(o)) return r;
    game.runToEnd();
    r.bestRace = RaceRecords::load(content::kDayTrackScene, 0, day.stamp()).race;
    r.plainBest = RaceRecords::load(content::kDayTrackScene, 0).race;
    r.ghost = fs::exists(GhostFile::pathFor(content::kDayTrackScene, 0, day.stamp()));
    game.stop();
    std::ifstream in(events);
    for (std::string l; std::getline(in, l);) {
      if (l.find("\"event\":\"lap\"") != std::string::npos &&
          l.find("\"car\":\"player\"") != std::string::npos)
        ++r.playerLaps;
      if (l.find("autopilot: respawn") != std::string::npos) ++r.respawns;
      if (l.find("\"event\":\"race_end\"") != std::string::npos) r.ended = true;
    }
    return r;
  }

  void TearDown() override { content::setTrackDay(content::TrackDay::today()); }

  int runs_ = 0;
};

TEST_F(DayTrackRace, TheAutopilotFinishesASampleOfTheYearWithoutARespawn) {
  content::TrackDay day;
  ASSERT_TRUE(content::TrackDay::parse("2027-01-01", day));
  int clean = 0, raced = 0;
  for (int i = 0; i < 365; ++i, day = day.next()) {
    if (i % 30 != 0) continue;
    const DayRace r = race(day);
    ++raced;
    EXPECT_TRUE(r.ended) << day.stamp();
    EXPECT_GE(r.playerLaps, 3) << day.stamp();
    EXPECT_EQ(r.respawns, 0) << day.stamp();
    clean += r.ended && r.respawns == 0;
  }
  EXPECT_GE(clean * 100, raced * 95);
}

TEST_F(DayTrackRace, EachDayKeepsItsOwnBestAndGhost) {
  content::TrackDay a, b;
  ASSERT_TRUE(content::TrackDay::parse("2027-02-10", a));
  ASSERT_TRUE(content::TrackDay::parse("2027-02-11", b));
  const DayRace first = race(a);
  ASSERT_TRUE(first.ended);
  EXPECT_GT(first.bestRace, 0);
  EXPECT_EQ(first.plainBest, 0) << "a day's time went under the key of every day";
  EXPECT_TRUE(first.ghost);
  // The next day, in the same store: a new road starts with no time, and yesterday's ghost goes
  // once today's is written.
  const DayRace second = race(b, false);
  ASSERT_TRUE(second.ended);
  EXPECT_GT(second.bestRace, 0);
  EXPECT_TRUE(second.ghost);
  EXPECT_FALSE(fs::exists(game.dir() / ("ghost-4-0-" + std::to_string(a.stamp()) + ".bin")));
  EXPECT_EQ(StoreKeys::bestRaceOfDay(4, 0, a.stamp()).name(), "BestRace4Car0Day20270210");
  EXPECT_EQ(StoreKeys::bestLapOfDay(4, 1, b.stamp()).name(), "BestLap4Car1Day20270211");
}

}  // namespace
