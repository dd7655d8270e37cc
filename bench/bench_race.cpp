// A whole 3-lap race on track 2, headless: the autopilot drives the player's car against both
// bots, from the scene load to the result screen.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <string>

#include "AllocCounter.h"
#include "Assets/GameManager.h"
#include "RacePhase.h"
#include "RaceSetup.h"
#include "content/shell/Scenes.h"
#include "engine/runtime/Engine.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A race that has not ended by then counts as a failed run.
constexpr int kMaxFrames = 60 * 400;
// Frames run after the race's end: the result card fades in and the prize is counted.
constexpr int kEndFrames = 60 * 6;

double processSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Allocations are counted from the frame that shows "GO!" to the end of the race (goal: none),
// and the race's end apart. DG_ALLOC_TRACE=FILE writes the call stack of every allocation
// during the race to FILE.
void BM_HeadlessRace(benchmark::State& state) {
  const std::string prefs = "/tmp/dg-bench-race-" + std::to_string(::getpid()) + ".db";
  content::registerScenes();
  double simulated = 0.0, wall = 0.0, cpu = 0.0;
  RaceAllocs allocs;
  int races = 0, finished = 0;
  for (auto _ : state) {
    std::remove(prefs.c_str());
    dg::Engine engine(seededRaceOptions(prefs));
    if (!engine.init()) {
      state.SkipWithError("engine init failed");
      break;
    }
    content::installTools(engine);
    RaceAllocs race;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = processSeconds();
    const int frames = runCountedRace(engine, race, kFrame, kMaxFrames, kEndFrames);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += processSeconds() - c0;
    simulated += frames * static_cast<double>(kFrame);
    finished += GameManager::RaceFinished ? 1 : 0;
    ++races;
    allocs.raceAllocs += race.raceAllocs;
    allocs.raceFrames += race.raceFrames;
    allocs.allocatingFrames += race.allocatingFrames;
    allocs.endAllocs += race.endAllocs;
    allocs.endFrames += race.endFrames;
    state.PauseTiming();
    engine.shutdown();
    state.ResumeTiming();
  }
  std::remove(prefs.c_str());
  if (races == 0) return;
  state.counters["realtime_factor"] = wall > 0.0 ? simulated / wall : 0.0;
  // The same over the CPU time the process took: on a shared machine the wall clock also counts
  // the time others had the core.
  state.counters["cpu_realtime_factor"] = cpu > 0.0 ? simulated / cpu : 0.0;
  state.counters["race_seconds"] = simulated / races;
  state.counters["finished"] = static_cast<double>(finished) / races;
  state.counters["allocs_per_frame"] = allocs.perFrame();
  state.counters["race_allocs"] = static_cast<double>(allocs.raceAllocs) / races;
  state.counters["race_frames"] = static_cast<double>(allocs.raceFrames) / races;
  state.counters["allocating_frames"] = static_cast<double>(allocs.allocatingFrames) / races;
  state.counters["end_allocs"] = static_cast<double>(allocs.endAllocs) / races;
  state.counters["counts_malloc"] = alloccount::coversMalloc() ? 1.0 : 0.0;
}
BENCHMARK(BM_HeadlessRace)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
