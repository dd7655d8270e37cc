// render benchmarks: one frame of a busy track-like scene at 1280x720 under SDL's offscreen
// driver (software GL on machines without a GPU), finished with glFinish so the time is real.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "BenchWindow.h"
#include "PinnedCores.h"
#include "RaceSetup.h"
#include "content/shell/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/FullScreenPass.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/VirtualCamera.h"
#include "engine/render/Window.h"
#include "engine/runtime/Engine.h"

using namespace dg;

namespace {

/// CPU time of the whole process (every thread, the rasteriser's included), in ms: on a shared
/// machine this says more about the work of a frame than the wall clock does.
double processCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
          static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

/// About 50,000 triangles around a 200 m loop: ground, road, 40 lamps, boxes, trees and rocks,
/// two 500-point tyre marks, 200 particles and the full-screen pass.
struct BenchScene {
  Scene scene{2, "bench"};
  FullScreenPass* pass = nullptr;
  size_t triangles = 0;

  void add(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& mat, Vec3 at,
           float yaw = 0) {
    auto* go = scene.createObject("m");
    go->transform().setPosition(at);
    go->transform().setRotation(math::euler(0, yaw, 0));
    go->addComponent<MeshRenderer>(mesh, mat);
    triangles += mesh->triangleCount();
  }

  BenchScene() {
    scene.activate();
    auto grass = Material::create(ShaderKind::Lit, Color::rgb(110, 200, 90));
    auto asphalt = Material::create(ShaderKind::Lit, Color::rgb(90, 92, 104));
    auto red = Material::create(ShaderKind::Lit, Color::rgb(235, 70, 60));
    auto yellow = Material::create(ShaderKind::Lit, Color::rgb(250, 210, 60));
    auto leaves = Material::create(ShaderKind::Lit, Color::rgb(60, 170, 80));
    auto rock = Material::create(ShaderKind::Lit, Color::rgb(170, 160, 150));
    auto pole = Material::create(ShaderKind::Lit, Color::rgb(60, 60, 70));

    add(MeshBuilder::plane(400, 400, 60, 60), grass, Vec3(0));
    std::vector<Vec3> loop;
    for (int i = 0; i < 400; ++i) {
      const float a = 2.0f * math::kPi * static_cast<float>(i) / 400.0f;
      loop.emplace_back(std::sin(a) * 90.0f, 0.02f, std::cos(a) * 60.0f);
    }
    add(MeshBuilder::road(loop, 12.0f, true), asphalt, Vec3(0));

    auto box = MeshBuilder::box(Vec3(2, 1.5f, 2));
    auto tree = MeshBuilder::sphere(2.0f, 16, 10);
    auto trunk = MeshBuilder::cylinder(0.4f, 3.0f, 16);
    auto lampPost = MeshBuilder::cylinder(0.15f, 5.0f, 8);
    auto stone = MeshBuilder::sphere(1.0f, 16, 10);
    for (int i = 0; i < 400; ++i) {
      const float a = 2.0f * math::kPi * static_cast<float>(i) / 400.0f;
      const float r = 1.0f + 0.12f * static_cast<float>(i % 3 + 1);
      add(box, i % 2 ? red : yellow, Vec3(std::sin(a) * 90.0f * r, 0.75f, std::cos(a) * 60.0f * r),
          static_cast<float>(i) * 7.0f);
    }
    for (int i = 0; i < 90; ++i) {
      const float a = 2.0f * math::kPi * static_cast<float>(i) / 90.0f;
      const Vec3 p(std::sin(a) * 130.0f, 0, std::cos(a) * 95.0f);
      add(trunk, pole, p + Vec3(0, 1.5f, 0));
      add(tree, leaves, p + Vec3(0, 4.0f, 0));
    }
    for (int i = 0; i < 30; ++i) {
      const float a = 2.0f * math::kPi * static_cast<float>(i) / 30.0f + 0.1f;
      add(stone, rock, Vec3(std::sin(a) * 40.0f, 0.3f, std::cos(a) * 25.0f));
    }
    for (int i = 0; i < 40; ++i) {
      const float a = 2.0f * math::kPi * static_cast<float>(i) / 40.0f;
      const Vec3 p(std::sin(a) * 98.0f, 0, std::cos(a) * 68.0f);
      add(lampPost, pole, p + Vec3(0, 2.5f, 0));
      auto* l = scene.createObject("lamp")->addComponent<Light>(LightType::Point);
      l->transform().setPosition(p + Vec3(0, 5.2f, 0));
      l->intensity = 1000.0f;
      l->range = 15.0f;
      l->color = Color::rgb(255, 220, 160);
    }
    auto* sun = scene.createObject("sun")->addComponent<Light>(LightType::Directional);
    sun->transform().setRotation(math::euler(50, 30, 0));

    for (int k = 0; k < 2; ++k) {
      auto* line = scene.createObject("trail")->addComponent<LineRenderer>();
      line->material->setColor("_Color", Color{0.1f, 0.1f, 0.1f, 0.7f});
      for (int i = 0; i < 500; ++i) {
        const float a = static_cast<float>(i) / 500.0f * 1.2f;
        line->addPosition(Vec3(std::sin(a) * (90.0f + static_cast<float>(k)), 0.0f,
                               std::cos(a) * (60.0f + static_cast<float>(k))));
      }
    }
    auto* dust = scene.createObject("dust");
    dust->transform().setPosition(Vec3(0, 0.5f, -60));
    auto* ps = dust->addComponent<ParticleSystem>(256);
    ps->emissionRate = 400.0f;
    ps->startLifetime = 0.5f;
    ps->startSize = 0.8f;
    ps->startColor = Color{0.85f, 0.8f, 0.7f, 0.6f};

    pass = scene.createObject("pass")->addComponent<FullScreenPass>();
    pass->material->setFloat("_Speed", -0.4f);
    pass->material->setFloat("_Circle", 3.0f);

    auto* car = scene.createObject("car");
    car->transform().setPosition(Vec3(0, 0.5f, -60));
    car->transform().setRotation(math::euler(0, 90, 0));
    add(MeshBuilder::box(Vec3(1.8f, 1.0f, 4.0f)), red, Vec3(0, 0.5f, -60), 90);
    auto* camGo = scene.createObject("Main Camera");
    camGo->setTag("MainCamera");
    camGo->addComponent<Camera>()->fieldOfView = 60.0f;
    camGo->addComponent<CameraBrain>();
    auto* rig = scene.createObject("rig")->addComponent<VirtualCamera>();
    rig->follow = &car->transform();
    rig->addOrbitalFollow().followOffset = Vec3(0, 4, -10);
  }

  void frame(const UiDrawList& ui) {
    Time::deltaTime = Time::unscaledDeltaTime = 1.0f / 60.0f;
    scene.runStarts();
    scene.runUpdate();
    scene.runLateUpdate();
    Renderer::updateCameraRigs(1.0f / 60.0f);
    Renderer::render(ui);
    Renderer::finish();
  }
};

void BM_RenderFrame(benchmark::State& state) {
  if (!openBenchWindow(1280, 720) || !Renderer::init()) {
    state.SkipWithError("no OpenGL 3.3 context under the offscreen driver");
    return;
  }
  RenderSettings::renderScale = static_cast<float>(state.range(0)) / 100.0f;
  {
    BenchScene bench;
    UiDrawList ui;
    for (int i = 0; i < 30; ++i) bench.frame(ui);  // warm up: uploads, particle pool full
    uint64_t allocs = 0;
    const double cpu0 = processCpuMs();
    for (auto _ : state) {
      const uint64_t before = gAllocCount.load();
      bench.frame(ui);
      allocs += gAllocCount.load() - before;
    }
    state.counters["cpuMsPerFrame"] =
        (processCpuMs() - cpu0) / static_cast<double>(state.iterations());
    const RenderStats st = Renderer::stats();
    state.counters["drawCalls"] = st.drawCalls;
    state.counters["renderCpuMs"] = st.cpuMs;
    state.counters["triangles"] = st.triangles;
    state.counters["sceneTriangles"] = static_cast<double>(bench.triangles);
    state.counters["allocsPerFrame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
  }
  RenderSettings::renderScale = 1.0f;
  Renderer::shutdown();
  Window::close();
}
BENCHMARK(BM_RenderFrame)
    ->Arg(100)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

/// Runs the real race scene (track 2, the autopilot driving against both bots) at 1280x720.
/// finishEachFrame: every frame ends in glFinish (the time of one frame from start to pixels);
/// otherwise frames follow each other as in the game loop, the rasteriser drawing one while the
/// CPU builds the next, and the time is the frame rate's period.
/// quality: the 3D quality of the run (Auto adapts to the measured frames, as in the game).
/// width, height: the window; warmSeconds: race time before measuring (default 26 s with quality
/// auto, to let it settle, else 6 s); scene: the track raced.
void raceFrames(benchmark::State& state, bool finishEachFrame,
                RenderQuality quality = RenderQuality::High, float fixedScale = 0.0f,
                int width = 1280, int height = 720, int warmSeconds = -1, int scene = 2) {
  if (!openBenchWindow(width, height)) {
    state.SkipWithError("no window under the offscreen driver");
    return;
  }
  const std::string prefs = "/tmp/dg-bench-raceframe-" + std::to_string(::getpid()) + ".db";
  std::remove(prefs.c_str());
  content::registerScenes();
  EngineOptions o = seededRaceOptions(prefs);
  o.headless = false;  // drawn, offscreen
  o.seed = 3;
  o.startScene = scene;
  o.quality = quality;
  o.adaptAtFixedFrames = quality == RenderQuality::Auto;
  o.renderScale = fixedScale;
  {
    Engine engine(o);  // takes the hidden window opened above
    if (!engine.init() || !Renderer::available()) {
      state.SkipWithError("no OpenGL 3.3 context under the offscreen driver");
      Window::close();
      return;
    }
    content::installTools(engine);
    constexpr float kFrame = 1.0f / 60.0f;
    // Past the countdown: the cars are moving, marks and dust are on the road. The adaptive
    // scale gets a further 20 seconds to settle.
    const int warm = 60 * (warmSeconds >= 0                 ? warmSeconds
                           : quality == RenderQuality::Auto ? 26
                                                            : 6);
    for (int i = 0; i < warm; ++i) engine.frame(kFrame);
    Renderer::finish();
    uint64_t drawCalls = 0, triangles = 0, frames = 0;
    double renderCpuMs = 0.0, scaleSum = 0.0;
    const int changesBefore = engine.adaptiveScale().changes();
    const int detailBefore = engine.adaptiveDetail().changes();
    double reducedFrames = 0.0;
    // Each frame's period, for the p95 (reserved: the loop allocates nothing).
    std::vector<double> periods;
    periods.reserve(4096);
    auto last = std::chrono::steady_clock::now();
    const double cpu0 = processCpuMs();
    for (auto _ : state) {
      engine.frame(kFrame);
      scaleSum += RenderSettings::renderScale;
      if (!RenderSettings::screenVignette) reducedFrames += 1.0;
      if (finishEachFrame) Renderer::finish();
      const RenderStats st = Renderer::stats();
      drawCalls += st.drawCalls;
      triangles += st.triangles;
      renderCpuMs += st.cpuMs;
      ++frames;
      const auto now = std::chrono::steady_clock::now();
      if (periods.size() < periods.capacity())
        periods.push_back(std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    }
    Renderer::finish();
    const double n = static_cast<double>(frames ? frames : 1);
    state.counters["cpuMsPerFrame"] = (processCpuMs() - cpu0) / n;
    state.counters["drawCalls"] = static_cast<double>(drawCalls) / n;
    state.counters["triangles"] = static_cast<double>(triangles) / n;
    state.counters["renderCpuMs"] = renderCpuMs / n;
    state.counters["scale"] = scaleSum / n;
    if (!periods.empty()) {
      const size_t at = std::min(periods.size() - 1, periods.size() * 95 / 100);
      std::nth_element(periods.begin(), periods.begin() + static_cast<long>(at), periods.end());
      state.counters["p95Ms"] = periods[at];
    }
    if (quality == RenderQuality::Auto) {
      state.counters["scaleChanges"] = engine.adaptiveScale().changes() - changesBefore;
      state.counters["detailChanges"] = engine.adaptiveDetail().changes() - detailBefore;
      state.counters["reducedShare"] = reducedFrames / n;
    }
    engine.shutdown();  // closes the window too
  }
  std::remove(prefs.c_str());
}

void BM_RaceFrame(benchmark::State& state) {
  raceFrames(state, true);
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

/// The race frame on a weak device: the whole process pinned to range(0) cores with as many
/// rasteriser threads (LP_NUM_THREADS), frames back to back as the game loop runs them.
/// DG_BENCH_CPUS=a,b picks the cores (default: the least busy ones at the start).
void BM_RaceFramePinned(benchmark::State& state) {
  const int cores = static_cast<int>(state.range(0));
  PinnedCores pin(cores);
  if (!pin.ok()) {
    state.SkipWithError("cannot pin to the asked cores");
    return;
  }
  state.SetLabel("cores " + pin.cores());
  raceFrames(state, false);
}
BENCHMARK(BM_RaceFramePinned)
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(4.0);

/// The night harbour on the weak device's two cores: its 79 lamps (those near the car lit, up
/// to the per-draw eight), the cars' headlamps, beams and light trails, the lit windows.
void BM_NightFramePinned(benchmark::State& state) {
  PinnedCores pin(2);
  if (!pin.ok()) {
    state.SkipWithError("cannot pin to two cores");
    return;
  }
  state.SetLabel("cores " + pin.cores());
  raceFrames(state, false, RenderQuality::High, 0.0f, 1280, 720, -1, 5);
}
BENCHMARK(BM_NightFramePinned)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

/// The same two pinned cores at a fixed 3D scale (percent): what each step of the adaptive
/// scale saves.
void BM_RaceFramePinnedScale(benchmark::State& state) {
  PinnedCores pin(2);
  if (!pin.ok()) {
    state.SkipWithError("cannot pin to two cores");
    return;
  }
  state.SetLabel("cores " + pin.cores());
  raceFrames(state, false, RenderQuality::High, static_cast<float>(state.range(0)) / 100.0f);
}
BENCHMARK(BM_RaceFramePinnedScale)
    ->Arg(85)
    ->Arg(70)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

/// Quality auto on range(0) pinned cores: the scale it settles at (counter "scale") after 20 s,
/// how often it changed while measured, and the frame time there.
void BM_RaceFrameAdaptive(benchmark::State& state) {
  PinnedCores pin(static_cast<int>(state.range(0)));
  if (!pin.ok()) {
    state.SkipWithError("cannot pin to the asked cores");
    return;
  }
  state.SetLabel("cores " + pin.cores());
  raceFrames(state, false, RenderQuality::Auto);
}
BENCHMARK(BM_RaceFrameAdaptive)
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(4.0);

/// The slowest case: a wide phone's screen (2400x1080) on one pinned core, over budget at every
/// scale. range(0) 0 runs quality auto, otherwise a fixed scale in percent, measured at the same
/// moment of the race. On software GL the upscale costs what a smaller picture saves, so auto
/// must not end up slower than the lowest scale (nor blurrier for nothing).
void BM_PhoneFrameOneCore(benchmark::State& state) {
  PinnedCores pin(1);
  if (!pin.ok()) {
    state.SkipWithError("cannot pin to a core");
    return;
  }
  state.SetLabel("cores " + pin.cores());
  const auto arg = static_cast<int>(state.range(0));
  raceFrames(state, false, arg == 0 ? RenderQuality::Auto : RenderQuality::High,
             static_cast<float>(arg) / 100.0f, 2400, 1080, 26);
}
/// Frame time against pixels: the race at a small phone's, a laptop's and a wide phone's screen
/// on one and two pinned cores, quality auto as the game runs; range(0) the size, range(1) the
/// cores. Real time is the mean period, p95Ms the slow frames'.
/// The race at the size range(0) names, pinned to range(1) cores.
void framesAtSize(benchmark::State& state, RenderQuality quality, float scale) {
  static constexpr int kSizes[][2] = {{640, 360}, {1280, 720}, {2400, 1080}};
  const auto* size = kSizes[state.range(0)];
  PinnedCores pin(static_cast<int>(state.range(1)));
  if (!pin.ok()) {
    state.SkipWithError("cannot pin the cores");
    return;
  }
  state.SetLabel(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " cores " + pin.cores());
  raceFrames(state, false, quality, scale, size[0], size[1], 20);
}
void BM_FrameByPixels(benchmark::State& state) {
  framesAtSize(state, RenderQuality::Auto, 0.0f);
}
BENCHMARK(BM_FrameByPixels)
    ->ArgsProduct({{0, 1, 2}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

/// The same sizes and cores at a fixed 3D scale (range(2), percent): what each step of the
/// adaptive scale buys at each size, and what stays fixed (UI, upscale, present).
void BM_FrameByPixelsScale(benchmark::State& state) {
  framesAtSize(state, RenderQuality::High, static_cast<float>(state.range(2)) / 100.0f);
}
BENCHMARK(BM_FrameByPixelsScale)
    ->ArgsProduct({{1, 2}, {2}, {100, 85, 70, 60, 50}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

BENCHMARK(BM_PhoneFrameOneCore)
    ->Arg(0)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(4.0);

}  // namespace
