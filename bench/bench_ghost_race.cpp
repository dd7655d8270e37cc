// The headless 3-lap race again, this time with the ghost of an earlier record race on the
// track: the ghost's replay must keep the race fast and free of per-frame allocations.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <string>

#include "AllocCounter.h"
#include "Assets/GameManager.h"
#include "Assets/GhostCar.h"
#include "Assets/RaceCarController.h"
#include "RaceSetup.h"
#include "content/shell/Scenes.h"
#include "engine/runtime/Engine.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 60 * 400;
constexpr int kWarmFrames = 60 * 5;

struct Totals {
  double simulated = 0, wall = 0;
  uint64_t allocs = 0, counted = 0, allocating = 0, ghostFrames = 0;
};

// One race on the store at prefs; counts only when totals is given.
void race(const std::string& prefs, Totals* totals) {
  dg::Engine engine(seededRaceOptions(prefs));
  if (!engine.init()) return;
  content::installTools(engine);
  const auto t0 = std::chrono::steady_clock::now();
  int frames = 0, racing = 0;
  while (frames < kMaxFrames && !GameManager::RaceFinished) {
    const RaceCarController* car = RaceCarController::instance.get();
    const bool counted = totals && car && car->isActiveAndEnabled() && ++racing > kWarmFrames;
    alloccount::setTracing(counted);  // DG_ALLOC_TRACE=FILE: where they come from
    const uint64_t before = gAllocCount.load(std::memory_order_relaxed);
    engine.frame(kFrame);
    ++frames;
    if (counted) {
      const uint64_t n = gAllocCount.load(std::memory_order_relaxed) - before;
      totals->allocs += n;
      totals->allocating += n > 0;
      ++totals->counted;
      if (const GhostCar* g = GhostCar::instance.get(); g && g->shown()) ++totals->ghostFrames;
    }
  }
  alloccount::setTracing(false);
  if (totals) {
    totals->wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    totals->simulated += frames * static_cast<double>(kFrame);
  }
  engine.shutdown();
}

void BM_HeadlessRaceWithGhost(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("dg-bench-ghost-" + std::to_string(::getpid()));
  const std::string prefs = (dir / "prefs.db").string();
  content::registerScenes();
  Totals t;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir);
    fs::create_directories(dir);
    race(prefs, nullptr);  // the record race that leaves the ghost
    state.ResumeTiming();
    race(prefs, &t);
  }
  fs::remove_all(dir);
  state.counters["realtime_factor"] = t.wall > 0.0 ? t.simulated / t.wall : 0.0;
  state.counters["ghost_frames"] =
      t.counted ? static_cast<double>(t.ghostFrames) / static_cast<double>(t.counted) : 0.0;
  state.counters["allocs_per_frame"] =
      t.counted ? static_cast<double>(t.allocs) / static_cast<double>(t.counted) : 0.0;
  state.counters["allocating_frames"] =
      t.counted ? static_cast<double>(t.allocating) / static_cast<double>(t.counted) : 0.0;
}
BENCHMARK(BM_HeadlessRaceWithGhost)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
