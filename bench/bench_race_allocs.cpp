// Heap allocations of a whole seeded race, headless and drawn in a window (the offscreen
// driver, software GL where there is no GPU): from the frame that shows "GO!" to the end of the
// race (goal: none), and the race's end apart. DG_ALLOC_TRACE=FILE writes the call stack of
// every allocation during the race to FILE.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AllocCounter.h"
#include "Assets/GameManager.h"
#include "BenchWindow.h"
#include "RacePhase.h"
#include "RaceSetup.h"
#include "content/shell/Scenes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/runtime/Engine.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 60 * 400;
constexpr int kEndFrames = 60 * 6;

// The seeded race with a bot attack (A) 12 s into the race and a RESET 10 s later on top of
// what the autopilot does, as the allocation test drives it.
void raceAllocs(benchmark::State& state, bool rendered) {
  const std::string tag = std::to_string(::getpid());
  const std::string prefs = "/tmp/dg-bench-allocs-" + tag + ".db";
  const std::string script = "/tmp/dg-bench-allocs-" + tag + ".txt";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs("wait 20\nkey tap A\nwait 10\ntap RespawnButton\n", f);
    std::fclose(f);
  }
  content::registerScenes();
  RaceAllocs race;
  for (auto _ : state) {
    // Small, so a whole race draws in well under a minute; what allocates does not depend on
    // the size.
    constexpr int kWidth = 640, kHeight = 360;
    if (rendered && !openBenchWindow(kWidth, kHeight)) {
      state.SkipWithError("no window under the offscreen driver");
      return;
    }
    std::remove(prefs.c_str());
    dg::EngineOptions o = seededRaceOptions(prefs);
    o.headless = !rendered;
    o.width = kWidth;
    o.height = kHeight;
    o.scriptPath = script;
    dg::Engine engine(o);  // takes the hidden window opened above
    if (!engine.init() || (rendered && !dg::Renderer::available())) {
      state.SkipWithError("no OpenGL 3.3 context under the offscreen driver");
      if (rendered) dg::Window::close();
      return;
    }
    content::installTools(engine);
    alloccount::setSplitDriver(rendered);  // the GL driver is loaded now
    runCountedRace(engine, race, kFrame, kMaxFrames, kEndFrames);
    alloccount::setSplitDriver(false);
    state.counters["finished"] = GameManager::RaceFinished ? 1.0 : 0.0;
    engine.shutdown();  // closes the window too
  }
  std::remove(prefs.c_str());
  std::remove(script.c_str());
  state.counters["allocsPerFrame"] = race.perFrame();
  state.counters["race_allocs"] = static_cast<double>(race.raceAllocs - race.raceDriverAllocs);
  state.counters["race_frames"] = static_cast<double>(race.raceFrames);
  state.counters["allocating_frames"] = static_cast<double>(race.allocatingFrames);
  state.counters["end_allocs"] = static_cast<double>(race.endAllocs - race.endDriverAllocs);
  state.counters["counts_malloc"] = alloccount::coversMalloc() ? 1.0 : 0.0;
  if (rendered) {
    state.counters["driverAllocsPerFrame"] = race.driverPerFrame();
    state.counters["race_driver_allocs"] = static_cast<double>(race.raceDriverAllocs);
  }
}

void BM_HeadlessRaceAllocs(benchmark::State& state) {
  raceAllocs(state, false);
}
BENCHMARK(BM_HeadlessRaceAllocs)->Unit(benchmark::kMillisecond)->Iterations(1);

/// Allocations made by the GL driver (its threads, and inside GL calls) are counted apart
/// (driverAllocsPerFrame): the game's own are allocsPerFrame.
void BM_RenderedRaceAllocs(benchmark::State& state) {
  raceAllocs(state, true);
}
BENCHMARK(BM_RenderedRaceAllocs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
