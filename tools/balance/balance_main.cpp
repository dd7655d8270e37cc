// driftgate_balance: the balance tables from whole headless races, many at once.
//
//   driftgate_balance [drivers|balance|economy|all|framerates|tracks] [--jobs N] [--seeds N]
//                     [--level N] [--day YYYY-MM-DD] [--days N]
//
// drivers: points of the tricks (snap, saw, zig-zag, keys) against the good autopilot, easy,
//          tracks 2, 3, 5 and the track of --day, upgrades at --level (1);
// balance: the place by difficulty, upgrade level and skill (tracks 2, 3, 5), and how close
//          the race was;
// economy: the good pilot's prizes by difficulty and level, played into a races -> levels curve;
// framerates: one seeded race at 30, 60, 75 and 120 fps: order, points and time;
// tracks: a new player's first easy race on each track and --days tracks of the day.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tools/balance/BalanceRace.h"
#include "tools/balance/Economy.h"

namespace {

using balance::RaceResult;
using balance::RaceSpec;

// main replaces this with a figure taken from the hardware before it reads the options.
int jobs = 6;
int seeds = 3;
int driverLevel = 1;
int days = 6;
std::string driverDay = "2027-01-03";

// The mean of nothing is 0, so a cell whose races all went unfinished prints 0 instead of dividing
// by zero.
struct Mean {
  double sum = 0.0;
  int n = 0;
  void add(double v) {
    sum += v;
    ++n;
  }
  double value() const { return n ? sum / n : 0.0; }
};

// The tables read results[i] as the outcome of specs[i], so runRaces has to keep the order of the
// specs. The progress line goes to stderr, which leaves stdout to the tables.
std::vector<RaceResult> run(const std::vector<RaceSpec>& specs) {
  std::fprintf(stderr, "running %zu races, %d at once\n", specs.size(), jobs);
  return balance::runRaces(specs, jobs);
}

// Races each style on each track in one batch (4 x 5 x 3 = 60 races at 3 seeds), then filters the
// flat result list once per printed row.
void drivers() {
  // "good" has to stay first: rows are worked out in this order, and its means divide the points
  // of every row.
  const char* styles[] = {"good", "snap", "saw", "zigzag", "keys"};
  const int tracks[] = {2, 3, 5, 4};
  constexpr size_t kTracks = std::size(tracks);
  std::vector<RaceSpec> specs;
  for (int scene : tracks)
    for (const char* style : styles)
      for (int s = 1; s <= seeds; ++s) {
        specs.push_back({scene, 0, driverLevel, style, uint64_t(s)});
        specs.back().day = driverDay;
      }
  const auto results = run(specs);
  std::printf(
      "\nEasy, every upgrade at level %d, %d seeds a track (track 4: the track of %s).\n\n"
      "| driver |",
      driverLevel, seeds, driverDay.c_str());
  for (int scene : tracks) std::printf(" track %d points | x good |", scene);
  std::printf(" longest drift |\n|---|");
  for (size_t t = 0; t < kTracks; ++t) std::printf("---|---|");
  std::printf("---|\n");
  double good[kTracks] = {};
  for (const char* style : styles) {
    Mean pts[kTracks];
    int longest = 0, unfinished[kTracks] = {};
    for (size_t i = 0; i < specs.size(); ++i) {
      if (specs[i].style != style) continue;
      // The scene's position in tracks is its column, so scene 5 gives 2. The search always hits,
      // since the specs were built from the same array.
      const size_t t = static_cast<size_t>(
          std::find(std::begin(tracks), std::end(tracks), specs[i].scene) - std::begin(tracks));
      // An unfinished race is only counted, so its points stay out of the mean and its drift out
      // of the longest.
      if (!results[i].finished) {
        ++unfinished[t];
        continue;
      }
      pts[t].add(results[i].points);
      longest = std::max(longest, results[i].longestDrift);
    }
    if (std::strcmp(style, "good") == 0)
      for (size_t t = 0; t < kTracks; ++t) good[t] = pts[t].value();
    std::printf("| %s |", style);
    for (size_t t = 0; t < kTracks; ++t) {
      std::printf(" %.0f", pts[t].value());
      if (unfinished[t]) std::printf(" (%d unfinished)", unfinished[t]);
      // 1500 points against the good pilot's 1000 print 1.50. With no good points to divide by,
      // the ratio prints as 0.00.
      std::printf(" | %.2f |", good[t] > 0 ? pts[t].value() / good[t] : 0.0);
    }
    std::printf(" %d X |\n", longest);
  }
}

// Runs the whole grid as one batch, 3 x 5 x 3 x 3 x seeds races (405 at 3 seeds), then picks each
// cell's races out by difficulty, level and skill.
void balanceTable() {
  const char* skills[] = {"novice", "good", "fast"};
  const int levels[] = {1, 5, 10, 14, 20};
  std::vector<RaceSpec> specs;
  for (int d = 0; d < 3; ++d)
    for (int level : levels)
      for (const char* skill : skills)
        for (int scene : {2, 3, 5})
          for (int s = 1; s <= seeds; ++s) specs.push_back({scene, d, level, skill, uint64_t(s)});
  const auto results = run(specs);
  std::printf(
      "\nPlace (mean over tracks 2, 3, 5 and %d seeds; wins in brackets), and for the good\n"
      "pilot the mean gap to the nearest bot at the finish (s, + ahead), the widest gap of its\n"
      "wins (how far the first bot finished behind a winning good driver) and its prize.\n\n",
      seeds);
  std::printf(
      "| difficulty | level | novice | good | fast | good's gap | widest win | good's prize | "
      "good's time |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  const char* names[] = {"easy", "medium", "hard"};
  for (int d = 0; d < 3; ++d)
    for (int level : levels) {
      std::printf("| %s | %d |", names[d], level);
      Mean gap, prize, time;
      // -1 stands for no win and prints as a dash; starting at 0.0 would look like a win with no
      // gap.
      double widestWin = -1.0;
      for (const char* skill : skills) {
        Mean rank;
        int wins = 0, n = 0;
        for (size_t i = 0; i < specs.size(); ++i) {
          const RaceSpec& sp = specs[i];
          if (sp.difficulty != d || sp.level != level || sp.style != skill) continue;
          // Both the mean place and the wins in brackets leave unfinished races out: 2 wins in 3
          // races, the third unfinished, print as (2/2).
          if (!results[i].finished) continue;
          rank.add(results[i].rank);
          wins += results[i].rank == 1;
          ++n;
          if (std::strcmp(skill, "good") == 0) {
            gap.add(results[i].botGap);
            if (results[i].rank == 1) widestWin = std::max(widestWin, results[i].botGap);
            prize.add(results[i].prize);
            time.add(results[i].raceSeconds);
          }
        }
        std::printf(" %.1f (%d/%d) |", rank.value(), wins, n);
      }
      std::printf(" %+.1f |", gap.value());
      if (widestWin >= 0.0)
        std::printf(" %.1f |", widestWin);
      else
        std::printf(" - |");
      std::printf(" %.0f | %.1f |\n", prize.value(), time.value());
    }
}

// Measures the mean prize at eight levels per difficulty and hands the grid to simulateEconomy as
// a PrizeTable. Two tracks make 3 x 8 x 2 x seeds races, 144 at 3 seeds.
void economy() {
  const std::vector<int> levels = {1, 3, 5, 7, 10, 13, 16, 20};
  std::vector<RaceSpec> specs;
  for (int d = 0; d < 3; ++d)
    for (int level : levels)
      for (int scene : {2, 3})
        for (int s = 1; s <= seeds; ++s) specs.push_back({scene, d, level, "good", uint64_t(s)});
  const auto results = run(specs);
  balance::PrizeTable table;
  table.levels = levels;
  std::printf("\nThe good pilot's mean prize (and mean prize count, s) by level:\n\n");
  std::printf(
      "| level | easy | medium | hard | win/2nd/3rd prize on hard |\n|---|---|---|---|---|\n");
  // Levels are the outer loop so that prize[d] grows in the order of table.levels; PrizeTable::at
  // pairs the two by index.
  for (size_t li = 0; li < levels.size(); ++li) {
    std::printf("| %d |", levels[li]);
    Mean byRank[3];
    for (int d = 0; d < 3; ++d) {
      Mean prize, count;
      for (size_t i = 0; i < specs.size(); ++i) {
        if (specs[i].difficulty != d || specs[i].level != levels[li] || !results[i].finished)
          continue;
        prize.add(results[i].prize);
        count.add(balance::prizeCountSeconds(results[i].prize));
        // Relies on a finished race ranking 1 to 3, which map to slots 0 to 2.
        if (d == 2) byRank[results[i].rank - 1].add(results[i].prize);
      }
      // Pushed even when no race finished (as 0), because at() pays 0 for the whole difficulty
      // once the lengths differ.
      table.prize[static_cast<size_t>(d)].push_back(prize.value());
      std::printf(" %.0f (%.0f s) |", prize.value(), count.value());
    }
    std::printf(" %.0f / %.0f / %.0f |\n", byRank[0].value(), byRank[1].value(), byRank[2].value());
  }
  const auto steps = balance::simulateEconomy(table, 1000);
  std::printf("\nLevels bought with the first race (and the 1000 a new player has): %d\n",
              balance::levelsAfterFirstRace(steps));
  std::printf("\n| races | levels (motor, gas, jack) | raced on |\n|---|---|---|\n");
  const char* names[] = {"easy", "medium", "hard"};
  for (int r : {1, 2, 3, 5, 10, 15, 20, 30, 50, 75, 100, 150, 200, 300, 500, 1000}) {
    if (r > static_cast<int>(steps.size())) break;
    // Steps count from 0 and races from 1, so race 10 is steps[9].
    const auto& s = steps[static_cast<size_t>(r - 1)];
    std::printf("| %d | %d, %d, %d | %s |\n", r, s.levels[0], s.levels[1], s.levels[2],
                names[s.difficulty]);
  }
  std::printf("\n| every upgrade at level | after races |\n|---|---|\n");
  for (int level : {2, 5, 10, 15, 20}) {
    // 0 means the level was not reached in the simulated races, so the row gives their number as a
    // lower bound.
    const int n = balance::racesToLevel(steps, level);
    if (n)
      std::printf("| %d | %d |\n", level, n);
    else
      std::printf("| %d | more than %zu |\n", level, steps.size());
  }
}

// The same seeded race at several frame rates: the order the cars finished in, the points and
// the race time against the 60 fps race.
void frameRates() {
  // The baseline lookup below counts on there being four rates with 60 as the second.
  const int rates[] = {30, 60, 75, 120};
  const char* names[] = {"easy", "medium", "hard"};
  std::vector<RaceSpec> specs;
  for (int scene : {2, 3, 5})
    for (int d : {0, 1, 2})
      for (int fps : rates) {
        RaceSpec s{scene, d, 1, "good", 11};
        s.fps = fps;
        specs.push_back(s);
      }
  const auto results = run(specs);
  std::printf("\nSeed 11, the good pilot in a new car; points and time against 60 fps.\n\n");
  std::printf(
      "| track | difficulty | fps | order | points | time (s) |\n|---|---|---|---|---|---|\n");
  for (size_t i = 0; i < specs.size(); ++i) {
    // i - i % 4 is the start of a group of four and + 1 its 60 fps race: i = 6 (75 fps) gives 6 -
    // 2 + 1 = 5.
    const RaceResult& base = results[i - i % 4 + 1];
    const RaceResult& r = results[i];
    std::printf("| %d | %s | %d | %s | %d", specs[i].scene, names[specs[i].difficulty],
                specs[i].fps, r.finished ? r.order.c_str() : "unfinished", r.points);
    // 1050 points against 1000 print +5.0 %. The check on the base keeps a pointless 60 fps race
    // from being a divisor.
    if (specs[i].fps != 60 && base.points > 0)
      std::printf(" (%+.1f %%)", 100.0 * (r.points - base.points) / base.points);
    std::printf(" | %.2f", r.raceSeconds);
    if (specs[i].fps != 60 && base.raceSeconds > 0)
      std::printf(" (%+.2f %%)", 100.0 * (r.raceSeconds - base.raceSeconds) / base.raceSeconds);
    std::printf(" |\n");
  }
}

// A new player's first race on each track (easy, a new car): its prize and the levels it buys
// with the 1000 a new player has. The track of the day is raced on a few days.
void tracks() {
  // The day is empty for the fixed tracks. The entries of track 4 share a scene number, so the day
  // tells their results apart.
  struct Track {
    int scene;
    std::string day;
  };
  std::vector<Track> list = {{2, ""}, {3, ""}, {5, ""}};
  // The track of the day on `days` days from 3 January 2027.
  for (int d = 0; d < days; ++d) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2027-%02d-%02d", 1 + d / 28, 3 + d % 28);
    list.push_back({4, stamp});
  }
  std::vector<RaceSpec> specs;
  for (const Track& t : list)
    for (int s = 1; s <= seeds; ++s) {
      RaceSpec spec{t.scene, 0, 1, "good", uint64_t(s)};
      spec.day = t.day;
      specs.push_back(spec);
    }
  const auto results = run(specs);
  std::printf("\nA first race on easy in a new car, %d seeds a track (the good pilot).\n\n", seeds);
  std::printf("| track | points | prize | levels bought | prize count |\n|---|---|---|---|---|\n");
  for (size_t t = 0; t < list.size(); ++t) {
    Mean pts, prize;
    for (size_t i = 0; i < specs.size(); ++i)
      if (specs[i].scene == list[t].scene && specs[i].day == list[t].day && results[i].finished) {
        pts.add(results[i].points);
        prize.add(results[i].prize);
      }
    // A table with one level pays the same at any level, so the measured mean becomes the prize of
    // the one simulated race. A first race reads difficulty 0 only; the others get the same
    // figure.
    balance::PrizeTable table;
    table.levels = {1};
    for (auto& p : table.prize) p = {prize.value()};
    const auto steps = balance::simulateEconomy(table, 1);
    // A dated entry prints as "4 2027-01-03", a fixed one as its number alone. The prize count
    // comes from the mean prize cut to a whole number, whereas economy() averages the counts of
    // single races.
    std::printf("| %d%s%s | %.0f | %.0f | %d | %.0f s |\n", list[t].scene,
                list[t].day.empty() ? "" : " ", list[t].day.c_str(), pts.value(), prize.value(),
                balance::levelsAfterFirstRace(steps),
                balance::prizeCountSeconds(static_cast<int>(prize.value())));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = "all";
  // hardware_concurrency may return 0 when the count is unknown; the outer max makes that 1 job.
  jobs = static_cast<int>(std::max(1u, std::min(6u, std::thread::hardware_concurrency())));
  // An option given last without its value matches no branch and ends in the usage text with exit
  // code 2. atoi turns text that is no number into 0, which max lifts to 1, except for --days,
  // where 0 stands. If several tables are named, the last one counts.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--jobs" && i + 1 < argc)
      jobs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--level" && i + 1 < argc)
      driverLevel = std::max(1, std::atoi(argv[++i]));
    else if (a == "--day" && i + 1 < argc)
      driverDay = argv[++i];
    else if (a == "--days" && i + 1 < argc)
      days = std::max(0, std::atoi(argv[++i]));
    else if (a == "--seeds" && i + 1 < argc)
      seeds = std::max(1, std::atoi(argv[++i]));
    else if (a == "drivers" || a == "balance" || a == "economy" || a == "all" ||
             a == "framerates" || a == "tracks")
      what = a;
    else {
      std::fprintf(stderr,
                   "usage: driftgate_balance [drivers|balance|economy|all|framerates|tracks] "
                   "[--jobs N] [--seeds N] [--level N] [--day YYYY-MM-DD] [--days N]\n");
      return 2;
    }
  }
  // "all" covers these three tables; framerates and tracks run only when named.
  if (what == "drivers" || what == "all") drivers();
  if (what == "balance" || what == "all") balanceTable();
  if (what == "economy" || what == "all") economy();
  if (what == "framerates") frameRates();
  if (what == "tracks") tracks();
  return 0;
}
