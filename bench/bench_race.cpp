// A whole 3-lap race on track 2, headless: the autopilot drives the player's car against both
// bots, from the scene load to the result screen.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <string>

#include "AllocCounter.h"
#include "Assets/GameManager.h"
#include "Assets/RaceCarController.h"
#include "RaceSetup.h"
#include "content/Scenes.h"
#include "engine/runtime/Engine.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A race that has not ended by then counts as a failed run.
constexpr int kMaxFrames = 60 * 400;
// Frames after the release before allocations are counted: the launch, the first rank and the
// first tyre marks settle their buffers.
constexpr int kWarmFrames = 60 * 5;

void BM_HeadlessRace(benchmark::State& state) {
  const std::string prefs = "/tmp/dg-bench-race-" + std::to_string(::getpid()) + ".db";
  content::registerScenes();
  double simulated = 0.0, wall = 0.0;
  uint64_t allocs = 0, countedFrames = 0, allocatingFrames = 0;
  int races = 0, finished = 0;
  for (auto _ : state) {
    std::remove(prefs.c_str());
    dg::Engine engine(seededRaceOptions(prefs));
    if (!engine.init()) {
      state.SkipWithError("engine init failed");
      break;
    }
    content::installTools(engine);
    const auto t0 = std::chrono::steady_clock::now();
    int frames = 0, racing = 0;
    while (frames < kMaxFrames && !GameManager::RaceFinished) {
      const RaceCarController* car = RaceCarController::instance.get();
      const bool counted = car && car->isActiveAndEnabled() && ++racing > kWarmFrames;
      const uint64_t before = gAllocCount.load(std::memory_order_relaxed);
      engine.frame(kFrame);
      ++frames;
      if (counted) {
        const uint64_t n = gAllocCount.load(std::memory_order_relaxed) - before;
        allocs += n;
        allocatingFrames += n > 0;
        ++countedFrames;
      }
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    simulated += frames * static_cast<double>(kFrame);
    finished += GameManager::RaceFinished ? 1 : 0;
    ++races;
    state.PauseTiming();
    engine.shutdown();
    state.ResumeTiming();
  }
  std::remove(prefs.c_str());
  if (races == 0) return;
  state.counters["realtime_factor"] = wall > 0.0 ? simulated / wall : 0.0;
  state.counters["race_seconds"] = simulated / races;
  state.counters["finished"] = static_cast<double>(finished) / races;
  state.counters["allocs_per_frame"] =
      countedFrames ? static_cast<double>(allocs) / static_cast<double>(countedFrames) : 0.0;
  state.counters["allocating_frames"] =
      countedFrames ? static_cast<double>(allocatingFrames) / static_cast<double>(countedFrames)
                    : 0.0;
}
BENCHMARK(BM_HeadlessRace)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
