// Whole autopilot races on track 2, headless, each in its own process on a shared store: the
// first race on a fresh store sets the records and keeps its ghost, the next race shows that
// ghost on the recorded path, a slower race leaves the records, and a race ended with H sets
// none.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Assets/DriftTraces.h"
#include "Assets/GameManager.h"
#include "Assets/GhostCar.h"
#include "Assets/GhostFile.h"
#include "Assets/RaceCarController.h"
#include "Assets/RaceClock.h"
#include "Assets/RaceRecords.h"
#include "Assets/StoreKeys.h"
#include "GameContext.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"

namespace fs = std::filesystem;

namespace {

double field(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const auto at = line.find(key);
  return at == std::string::npos ? -1.0 : std::stod(line.substr(at + key.size()));
}

bool flag(const std::string& line, const std::string& name) {
  return line.find("\"" + name + "\":true") != std::string::npos;
}

struct RaceLog {
  std::vector<std::string> events;
  // Per frame: the player's body at the race clock's seconds, the ghost at its replay seconds.
  std::vector<std::pair<double, dg::Vec3>> player, ghost;
  int bestRace = -1, bestLap = -1;

  std::vector<std::string> withEvent(const std::string& e) const {
    std::vector<std::string> out;
    for (const auto& l : events)
      if (l.find("\"event\":\"" + e + "\"") != std::string::npos) out.push_back(l);
    return out;
  }
};

class RecordRace : public testing::Test {
 protected:
  gametest::GameContext game{"records"};
  const fs::path& dir = game.dir();
  fs::path prefs() const { return game.prefsPath(); }

  RaceLog race(uint64_t seed, const std::string& script = "") {
    const std::string tag = std::to_string(runs++);
    const fs::path events = dir / ("e" + tag + ".jsonl"), poses = dir / ("poses" + tag),
                   scriptFile = dir / ("s" + tag + ".txt");
    if (!script.empty()) std::ofstream(scriptFile) << script;
    const pid_t child = ::fork();
    if (child == 0) ::_exit(runRace(seed, events, poses, script.empty() ? fs::path() : scriptFile));
    int status = -1;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "race failed, " << status;
    RaceLog r;
    std::ifstream in(events);
    for (std::string l; std::getline(in, l);) r.events.push_back(l);
    std::ifstream p(poses);
    std::string kind;
    double t;
    dg::Vec3 v;
    while (p >> kind) {
      if (kind == "best") {
        p >> r.bestRace >> r.bestLap;
        continue;
      }
      p >> t >> v.x >> v.y >> v.z;
      (kind == "P" ? r.player : r.ghost).emplace_back(t, v);
    }
    return r;
  }

  int runRace(uint64_t seed, const fs::path& events, const fs::path& poses,
              const fs::path& script) {
    dg::EngineOptions o = game.raceOptions();
    o.seed = seed;
    o.seconds = 300.0;
    o.eventsPath = events.string();
    o.scriptPath = script.string();
    if (!game.start(o)) return 3;
    dg::Engine& engine = game.engine();
    std::ofstream out(poses);
    out.precision(9);
    engine.addFrameHook([&out, &engine] {
      const RaceClock* clock = RaceClock::instance.get();
      const RaceCarController* car = RaceCarController::instance.get();
      if (clock && car && clock->running() && car->MainCar) {
        const dg::Vec3 p = car->MainCar->position();
        out << "P " << clock->seconds() << ' ' << p.x << ' ' << p.y << ' ' << p.z << '\n';
      }
      if (const GhostCar* g = GhostCar::instance.get(); g && g->shown()) {
        const dg::Vec3 p = g->transform().position();
        out << "G " << g->replaySeconds() << ' ' << p.x << ' ' << p.y << ' ' << p.z << '\n';
      }
      if (GameManager::RaceFinished) engine.requestQuit(0);
    });
    game.runToEnd();
    const RaceRecords::Best best = RaceRecords::load(2, 0);
    out << "best " << best.race << ' ' << best.lap << '\n';
    game.stop();
    return 0;
  }

  int runs = 0;
};

TEST_F(RecordRace, TheRecordRaceLeavesAGhostThatTheNextRaceDrivesOnItsPath) {
  const RaceLog first = race(7);
  const auto ends = first.withEvent("race_end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(flag(ends[0], "record"));
  const double time = field(ends[0], "time"), bestLap = field(ends[0], "best_lap");
  EXPECT_GT(time, 60.0);
  EXPECT_EQ(first.bestRace, static_cast<int>(std::lround(time * 100)));
  EXPECT_EQ(first.bestLap, static_cast<int>(std::lround(bestLap * 100)));
  // Each lap event carries the running time and its lap's time; the laps add up to the race.
  double laps = 0.0;
  for (const auto& l : first.withEvent("lap"))
    if (l.find("\"car\":\"player\"") != std::string::npos) {
      laps += field(l, "lap_time");
      EXPECT_NEAR(field(l, "time"), laps, 1e-6);
    }
  EXPECT_NEAR(laps, time, 1e-6);
  EXPECT_TRUE(first.ghost.empty()) << "a fresh store has no ghost to show";

  const fs::path file = dir / "ghost-2-0.bin";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_LT(fs::file_size(file), 100u * 1024u);
  const GhostReadResult kept = GhostFile::read(file.string());
  ASSERT_TRUE(kept.ok()) << GhostFile::describe(kept.error);
  EXPECT_EQ(kept.data.raceTime, first.bestRace);
  EXPECT_GE(1.0f / kept.data.interval, 20.0f);

  // The same race again: the ghost drives where the player drove. Its poses are the first
  // race's own positions at the sample times, and in between on the line joining them.
  std::map<long, dg::Vec3> driven;
  for (const auto& [t, p] : first.player) driven[std::lround(t * 1000)] = p;
  const RaceLog second = race(7);
  ASSERT_FALSE(second.ghost.empty()) << "the ghost was not shown";
  const double step = kept.data.interval;
  int compared = 0;
  for (const auto& [t, p] : second.ghost) {
    const double k = std::floor(t / step + 1e-9);
    const auto a = driven.find(std::lround(k * step * 1000)),
               b = driven.find(std::lround((k + 1) * step * 1000));
    if (a == driven.end() || b == driven.end()) continue;
    const float f = static_cast<float>(t / step - k);
    ++compared;
    ASSERT_LT(glm::length(p - (a->second + (b->second - a->second) * f)), 0.05f)
        << "at " << t << " s";
  }
  EXPECT_GT(compared, static_cast<int>(0.9 * static_cast<double>(second.ghost.size())));
  // An equal time is not a better one: the second race set no record.
  const auto again = second.withEvent("race_end");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_FALSE(flag(again[0], "record"));
  EXPECT_EQ(second.bestRace, first.bestRace);

  // With the setting off the ghost stays away.
  ASSERT_EQ(dg::Prefs::open(prefs().string()), dg::PrefsOpenResult::Opened);
  GhostCar::setSetting(false);
  dg::Prefs::close();
  EXPECT_TRUE(race(7).ghost.empty());
}

TEST_F(RecordRace, ASlowerRaceOrOneEndedWithHLeavesTheRecords) {
  // A stored best far quicker than the autopilot: the finished race leaves it as it is.
  {
    ASSERT_EQ(dg::Prefs::open(prefs().string()), dg::PrefsOpenResult::Opened);
    dg::Prefs::set(StoreKeys::bestRace(2, 0), 6000);
    dg::Prefs::set(StoreKeys::bestLap(2, 0), 2000);
    dg::Prefs::close();
  }
  const RaceLog slow = race(7);
  ASSERT_EQ(slow.withEvent("race_end").size(), 1u);
  EXPECT_FALSE(flag(slow.withEvent("race_end")[0], "record"));
  EXPECT_EQ(slow.bestRace, 6000);
  EXPECT_EQ(slow.bestLap, 2000);
  EXPECT_FALSE(fs::exists(dir / "ghost-2-0.bin"));

  // On a fresh store, a race ended with H after one lap stores nothing.
  fs::remove(prefs());
  const RaceLog quit = race(7, "wait 60\nkey tap H\nwait 1\nquit\n");
  const auto ends = quit.withEvent("race_end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_FALSE(flag(ends[0], "record"));
  EXPECT_GT(field(ends[0], "time"), 0.0);
  EXPECT_EQ(quit.bestRace, 0);
  EXPECT_EQ(quit.bestLap, 0);
  EXPECT_FALSE(fs::exists(dir / "ghost-2-0.bin"));
}

}  // namespace
