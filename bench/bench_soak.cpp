// BM_SoakChainedRaces: 100 races chained in one headless process, the way a player plays an
// evening: garage, a whole race (the autopilot drives against both bots; one that has not ended
// after 400 s is ended as the H key ends it), result screen, home to the garage, again, closing
// the interstitial ad of every third loading screen. Reports the peak resident set after race 10
// and after the last race, and the live heap (bytes malloc has handed out and not had back) at
// both: memory that races leave behind shows as the difference (goal: within 1 MB), and the live
// heap tells objects that pile up from memory the allocator holds. It prints the figures as a
// sentence too. DG_SOAK_TRACE=1 prints them every 10 races; DG_SOAK_RACES=N chains N races
// instead of 100 (at least 10).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Assets/GameManager.h"
#include "Assets/RaceCarController.h"
#include "Assets/SceneNavigator.h"
#include "RaceSetup.h"
#include "content/shell/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiSystem.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRaces = 100;
constexpr int kRaceFrames = 60 * 400;  // after the start signal
constexpr int kResultFrames = 60 * 4;
constexpr int kCapFrames = 60 * 120;  // a step that takes longer than this failed

double peakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Bytes in use by the program right now: small blocks and mapped big ones, over all arenas.
double liveHeapMb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0;
}

double currentRssMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

SceneNavigator* navigator() {
  dg::Scene* s = dg::SceneManager::activeScene();
  if (!s) return nullptr;
  for (const auto& go : s->objects()) {
    std::vector<SceneNavigator*> found;
    go->getComponentsInChildren<SceneNavigator>(found, true);
    if (!found.empty()) return found.front();
  }
  return nullptr;
}

int activeIndex() {
  dg::Scene* s = dg::SceneManager::activeScene();
  return s ? s->buildIndex() : -1;
}

// The interstitial ad of every third loading screen waits for its close button, as a player
// would press it: pressed every half second while it is up.
void pressAdClose(dg::Engine& engine) {
  dg::GameObject* close = dg::SceneManager::persistentScene().find("AdCanvas/CloseButton", true);
  dg::Vec2 centre;
  if (!close || !dg::UiSystem::screenCenterOf(close, centre)) return;
  dg::Input::injectPointer(0, dg::PointerPhase::Down, centre);
  engine.frame(kFrame);
  dg::Input::injectPointer(0, dg::PointerPhase::Up, centre);
}

// Runs frames until done() or the cap; false at the cap.
template <typename Done>
bool runUntil(dg::Engine& engine, Done done, int cap = kCapFrames) {
  for (int i = 0; i < cap; ++i) {
    if (done()) return true;
    if (i % 30 == 29) pressAdClose(engine);
    engine.frame(kFrame);
  }
  return done();
}

void BM_SoakChainedRaces(benchmark::State& state) {
  dg::Log::setStderr(false);
  const std::string prefs = "/tmp/dg-bench-soak-" + std::to_string(::getpid()) + ".db";
  content::registerScenes();
  for (auto _ : state) {
    std::remove(prefs.c_str());
    dg::EngineOptions o = seededRaceOptions(prefs);
    o.startScene = 1;  // from the garage, race after race
    o.seed = 11;
    dg::Engine engine(o);
    if (!engine.init()) {
      state.SkipWithError("engine init failed");
      return;
    }
    content::installTools(engine);
    const auto t0 = std::chrono::steady_clock::now();
    int chained = kRaces;
    if (const char* n = std::getenv("DG_SOAK_RACES")) chained = std::max(10, std::atoi(n));
    double peak10 = 0, current10 = 0, live10 = 0, lastPoints = 0;
    double currentLast = 0, liveLast = 0;
    int endedByKey = 0;
    const char* step = "";
    int races = 0;
    for (; races < chained; ++races) {
      // Garage: a moment to settle, then the race control.
      step = "garage";
      if (!runUntil(engine, [] { return activeIndex() == 1; })) break;
      for (int i = 0; i < 30; ++i) engine.frame(kFrame);
      step = "race control";
      SceneNavigator* nav = navigator();
      if (!nav) break;
      nav->ChangeScene();
      step = "loading the track";
      if (!runUntil(engine, [] { return activeIndex() >= 2; })) break;
      step = "start signal";
      // The race: from the start signal, then ended as the H key ends it.
      if (!runUntil(engine, [] {
            const RaceCarController* car = RaceCarController::instance.get();
            return car && car->isActiveAndEnabled();
          }))
        break;
      for (int i = 0; i < kRaceFrames && !GameManager::RaceFinished; ++i) engine.frame(kFrame);
      if (!GameManager::RaceFinished) {
        ++endedByKey;
        dg::Input::injectKey("H", true);
        engine.frame(kFrame);
        dg::Input::injectKey("H", false);
      }
      if (GameManager* race = GameManager::instance.get()) lastPoints = race->Point;
      for (int i = 0; i < kResultFrames; ++i) engine.frame(kFrame);
      step = "home control";
      nav = navigator();
      if (!nav) break;
      nav->Home();
      if (std::getenv("DG_SOAK_TRACE") && (races + 1) % 10 == 0)
        std::fprintf(stderr, "race %d: rss %.2f MB, peak %.2f MB, live heap %.2f MB\n", races + 1,
                     currentRssMb(), peakRssMb(), liveHeapMb());
      if (races + 1 == 10) {
        peak10 = peakRssMb();
        current10 = currentRssMb();
        live10 = liveHeapMb();
      }
      if (races + 1 == chained) {  // the same moment of the round as race 10's
        currentLast = currentRssMb();
        liveLast = liveHeapMb();
      }
    }
    runUntil(engine, [] { return activeIndex() == 1; });
    const double peakLast = peakRssMb();  // the last garage counts too
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["races"] = races;
    // "race100" is the last race of the chain (race 100 unless DG_SOAK_RACES says otherwise).
    state.counters["peak_rss_race10_mb"] = peak10;
    state.counters["peak_rss_race100_mb"] = peakLast;
    state.counters["peak_growth_mb"] = peakLast - peak10;
    state.counters["rss_race10_mb"] = current10;
    state.counters["rss_race100_mb"] = currentLast;
    state.counters["live_heap_race10_mb"] = live10;
    state.counters["live_heap_race100_mb"] = liveLast;
    state.counters["live_heap_growth_mb"] = liveLast - live10;
    state.counters["wall_s"] = wall;
    state.counters["game_s_per_race"] =
        races ? static_cast<double>(dg::Time::frameCount) * kFrame / races : 0.0;
    state.counters["points_last_race"] = lastPoints;
    state.counters["races_ended_by_key"] = endedByKey;
    if (races == chained)
      std::fprintf(stderr,
                   "soak: peak RSS %.2f MB at race 10, %.2f MB at race %d: %+.2f MB (goal: within "
                   "1 MB); live heap %.2f MB at race 10, %.2f MB at race %d: %+.3f MB\n",
                   peak10, peakLast, chained, peakLast - peak10, live10, liveLast, chained,
                   liveLast - live10);
    if (races < chained) {
      std::fprintf(stderr, "race %d stopped at step '%s' in scene %d\n", races + 1, step,
                   activeIndex());
      state.SkipWithError("a race of the chain did not complete");
    }
    engine.shutdown();
  }
  std::remove(prefs.c_str());
}
BENCHMARK(BM_SoakChainedRaces)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
