// The records' rules: only a race driven in full improves them, and only by being quicker; the
// stored values survive a round trip and a broken one reads as no time. The clock refuses a
// race in which a respawn flight was credited a checkpoint, and colours the split.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "Assets/RaceClock.h"
#include "Assets/RaceRecords.h"
#include "Assets/StoreKeys.h"
#include "FrameStepper.h"
#include "GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Text.h"

namespace {

using Race = RaceRecords::Race;
using Best = RaceRecords::Best;

// Each row settles one race against the bests that stood before it. A best of 0 means no time yet,
// so an eligible race beats it, while a race whose best lap is 0 has no lap to offer and must not
// beat 3000 just by being smaller.
TEST(RaceRecords, OnlyAFullRaceThatIsQuickerImprovesThem) {
  struct Row {
    const char* what;
    Race race;
    // The order here is lap, then race, the reverse of Race, which starts with the race time and
    // then its best lap. So {3000, 9500} is a lap of 30.00 and a race of 95.00.
    Best before;
    bool eligible, raceRecord, lapRecord;
  };
  // The flags are, in order: the race was finished, its checkpoints were passed, and a respawn
  // skipped one. The refused rows below each turn one of them.
  const Race full{9000, 2900, true, true, false};
  const Row rows[] = {
      {"first race on the track", full, {0, 0}, true, true, true},
      {"quicker race and lap", full, {3000, 9500}, true, true, true},
      {"slower race, quicker lap", full, {3000, 8000}, true, false, true},
      {"slower in both", full, {2500, 8000}, true, false, false},
      {"equal is not better", full, {2900, 9000}, true, false, false},
      {"ended with H", {9000, 2900, false, true, false}, {0, 0}, false, false, false},
      {"respawn skipped a checkpoint", {9000, 2900, true, true, true}, {0, 0}, false, false, false},
      {"a checkpoint missed", {9000, 2900, true, false, false}, {0, 0}, false, false, false},
      {"no complete lap", {9000, 0, true, true, false}, {3000, 9500}, true, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const RaceRecords::Outcome o = RaceRecords::settle(r.race, r.before);
    EXPECT_EQ(o.eligible, r.eligible);
    EXPECT_EQ(o.raceRecord, r.raceRecord);
    EXPECT_EQ(o.lapRecord, r.lapRecord);
    // The two bests move independently: with {3000, 8000} before, the lap becomes 2900 while the
    // race stays at 8000.
    EXPECT_EQ(o.after.race, r.raceRecord ? r.race.time : r.before.race);
    EXPECT_EQ(o.after.lap, r.lapRecord ? r.race.bestLap : r.before.lap);
  }
}

// Times are whole hundredths of a second: 8345 is 83.45 s and reads 1:23.45. A difference carries
// its sign and drops the minutes below one minute, so 5 reads +0.05. A negative value is dashes as
// a time but a valid difference, -0.53 for -53.
TEST(RaceRecords, TimesReadAsMinutesSecondsAndHundredths) {
  const struct {
    int t;
    const char* time;
    const char* delta;
  } rows[] = {
      {0, "0:00.00", "+0.00"},   {5, "0:00.05", "+0.05"},        {8345, "1:23.45", "+1:23.45"},
      {-53, "-:--.--", "-0.53"}, {59999, "9:59.99", "+9:59.99"}, {60000, "10:00.00", "+10:00.00"},
  };
  char buf[32];
  for (const auto& r : rows) {
    RaceRecords::formatTime(buf, sizeof buf, r.t);
    EXPECT_STREQ(buf, r.time);
    RaceRecords::formatDelta(buf, sizeof buf, r.t);
    EXPECT_STREQ(buf, r.delta);
  }
}

// An open store on a file of its own for each process. The file is removed before opening as well
// as after, so what a killed run left under the same process id is not read, and the store is
// closed before its file goes.
struct StoreTest : ::testing::Test {
  gametest::StateReset reset;
  std::string path = "/tmp/dg-records-test-" + std::to_string(getpid()) + ".db";
  void SetUp() override {
    std::remove(path.c_str());
    ASSERT_EQ(dg::Prefs::open(path), dg::PrefsOpenResult::Opened);
  }
  void TearDown() override {
    dg::Prefs::close();
    std::remove(path.c_str());
  }
};

TEST_F(StoreTest, StoredBestsRoundTripUnderTheirOwnKeysAndBrokenOnesReadAsNone) {
  RaceRecords::Outcome o = RaceRecords::settle({9000, 2900, true, true, false}, {});
  RaceRecords::store(3, 1, o);
  // The fallback of -1 is no valid time, so a key that was not written cannot pass for one.
  EXPECT_EQ(dg::Prefs::get(StoreKeys::bestRace(3, 1), -1), 9000);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::bestLap(3, 1), -1), 2900);
  EXPECT_EQ(RaceRecords::load(3, 1).race, 9000);
  EXPECT_EQ(RaceRecords::load(2, 1).race, 0) << "another track has its own";
  EXPECT_EQ(RaceRecords::load(3, 0).race, 0) << "another car has its own";
  // A negative time and one of 2000000000 hundredths, about 231 days, both load as 0, the value
  // for no time, so a damaged store cannot hold a best that no race could beat.
  dg::Prefs::set(StoreKeys::bestRace(3, 1), -5);
  dg::Prefs::set(StoreKeys::bestLap(3, 1), 2000000000);
  EXPECT_EQ(RaceRecords::load(3, 1).race, 0);
  EXPECT_EQ(RaceRecords::load(3, 1).lap, 0);
}

// A clock on its own, ticked by fixed steps as the frame loop does.
struct ClockTest : StoreTest {
  dg::FrameClock frameClock;
  dg::Scene scene{2, "clock"};
  RaceClock* clock = nullptr;
  dg::Text* delta = nullptr;
  void SetUp() override {
    StoreTest::SetUp();
    // Written before the clock exists, so this is the best lap its first split is measured
    // against.
    dg::Prefs::set(StoreKeys::bestLap(2, 0), 4000);  // a best lap of 40.00
    clock = scene.createObject("RaceClock")->addComponent<RaceClock>();
    clock->lapsNeeded = 2;
    delta = scene.createObject("Delta")->addComponent<dg::Text>();
    clock->SplitDeltaText = delta;
    // The scene goes live after the clock has its lap count and its text.
    scene.activate();
  }
  /// n engine frames of one fixed step each.
  void ticks(int n) {
    // A fixed step is 0.02 s, so 50 ticks make a second on the clock.
    for (int i = 0; i < n; ++i) dgtest::stepFrame(frameClock, scene, dg::Time::fixedDeltaTime);
  }
};

// The flight of 1.2 s is 60 ticks, and a checkpoint on the 60th still counts as credited by it. At
// 400 ticks, 8 s after the respawn, it is the driver's own and the race stays eligible.
TEST_F(ClockTest, ACheckpointCreditedDuringARespawnFlightRefusesTheRecord) {
  struct Row {
    const char* what;
    int checkpointAfter;  // ticks after the respawn starts
    bool refused;
  };
  const Row rows[] = {
      {"during the flight", 30, true},
      {"at the landing", 60, true},
      {"well after it", 400, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row gets a fresh clock, so a refusal in one row does not carry over to the next.
    auto* live = scene.createObject("Clock")->addComponent<RaceClock>();
    live->lapsNeeded = 2;
    ticks(500);
    live->OnRespawn(1.2f);  // 60 ticks of flight
    ticks(r.checkpointAfter);
    live->OnCheckpoint();
    ticks(1000);
    live->OnLapLine(1, true);
    ticks(2000);
    live->OnLapLine(2, true);
    EXPECT_EQ(live->respawnSkipped(), r.refused);
    const RaceRecords::Outcome o = live->Settle();
    EXPECT_EQ(o.eligible, !r.refused);
    EXPECT_EQ(o.raceRecord, !r.refused);
    // Settle stores what it accepts, so the race record is set back to none, and a row's outcome
    // does not depend on its place in the table.
    dg::Prefs::set(StoreKeys::bestRace(2, 0), 0);
  }
}

TEST_F(ClockTest, TheSplitIsGreenWhenQuickerAndRedWhenSlowerThanTheBestLap) {
  ticks(1950);  // 39.00 s
  // 1950 ticks of 0.02 s are 39.00 s, one second under the stored 40.00, hence -1.00 below.
  EXPECT_EQ(clock->OnLapLine(1, true), 3900);
  EXPECT_EQ(delta->text(), "-1.00");
  EXPECT_GT(delta->color.g, delta->color.r);
  ticks(2100);  // 42.00 s, against this race's 39.00 now
  EXPECT_EQ(clock->OnLapLine(2, true), 4200);
  // 42.00 less 39.00. Against the stored 40.00 it would read +2.00, so this shows that the first
  // lap became the new mark within the race.
  EXPECT_EQ(delta->text(), "+3.00");
  EXPECT_GT(delta->color.r, delta->color.g);
  EXPECT_TRUE(clock->finished());
  ticks(100);
  // 3900 and 4200 make 8100. The 100 ticks after the finish would have added another 200.
  EXPECT_EQ(clock->raceTime(), 8100) << "the clock stops at the finish";
  const RaceRecords::Outcome o = clock->Settle();
  EXPECT_TRUE(o.raceRecord);
  EXPECT_TRUE(o.lapRecord);
  // Settle keeps the quicker of the two laps, not the last one.
  EXPECT_EQ(dg::Prefs::get(StoreKeys::bestLap(2, 0)), 3900);
}

}  // namespace
