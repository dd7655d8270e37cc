// BM_FrameUpdate: one whole headless frame of a scene with 1,000 objects that each run an Update
// and wait in a routine. Reports heap allocations per frame (goal: 0 in steady state).
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/Engine.h"

namespace {

struct Spinner : dg::Component {
  float angle = 0;
  void Start() override { startRoutine(Wait()); }
  void Update() override {
    angle += 90.0f * dg::Time::deltaTime;
    transform().setLocalEulerAngles({0, angle, 0});
  }
  dg::Routine Wait() {
    for (;;) co_await dg::seconds(1000.0);
  }
};

class ManyObjects : public dg::SceneBuilder {
 public:
  void build(dg::Scene& scene) override {
    for (int i = 0; i < 1000; ++i) scene.createObject("spinner")->addComponent<Spinner>();
  }
};

void BM_FrameUpdate(benchmark::State& state) {
  dg::SceneManager::registerScene(0, "bench", [] { return std::make_unique<ManyObjects>(); });
  dg::EngineOptions o;
  o.headless = true;
  o.prefsPath = "/tmp/driftgate-bench-prefs.db";
  dg::Engine engine(o);
  engine.init();
  for (int i = 0; i < 120; ++i) engine.frame(1.0f / 60.0f);  // warm up: starts, routine pools
  uint64_t frames = 0;
  const uint64_t allocsBefore = gAllocCount.load();
  for (auto _ : state) {
    engine.frame(1.0f / 60.0f);
    ++frames;
  }
  const uint64_t allocs = gAllocCount.load() - allocsBefore;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["routines"] = static_cast<double>(dg::RoutineScheduler::count());
  engine.shutdown();
}
BENCHMARK(BM_FrameUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
