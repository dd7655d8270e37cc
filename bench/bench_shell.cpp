// BM_LaunchToGarage: from an empty engine to the garage's first interactive frame, headless:
// the loading scene is built, prepares the garage, runs its one-second bar (60 frames of 1/60 s)
// and activates the garage. The budget is well under a second of wall time; the game-time second
// of the bar is part of the design, so the figure that matters is the real time on top of the
// frames. BM_BuildGarage and BM_BuildLoadingScene time the two builders alone.
#include <benchmark/benchmark.h>

#include <atomic>

#include "Assets/StoreKeys.h"
#include "content/garage/GarageScene.h"
#include "content/shell/LoadingScene.h"
#include "content/shell/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"

namespace {

dg::EngineOptions headlessOptions() {
  dg::EngineOptions o;
  o.headless = true;
  o.prefsPath = "/tmp/driftgate-bench-shell.db";
  o.seed = 1;
  o.seedGiven = true;
  return o;
}

void BM_LaunchToGarage(benchmark::State& state) {
  dg::Log::setStderr(false);
  content::registerScenes();
  for (auto _ : state) {
    dg::Engine engine(headlessOptions());
    engine.init();
    dg::Prefs::set(StoreKeys::SelectedMap, 1);  // the garage of the last iteration stored its track
    int frames = 0;
    while (dg::SceneManager::activeScene()->buildIndex() != 1 && frames < 600) {
      engine.frame(1.0f / 60.0f);
      ++frames;
    }
    engine.frame(1.0f / 60.0f);  // the garage's first frame: its Starts run
    state.counters["frames"] = frames;
    engine.shutdown();
  }
}
BENCHMARK(BM_LaunchToGarage)->Unit(benchmark::kMillisecond);

template <std::unique_ptr<dg::SceneBuilder> (*Make)()>
void buildScene(benchmark::State& state) {
  dg::Log::setStderr(false);
  for (auto _ : state) {
    auto builder = Make();
    std::atomic<float> progress{0.0f};
    builder->prepare(progress);
    dg::Scene scene(1, "bench");
    builder->build(scene);
    scene.activate();
    benchmark::DoNotOptimize(scene.objects().size());
    scene.unload();
  }
}

void BM_BuildGarage(benchmark::State& state) {
  buildScene<content::makeGarageScene>(state);
}
void BM_BuildLoadingScene(benchmark::State& state) {
  buildScene<content::makeLoadingScene>(state);
}
BENCHMARK(BM_BuildGarage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLoadingScene)->Unit(benchmark::kMillisecond);

}  // namespace
