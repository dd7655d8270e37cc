// Seeded races on both tracks, headless with the autopilot at the wheel: a lap counts only when
// it was driven (bots thrown back over the lap line, attacks at the line, respawns at every jack
// level), a bot that finishes comes to rest on the road, and a race plays the same at 30, 60 and
// 120 frames a second. Each race is the real game in a child process of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Assets/StoreKeys.h"
#include "GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"

namespace fs = std::filesystem;

namespace {

// Both tracks have ten checkpoints a lap.
constexpr int kCheckpointsPerLap = 10;
constexpr int kLapsNeeded = 3;

struct RaceSetup {
  int scene = 2;
  uint64_t seed = 1;
  int zorluk = 0;
  int jack = 0;  // 0: the store's default level
  int fps = 60;
  double seconds = 160.0;
  std::vector<double> attacks;   // game seconds of an A press
  std::vector<double> respawns;  // game seconds of a tap on the respawn button
};

struct Race {
  std::vector<std::string> lines;
  std::vector<double> botHeights;  // Bot0, Bot1 at the end

  std::vector<std::string> withEvent(const std::string& event) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(l);
    return out;
  }
};

double field(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const auto at = line.find(key);
  return at == std::string::npos ? -1.0 : std::stod(line.substr(at + key.size()));
}

std::string car(const std::string& line) {
  const std::string key = "\"car\":\"";
  const auto at = line.find(key);
  if (at == std::string::npos) return "";
  const auto from = at + key.size();
  return line.substr(from, line.find('"', from) - from);
}

// One context for the test binary's races: each race runs in a child process of its own.
gametest::GameContext& context() {
  static gametest::GameContext game{"seededlaps"};
  return game;
}

std::string scriptFor(const RaceSetup& s) {
  std::vector<std::pair<double, const char*>> acts;
  for (double t : s.attacks) acts.emplace_back(t, "key tap A");
  for (double t : s.respawns) acts.emplace_back(t, "tap RespawnButton");
  std::sort(acts.begin(), acts.end());
  std::ostringstream out;
  double now = 0.0;
  char buf[64];
  for (const auto& [t, act] : acts) {
    std::snprintf(buf, sizeof buf, "wait %.4f\n", t - now);
    out << buf << act << "\n";
    now = t;
  }
  return out.str();
}

// In the child: the seeded race with this setup, its store and event file in `dir`.
int runRace(const RaceSetup& s, const fs::path& dir) {
  gametest::GameContext& game = context();
  std::vector<std::pair<dg::IntKey, int>> stored = {{StoreKeys::Zorluk, s.zorluk},
                                                    {StoreKeys::HintsDone, 1}};
  if (s.jack > 0) stored.emplace_back(StoreKeys::upgradeLevel(0, 2), s.jack);
  if (!game.store(stored, dir / "p.db")) return 4;
  dg::EngineOptions o = game.raceOptions();
  o.fps = s.fps;
  o.startScene = s.scene;
  o.seed = s.seed;
  o.seconds = s.seconds;
  o.prefsPath = (dir / "p.db").string();
  o.eventsPath = (dir / "e.jsonl").string();
  if (!s.attacks.empty() || !s.respawns.empty()) o.scriptPath = (dir / "s.txt").string();
  if (!game.start(o)) return 3;
  if (game.runToEnd() != 0) return 5;  // the script stopped short
  std::ofstream h(dir / "h.txt");
  for (const char* name : {"Bot0", "Bot1"})
    if (const dg::GameObject* bot = game.find(name, true))
      h << bot->transform().position().y << "\n";
  game.stop();
  return 0;
}

Race race(const RaceSetup& s) {
  static int runs = 0;
  const fs::path dir = context().dir() / ("race" + std::to_string(runs++));
  fs::create_directories(dir);
  std::ofstream(dir / "s.txt") << scriptFor(s);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(runRace(s, dir));
  int status = -1;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "race process failed";
  Race r;
  std::ifstream in(dir / "e.jsonl");
  for (std::string l; std::getline(in, l);) r.lines.push_back(l);
  std::ifstream hin(dir / "h.txt");
  for (double y; hin >> y;) r.botHeights.push_back(y);
  fs::remove_all(dir);
  return r;
}

// Every bot's lap event against the checkpoints it had passed: a lap is ten of them more.
void expectLapsDriven(const Race& r) {
  std::map<std::string, int> paces;
  int botLaps = 0;
  for (const auto& l : r.lines) {
    const std::string who = car(l);
    if (who.rfind("bot", 0) != 0) continue;
    if (l.find("\"event\":\"checkpoint\"") != std::string::npos)
      paces[who] = static_cast<int>(field(l, "paces"));
    if (l.find("\"event\":\"lap\"") != std::string::npos) {
      const int laps = static_cast<int>(field(l, "laps"));
      botLaps += 1;
      EXPECT_EQ(paces[who], laps * kCheckpointsPerLap)
          << who << "'s lap " << laps << " at " << field(l, "t") << " s";
      EXPECT_LE(laps, kLapsNeeded) << who << " raced on past its finish";
    }
  }
  EXPECT_GT(botLaps, 0) << "no bot drove a lap: nothing was checked";
}

// A bot that finished rests on the road (2 cm up, as the cars sit), not frozen in the air.
void expectFinishedBotsOnTheRoad(const Race& r) {
  ASSERT_EQ(r.botHeights.size(), 2u);
  for (const auto& l : r.withEvent("lap")) {
    const std::string who = car(l);
    if (who.rfind("bot", 0) != 0 || field(l, "laps") != kLapsNeeded) continue;
    const size_t i = who == "bot0" ? 0 : 1;
    EXPECT_LT(std::fabs(r.botHeights[i] - 0.02), 0.05)
        << who << " finished and ends " << r.botHeights[i] << " m up";
  }
}

// Cases found with the game's events, each of which counted a lap that was not driven (or hung
// a bot in the air) before laps were kept to the checkpoints' order.
struct LapCase {
  const char* name;
  RaceSetup setup;
};

void PrintTo(const LapCase& c, std::ostream* os) {
  *os << c.name;
}

class SeededLapCases : public testing::TestWithParam<LapCase> {};

TEST_P(SeededLapCases, EveryBotLapWasDrivenAndFinishedBotsRestOnTheRoad) {
  const Race r = race(GetParam().setup);
  ASSERT_FALSE(r.withEvent("start").empty());
  expectLapsDriven(r);
  expectFinishedBotsOnTheRoad(r);
}

std::vector<double> every(double from, double step, int count) {
  std::vector<double> out;
  for (int k = 0; k < count; ++k) out.push_back(from + step * k);
  return out;
}

// Attacks every 7 s and a respawn every 23 s through the race (the last well before its end:
// the respawn button is gone from the result screen).
RaceSetup rough(int scene, uint64_t seed, int zorluk) {
  RaceSetup s;
  s.scene = scene;
  s.seed = seed;
  s.zorluk = zorluk;
  s.seconds = 240.0;
  s.attacks = every(20.0, 7.0, 18);
  s.respawns = every(33.0, 23.0, 6);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Items, SeededLapCases,
    testing::Values(
        // The player hits bot 1 just past the line after its lap 2 and throws it back over:
        // the line used to count lap 3 on 20 checkpoints and freeze the bot 5 m up.
        LapCase{"ThrownBackOverTheLine", {2, 9, 0, 0, 60, 160.0, {}, {}}},
        // One A press just after a bot crossed the line, the player behind: the attack pulls it
        // back over, and it used to be counted again (lap 3 after 10 checkpoints).
        // (Since the easy bots' band went down to 20-28 m/s they are behind the player at the
        // line and lap first near 110 s: the races run to 130 s so that a bot's lap is checked.)
        LapCase{"AttackAtTheLine51_75", {2, 9, 0, 0, 60, 130.0, {51.75}, {}}},
        LapCase{"AttackAtTheLine52_00", {2, 9, 0, 0, 60, 130.0, {52.0}, {}}},
        LapCase{"AttackAtTheLine52_25", {2, 9, 0, 0, 60, 130.0, {52.25}, {}}},
        // Repeated attacks and respawns: the missed-checkpoint credit used to hand out a whole
        // lap at once, and a bot's count drifted off whole laps for good.
        LapCase{"CreditMadeALapTrack3Seed13", rough(3, 13, 1)},
        LapCase{"CreditMadeALapTrack3Seed1", rough(3, 1, 1)}),
    [](const testing::TestParamInfo<LapCase>& i) { return std::string(i.param.name); });

// Thirty races with attacks and respawns, five to a test so that they run side by side.
class AttacksAndRespawns : public testing::TestWithParam<int> {};

TEST_P(AttacksAndRespawns, EveryBotLapAgreesWithItsCheckpoints) {
  const int group = GetParam();
  const int scene = group < 3 ? 2 : 3;
  for (int k = 0; k < 5; ++k) {
    const uint64_t seed = static_cast<uint64_t>((group % 3) * 5 + k + 1);
    SCOPED_TRACE("scene " + std::to_string(scene) + " seed " + std::to_string(seed));
    const Race r = race(rough(scene, seed, static_cast<int>(seed % 3)));
    expectLapsDriven(r);
    expectFinishedBotsOnTheRoad(r);
  }
}

INSTANTIATE_TEST_SUITE_P(Races, AttacksAndRespawns, testing::Range(0, 6));

// A respawn just after the lap line flies the car back behind it to the last gate, whatever the
// jack level: from level 25 the flight's formula gives no time, and the car used to stay where it
// stood while the line took its crossing back, so the race cost a whole lap.
TEST(SeededRespawns, ARespawnAfterTheLineCostsNoLapAtAnyJackLevel) {
  struct Result {
    int jack;
    double time, rank;
  };
  std::vector<Result> results;
  for (int jack : {20, 24, 25, 30}) {
    RaceSetup s{2, 11, 0, jack, 60, 170.0, {}, {53.6}};
    const Race r = race(s);
    ASSERT_EQ(r.withEvent("respawn").size(), 1u) << "jack " << jack;
    const auto ends = r.withEvent("race_end");
    ASSERT_EQ(ends.size(), 1u) << "jack " << jack;
    results.push_back({jack, field(ends[0], "time"), field(ends[0], "rank")});
    EXPECT_EQ(r.withEvent("lap").empty(), false);
  }
  for (const Result& x : results) {
    SCOPED_TRACE("jack " + std::to_string(x.jack));
    EXPECT_NEAR(x.time, results[0].time, 2.0) << "a lap is about 44 s";
    EXPECT_EQ(x.rank, results[0].rank);
  }
}

// The same race at a phone's 30, 60 and 120 Hz and at an uneven 75 Hz, whose frames do not
// divide the game's 0.1 s ticks: the order the cars finish in, and the points and race time
// within 2 % of the 60 fps race (the drift and the point window run on the physics steps, so
// they come out the same). The hard race's bots finish ahead of the player, the easy one's
// behind it, so the order means something both ways.
struct FrameRateCase {
  const char* name;
  int scene, zorluk;
};

void PrintTo(const FrameRateCase& c, std::ostream* os) {
  *os << c.name;
}

class FrameRates : public testing::TestWithParam<FrameRateCase> {};

struct Outcome {
  std::vector<std::string> order;  // the cars that finished by the race's end, first first
  double points = 0.0, time = 0.0;
};

Outcome outcomeOf(const Race& r) {
  Outcome o;
  const auto ends = r.withEvent("race_end");
  EXPECT_EQ(ends.size(), 1u);
  if (ends.empty()) return o;
  const double end = field(ends[0], "t");
  for (const auto& l : r.withEvent("lap"))
    if (car(l).rfind("bot", 0) == 0 && field(l, "laps") == kLapsNeeded && field(l, "t") <= end)
      o.order.push_back(car(l));
  o.order.push_back("player");
  o.points = field(ends[0], "points");
  o.time = field(ends[0], "time");
  return o;
}

TEST_P(FrameRates, TheRaceEndsAlikeAt30_60_75And120Fps) {
  const FrameRateCase& c = GetParam();
  std::map<int, Outcome> at;
  for (int fps : {30, 60, 75, 120}) {
    RaceSetup s{c.scene, 11, c.zorluk, 0, fps, 160.0, {}, {}};
    at[fps] = outcomeOf(race(s));
  }
  const Outcome& base = at[60];
  ASSERT_GT(base.points, 0.0);
  for (int fps : {30, 75, 120}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    EXPECT_EQ(at[fps].order, base.order);
    EXPECT_NEAR(at[fps].points, base.points, 0.02 * base.points);
    EXPECT_NEAR(at[fps].time, base.time, 0.02 * base.time);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, FrameRates,
    testing::Values(FrameRateCase{"Track2Easy", 2, 0}, FrameRateCase{"Track2Hard", 2, 2},
                    FrameRateCase{"Track3Easy", 3, 0}, FrameRateCase{"Track3Hard", 3, 2},
                    FrameRateCase{"Track5Easy", 5, 0}),
    [](const testing::TestParamInfo<FrameRateCase>& i) { return std::string(i.param.name); });

}  // namespace
