/*
 * Plays headless autopilot races and turns the event log of each into a RaceResult. runRaces forks
 * a child per spec; the child calls runRaceHere, which fills a new store, steps the engine until
 * shortly after the finish and hands the log to readEvents. The child then writes its result as
 * one line of text to a file named by the spec's index, and the parent reads it back after the
 * child has exited. A race whose result does not make it through keeps finished false.
 */
#include "tools/balance/BalanceRace.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "Assets/GameManager.h"
#include "content/shell/Scenes.h"
#include "content/tracks/TrackGenerator.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/ProcessState.h"

namespace fs = std::filesystem;

namespace balance {
namespace {

// A number field of one event line, or `fallback`.
double field(const std::string& line, const std::string& name, double fallback = -1.0) {
  // The quotes and the colon are part of the key, so looking for "t" does not match the end of a
  // longer field name.
  const std::string key = "\"" + name + "\":";
  const auto at = line.find(key);
  if (at == std::string::npos) return fallback;
  // Only a missing field gives the fallback; a value that is not a number reads as 0.
  return std::strtod(line.c_str() + at + key.size(), nullptr);
}

bool has(const std::string& line, const std::string& text) {
  return line.find(text) != std::string::npos;
}

// Reads the log once, collecting checkpoint and finish times, and works out botGap after the last
// line. Times are compared by the "t" of the events, while raceSeconds comes from the "time" field
// of race_end.
RaceResult readEvents(const fs::path& events) {
  RaceResult r;
  std::ifstream in(events);
  // When each car passed its n-th checkpoint.
  std::map<std::string, std::vector<double>> passed;
  std::vector<double> botFinish;
  double end = -1.0;
  for (std::string l; std::getline(in, l);) {
    const double t = field(l, "t");
    if (has(l, "\"event\":\"checkpoint\"")) {
      const auto c = l.find("\"car\":\"");
      if (c == std::string::npos) continue;
      const std::string car = l.substr(c + 7, l.find('"', c + 7) - c - 7);
      const int paces = static_cast<int>(field(l, "paces"));
      auto& list = passed[car];
      // Fills the slots up to this checkpoint and never overwrites an earlier time: with 3 entries
      // and paces 5, entries 4 and 5 both get t. A missing field reads as -1 and is skipped.
      if (paces >= 1 && static_cast<int>(list.size()) < paces) list.resize(paces, t);
    } else if (has(l, "\"event\":\"lap\"") && has(l, "\"car\":\"bot") && end < 0.0) {
      if (field(l, "laps") >= 3.0) {
        botFinish.push_back(t);
        const auto c = l.find("\"car\":\"");
        r.order += l.substr(c + 7, l.find('"', c + 7) - c - 7) + ",";
      }
    } else if (has(l, "\"event\":\"drift_end\"")) {
      ++r.drifts;
      r.longestDrift = std::max(r.longestDrift, static_cast<int>(field(l, "multiplier", 0.0)));
    } else if (has(l, "\"event\":\"race_end\"") && end < 0.0) {
      // From here on end is no longer negative, so later bot laps and a second race_end are
      // ignored.
      end = t;
      r.finished = true;
      r.rank = static_cast<int>(field(l, "rank"));
      r.points = static_cast<int>(field(l, "points"));
      r.prize = static_cast<int>(field(l, "prize"));
      r.raceSeconds = field(l, "time");
      r.order += "player";
    }
  }
  // Without a race_end there is no finish time to measure a gap from.
  if (!r.finished) return r;
  if (!botFinish.empty()) {
    // Bots at 95.0 and 97.0 s and the player at 98.5 s give 95.0 - 98.5 = -3.5.
    r.botGap = *std::min_element(botFinish.begin(), botFinish.end()) - end;
    return r;
  }
  // The player finished first: how long ago it passed the checkpoint the nearest bot passed last.
  const auto& mine = passed["player"];
  double gap = 1e9;
  for (const auto& [car, list] : passed) {
    if (car == "player" || list.empty()) continue;
    // Compares at the last checkpoint both cars have passed: if the bot has 28 and the player 30,
    // both times are taken at the 28th. A bot there at 102.5 s and the player at 100.0 s give 2.5.
    const size_t k = std::min(list.size(), mine.size());
    if (k == 0) continue;
    gap = std::min(gap, list[k - 1] - mine[k - 1]);
  }
  // The starting value survives when no bot shares a checkpoint with the player; the gap is then
  // reported as 0.
  r.botGap = gap < 1e8 ? gap : 0.0;
  return r;
}

}  // namespace

double prizeCountSeconds(int prize) {
  // The division is between integers, so a prize of 1499 adds 2 and gives 5 s. A negative prize
  // counts as 0.
  return 3.0 + static_cast<double>(std::max(prize, 0) / 500);
}

RaceResult runRaceHere(const RaceSpec& spec, const std::string& dir) {
  const fs::path base =
      fs::path(dir) / ("race-" + std::to_string(::getpid()) + "-" + std::to_string(spec.scene) +
                       "-" + std::to_string(spec.seed));
  const fs::path prefs = base.string() + ".db", events = base.string() + ".jsonl";
  fs::remove(prefs);
  fs::remove(events);
  // A fresh process of the game: nothing of an earlier race in this process counts.
  content::registerScenes();
  dg::resetProcessState();
  if (spec.scene == 4) {
    content::TrackDay day = content::TrackDay::today();
    if (!spec.day.empty() && !content::TrackDay::parse(spec.day, day)) return {};
    content::setTrackDay(day);
  }
  if (dg::Prefs::open(prefs.string()) != dg::PrefsOpenResult::Opened) return {};
  dg::Prefs::setInt("Zorluk", spec.difficulty);
  dg::Prefs::setInt("SelectedCar", 0);
  for (int u = 0; u < 3; ++u) dg::Prefs::setInt("0Upgrade" + std::to_string(u), spec.level);
  dg::Prefs::setInt("HintsDone", 1);
  // The store is closed here because the engine is given the same file through prefsPath.
  dg::Prefs::close();

  dg::EngineOptions o;
  o.headless = true;
  o.startScene = spec.scene;
  o.fps = spec.fps;
  o.autopilot = true;
  o.autopilotStyle = spec.style;
  o.seed = spec.seed;
  o.seedGiven = true;
  o.seconds = 420.0;
  o.prefsPath = prefs.string();
  o.eventsPath = events.string();
  RaceResult r;
  {
    dg::Engine engine(o);
    if (engine.init()) {
      content::installTools(engine);
      // Up to the race's end and a moment after it.
      double endAt = -1.0;
      // Steps the frames itself, each a fixed 1/fps s of game time, so that it can stop 0.5 s
      // after the finish. A race that never finishes ends at o.seconds.
      while (!engine.quitRequested() && dg::Time::time < o.seconds) {
        engine.frame(1.0f / static_cast<float>(spec.fps));
        if (GameManager::RaceFinished && endAt < 0.0) endAt = dg::Time::time;
        if (endAt >= 0.0 && dg::Time::time > endAt + 0.5) break;
      }
    }
    engine.shutdown();
  }
  // Read only after the engine has been shut down and destroyed. If init failed and left no
  // events, the result is simply unfinished.
  r = readEvents(events);
  if (!std::getenv("DG_BALANCE_KEEP")) {
    fs::remove(prefs);
    fs::remove(events);
  }
  return r;
}

std::vector<RaceResult> runRaces(const std::vector<RaceSpec>& specs, int jobs) {
  const fs::path dir = fs::temp_directory_path() / ("dg-balance-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<RaceResult> out(specs.size());
  std::map<pid_t, size_t> running;
  size_t next = 0;
  auto resultPath = [&](size_t i) { return dir / ("result-" + std::to_string(i)); };
  // Waits for one child and stores its result; returns false only when wait has no child to
  // report.
  auto reap = [&] {
    int status = 0;
    const pid_t pid = ::wait(&status);
    if (pid <= 0) return false;
    const auto it = running.find(pid);
    if (it == running.end()) return true;
    const size_t i = it->second;
    running.erase(it);
    std::ifstream in(resultPath(i));
    RaceResult& r = out[i];
    int finished = 0;
    // A child that crashed, exited with an error or left an incomplete line does not count as
    // finished.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        (in >> finished >> r.rank >> r.points >> r.prize >> r.raceSeconds >> r.botGap >>
         r.longestDrift >> r.drifts >> r.order))
      r.finished = finished != 0;
    return true;
  };
  while (next < specs.size() || !running.empty()) {
    // At least one slot is kept, because with jobs at 0 no race would start and the outer loop
    // would never end.
    while (next < specs.size() && static_cast<int>(running.size()) < std::max(1, jobs)) {
      // The index is used up before the fork, so a failed fork moves on to the next race instead
      // of trying this one again.
      const size_t i = next++;
      const pid_t child = ::fork();
      if (child == 0) {
        // The races' log lines are not the table's.
        if (FILE* quiet = std::fopen("/dev/null", "w")) {
          ::dup2(::fileno(quiet), 1);
          ::dup2(::fileno(quiet), 2);
        }
        const RaceResult r = runRaceHere(specs[i], dir.string());
        std::ofstream o(resultPath(i));
        // The fields must stay in the order reap reads them. An empty order is written as a dash,
        // since reading a missing last word would fail the whole line.
        o << (r.finished ? 1 : 0) << ' ' << r.rank << ' ' << r.points << ' ' << r.prize << ' '
          << r.raceSeconds << ' ' << r.botGap << ' ' << r.longestDrift << ' ' << r.drifts << ' '
          << (r.order.empty() ? "-" : r.order) << '\n';
        // Closing first flushes the file, so a failed write shows in the stream state and becomes
        // exit code 1.
        o.close();
        ::_exit(o ? 0 : 1);
      }
      if (child < 0) continue;  // cannot fork: the race stays unfinished
      running[child] = i;
    }
    if (!running.empty() && !reap()) break;
  }
  std::error_code ec;
  if (!std::getenv("DG_BALANCE_KEEP")) fs::remove_all(dir, ec);
  return out;
}

}  // namespace balance
