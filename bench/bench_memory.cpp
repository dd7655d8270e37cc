// Memory: what the game itself adds on top of a bare GL context, measured in the same process
// (the context first, then the race on it), and what the audio set-up allocates. Peaks are
// process-wide, so scripts/bench runs each of these in a process of its own.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Assets/GameManager.h"
#include "RaceSetup.h"
#include "content/Scenes.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/runtime/Engine.h"

using namespace dg;

namespace {

/// A field of /proc/self/status in MB ("VmRSS", "VmHWM"); -1 when unreadable.
double statusMb(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  double mb = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
      mb = std::atof(line + n + 1) / 1024.0;
      break;
    }
  std::fclose(f);
  return mb;
}

/// Bytes the heap hands out right now (malloc'd, small and mapped blocks).
double heapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

constexpr float kFrame = 1.0f / 60.0f;

/// A windowed race at 1280x720 on the offscreen driver: bare = the process with just a window
/// and its GL context (two presented frames), peak = the highest resident size during 40 s of
/// racing on that context. The game's share is the difference.
void BM_RaceMemory(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const std::string prefs = "/tmp/dg-bench-memory-" + std::to_string(::getpid()) + ".db";
  for (auto _ : state) {
    std::remove(prefs.c_str());
    const double start = statusMb("VmRSS");
    WindowSettings ws;
    ws.width = 1280;
    ws.height = 720;
    ws.hidden = true;
    ws.vsync = false;
    if (!Window::open(ws)) {
      state.SkipWithError("no window under the offscreen driver");
      return;
    }
    Window::swap();
    Window::swap();
    const double bare = statusMb("VmRSS");
    content::registerScenes();
    EngineOptions o;
    o.startScene = 2;
    o.autopilot = true;
    o.seed = 3;
    o.seedGiven = true;
    o.prefsPath = prefs;
    o.quality = RenderQuality::High;
    {
      Engine engine(o);
      if (!engine.init() || !Renderer::available()) {
        state.SkipWithError("no OpenGL 3.3 context under the offscreen driver");
        Window::close();
        return;
      }
      content::installTools(engine);
      for (int i = 0; i < 60 * 40; ++i) engine.frame(kFrame);
      Renderer::finish();
      const double peak = statusMb("VmHWM");
      state.counters["processStartMB"] = start;
      state.counters["bareContextMB"] = bare;
      state.counters["racePeakMB"] = peak;
      state.counters["gameShareMB"] = peak - bare;
      engine.shutdown();
    }
  }
  std::remove(prefs.c_str());
}
BENCHMARK(BM_RaceMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A whole headless race (no window, no GL): the peak resident size above the process before
/// the engine started.
void BM_HeadlessMemory(benchmark::State& state) {
  const std::string prefs = "/tmp/dg-bench-hmemory-" + std::to_string(::getpid()) + ".db";
  content::registerScenes();
  for (auto _ : state) {
    std::remove(prefs.c_str());
    const double start = statusMb("VmRSS");
    Engine engine(seededRaceOptions(prefs));
    if (!engine.init()) {
      state.SkipWithError("engine init failed");
      break;
    }
    content::installTools(engine);
    for (int i = 0; i < 60 * 400 && !GameManager::RaceFinished; ++i) engine.frame(kFrame);
    const double peak = statusMb("VmHWM");
    state.counters["processStartMB"] = start;
    state.counters["peakMB"] = peak;
    state.counters["gameShareMB"] = peak - start;
    engine.shutdown();
  }
  std::remove(prefs.c_str());
}
BENCHMARK(BM_HeadlessMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

/// Audio::init without a sound device (the silent output): heap it keeps allocated.
void BM_AudioInitMemory(benchmark::State& state) {
  double kept = 0;
  for (auto _ : state) {
    const double before = heapBytes();
    Audio::init(false);
    kept = heapBytes() - before;
    Audio::shutdown();
  }
  state.counters["heapMB"] = kept / (1024.0 * 1024.0);
}
BENCHMARK(BM_AudioInitMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
