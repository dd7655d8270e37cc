// The scoring and the progression, held with whole headless races (one child process each): no
// trick on the wheel out-earns the good autopilot holding its drifts through the corners, the
// difficulties mean something for a good driver's car, and the prizes the good driver earns
// buy a progression that lasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/balance/BalanceRace.h"
#include "tools/balance/Economy.h"

namespace {

using balance::RaceResult;
using balance::RaceSpec;

// Races at once: ctest runs other binaries beside this one.
constexpr int kJobs = 3;

const char* trackName(int scene) {
  return scene == 2 ? "track 2" : scene == 3 ? "track 3" : "track 5";
}

TEST(ScoringBalance, NoTrickOnTheWheelEarnsMoreThanHalfAgainTheDriftsThroughTheCorners) {
  const char* styles[] = {"good", "snap", "saw", "zigzag", "keys"};
  std::vector<RaceSpec> specs;
  const int tracks[] = {2, 3, 5};
  for (int scene : tracks)
    for (const char* style : styles) specs.push_back({scene, 0, 1, style, 1});
  const std::vector<RaceResult> r = balance::runRaces(specs, kJobs);
  for (size_t i = 0; i < specs.size(); ++i)
    ASSERT_TRUE(r[i].finished) << specs[i].style << " on " << trackName(specs[i].scene);
  for (size_t t = 0; t < std::size(tracks); ++t) {
    const RaceResult& good = r[t * 5];
    EXPECT_GT(good.points, 500) << trackName(specs[t * 5].scene);
    for (size_t k = 1; k < 5; ++k) {
      const RaceResult& trick = r[t * 5 + k];
      std::printf("%s, %s: %d points, the good pilot %d (%.2fx)\n", trackName(specs[t * 5].scene),
                  specs[t * 5 + k].style.c_str(), trick.points, good.points,
                  static_cast<double>(trick.points) / std::max(1, good.points));
      EXPECT_LE(trick.points, good.points * 3 / 2)
          << specs[t * 5 + k].style << " on " << trackName(specs[t * 5].scene) << ": "
          << trick.points << " against the good pilot's " << good.points;
      // A wheel flicked from side to side is a new drift each time: nothing lasts a straight.
      EXPECT_LE(trick.longestDrift, good.longestDrift + 10) << specs[t * 5 + k].style;
    }
  }
}

// Difficulty x upgrade level x skill -> place, on both tracks.
struct Cell {
  const char* what;
  int difficulty;
  int level;
  const char* skill;
  int bestRank, worstRank;  // on each track
};

TEST(ScoringBalance, TheDifficultiesAskForDrivingAndUpgrades) {
  const Cell cells[] = {
      {"a new player wins easy", 0, 1, "novice", 1, 1},
      {"a good driver in a new car is beaten on hard", 2, 1, "good", 2, 3},
      {"a good driver wins hard once the car is upgraded", 2, 14, "good", 1, 1},
      {"a good driver in a new car is beaten on medium", 1, 1, "good", 2, 3},
  };
  std::vector<RaceSpec> specs;
  for (const Cell& c : cells)
    for (int scene : {2, 3}) specs.push_back({scene, c.difficulty, c.level, c.skill, 1});
  const std::vector<RaceResult> r = balance::runRaces(specs, kJobs);
  for (size_t i = 0; i < specs.size(); ++i) {
    const Cell& c = cells[i / 2];
    ASSERT_TRUE(r[i].finished) << c.what;
    EXPECT_GE(r[i].rank, c.bestRank) << c.what << " (" << trackName(specs[i].scene) << ")";
    EXPECT_LE(r[i].rank, c.worstRank) << c.what << " (" << trackName(specs[i].scene) << ")";
  }
  // The upgraded win on hard is a race, not a procession: the nearest bot is close behind.
  for (size_t i = 4; i < 6; ++i) {
    std::printf("hard, level 14, %s: the nearest bot %.1f s behind\n", trackName(specs[i].scene),
                r[i].botGap);
    EXPECT_LT(r[i].botGap, 12.0) << trackName(specs[i].scene);
  }
}

// The good pilot's measured prizes on one track, played into a player's progress.
TEST(ScoringBalance, ThePrizesBuyAProgressionThatLasts) {
  const std::vector<int> levels = {1, 4, 7, 10, 14, 20};
  std::vector<RaceSpec> specs;
  for (int d = 0; d < 3; ++d)
    for (int level : levels) specs.push_back({2, d, level, "good", 1});
  const std::vector<RaceResult> r = balance::runRaces(specs, kJobs);
  balance::PrizeTable table;
  table.levels = levels;
  for (size_t i = 0; i < specs.size(); ++i) {
    ASSERT_TRUE(r[i].finished) << "difficulty " << specs[i].difficulty << " level "
                               << specs[i].level;
    table.prize[static_cast<size_t>(specs[i].difficulty)].push_back(r[i].prize);
  }
  // The first race of a new player is an easy one: its prize counts out in a moment.
  EXPECT_LT(balance::prizeCountSeconds(r[0].prize), 15.0) << r[0].prize;

  const auto steps = balance::simulateEconomy(table, 600);
  const int first = balance::levelsAfterFirstRace(steps);
  const int toTen = balance::racesToLevel(steps, 10);
  const int toTwenty = balance::racesToLevel(steps, 20);
  std::printf(
      "first easy race: prize %d, %d levels; every upgrade at 10 after %d races, at 20 "
      "after %d\n",
      r[0].prize, first, toTen, toTwenty);
  EXPECT_GE(first, 2);
  EXPECT_LE(first, 4);
  EXPECT_GE(toTen, 8);
  EXPECT_LE(toTen, 22);
  EXPECT_TRUE(toTwenty == 0 || toTwenty >= 100) << toTwenty;
}

// The first race on any track, not only the garage's first: Sunset Canyon, Harbour Nights and
// tracks of the day whose corners the good pilot drifts. A window laid where a track's long
// corners meet it pays most of a drift, and a first race that paid 5 to 12 levels is what this
// catches.
TEST(ScoringBalance, AFirstEasyRaceBuysTwoToFourLevelsOnEveryTrack) {
  struct Track {
    int scene;
    const char* day;
  } tracks[] = {{3, ""}, {5, ""}, {4, "2027-01-03"}, {4, "2027-01-11"}, {4, "2027-01-17"}};
  std::vector<RaceSpec> specs;
  for (const Track& t : tracks) {
    specs.push_back({t.scene, 0, 1, "good", 1});
    specs.back().day = t.day;
  }
  const std::vector<RaceResult> r = balance::runRaces(specs, kJobs);
  for (size_t i = 0; i < specs.size(); ++i) {
    SCOPED_TRACE(std::string("scene ") + std::to_string(specs[i].scene) + " " + specs[i].day);
    ASSERT_TRUE(r[i].finished);
    EXPECT_EQ(r[i].rank, 1);
    balance::PrizeTable table;
    table.levels = {1};
    for (auto& p : table.prize) p = {static_cast<double>(r[i].prize)};
    const int levels = balance::levelsAfterFirstRace(balance::simulateEconomy(table, 1));
    std::printf("scene %d %s: %d points, prize %d, %d levels\n", specs[i].scene,
                specs[i].day.c_str(), r[i].points, r[i].prize, levels);
    EXPECT_GE(levels, 2) << r[i].prize;
    EXPECT_LE(levels, 4) << r[i].prize;
  }
}

TEST(Economy, ANewPlayerRacesEasyFirstThenWhatPaysBestAndBuysTheLowestUpgradeFirst) {
  balance::PrizeTable flat;
  flat.levels = {1, 20};
  flat.prize = {std::vector<double>{2000, 2000}, std::vector<double>{5000, 5000},
                std::vector<double>{1000, 40000}};
  const auto steps = balance::simulateEconomy(flat, 3);
  ASSERT_EQ(steps.size(), 3u);
  // 1000 granted + 2000 won: three first levels of 1000.
  EXPECT_EQ(steps[0].difficulty, 0);
  EXPECT_EQ(steps[0].levels, (std::array<int, 3>{2, 2, 2}));
  EXPECT_EQ(balance::levelsAfterFirstRace(steps), 3);
  // Nothing left: the garage grants 1000 again; 6000 buys three levels of 1500 and keeps 1500,
  // short of the 2250 the next costs.
  EXPECT_EQ(steps[1].difficulty, 1);
  EXPECT_EQ(steps[1].levels, (std::array<int, 3>{3, 3, 3}));
  EXPECT_EQ(steps[1].money, 1500);
  // Between two measured levels the prize is read off the line between them.
  EXPECT_NEAR(flat.at(2, 10.5), 1000 + 39000 * 9.5 / 19, 1.0);
  EXPECT_EQ(balance::racesToLevel(steps, 3), 2);
  EXPECT_EQ(balance::racesToLevel(steps, 30), 0);
}

}  // namespace
