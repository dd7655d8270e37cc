// Memory: what the game itself adds on top of a bare GL context (see drawBareFrames), measured
// in the same process (the context first, then the race on it), and what the audio set-up
// allocates. Peaks are
// process-wide, so scripts/bench runs each of these in a process of its own.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Assets/GameManager.h"
#include "BenchWindow.h"
#include "RaceSetup.h"
#include "content/shell/Scenes.h"
#include "engine/audio/Audio.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/render/Gl.h"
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

/// The bare context: what any GL program pays before it draws content of its own. On the open
/// window, one trivial program draws one depth-tested triangle over a cleared frame, presented
/// a few times. That is what starts the software rasteriser's threads and its shader compiler
/// (code pages of the compiler, its one-time set-up) and has it build one fragment-shader
/// variant; none of it is the game's. The GL objects are deleted again before the game starts.
void drawBareFrames(int frames) {
  const char* header =
      gl::desktop() ? "#version 330 core\n" : "#version 300 es\nprecision mediump float;\n";
  const char* vs =
      "void main() {\n"
      "  vec2 p = vec2(float(gl_VertexID == 1), float(gl_VertexID == 2)) - 0.25;\n"
      "  gl_Position = vec4(p, 0.5, 1.0);\n"
      "}\n";
  const char* fs =
      "uniform vec4 u_color;\n"
      "out vec4 o_color;\n"
      "void main() { o_color = u_color; }\n";
  GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
  const char* vsParts[2] = {header, vs};
  const char* fsParts[2] = {header, fs};
  glShaderSource(v, 2, vsParts, nullptr);
  glShaderSource(f, 2, fsParts, nullptr);
  glCompileShader(v);
  glCompileShader(f);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glViewport(0, 0, Screen::width, Screen::height);
  for (int i = 0; i < frames; ++i) {
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(p);
    glUniform4f(glGetUniformLocation(p, "u_color"), 1.0f, 0.5f, 0.2f, 1.0f);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    Window::swap();
  }
  glFinish();
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(p);
}

/// A windowed race at 1280x720 on the offscreen driver, all in one process:
///   bareWindowMB  the process with just a window and its GL context, two empty frames presented
///                 (what this benchmark called the bare context before; nothing drawn yet, so the
///                 rasteriser threads and shader compiler have not started);
///   bareContextMB the same after drawBareFrames: a context that has drawn something;
///   racePeakMB    the highest resident size (VmHWM) during 40 s of racing on that context.
/// gameShareMB = racePeakMB - bareContextMB is the game's own memory; gameShareOverWindowMB is the
/// same over the old, emptier base.
void BM_RaceMemory(benchmark::State& state) {
  const std::string prefs = "/tmp/dg-bench-memory-" + std::to_string(::getpid()) + ".db";
  for (auto _ : state) {
    std::remove(prefs.c_str());
    const double start = statusMb("VmRSS");
    if (!openBenchWindow(1280, 720)) {
      state.SkipWithError("no window under the offscreen driver");
      return;
    }
    Window::swap();
    Window::swap();
    const double windowOnly = statusMb("VmRSS");
    drawBareFrames(10);
    const double bare = statusMb("VmRSS");
    content::registerScenes();
    EngineOptions o = seededRaceOptions(prefs);
    o.headless = false;  // drawn, offscreen
    o.seed = 3;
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
      state.counters["bareWindowMB"] = windowOnly;
      state.counters["bareContextMB"] = bare;
      state.counters["racePeakMB"] = peak;
      state.counters["gameShareMB"] = peak - bare;
      state.counters["gameShareOverWindowMB"] = peak - windowOnly;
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

/// Audio::init's heap: /0 without a sound device (silent), /1 on the output device (SDL's dummy
/// device under scripts/bench, so the mixer runs as it would on a sound card).
void BM_AudioInitMemory(benchmark::State& state) {
  const bool wantDevice = state.range(0) != 0;
  double kept = 0;
  bool opened = false;
  for (auto _ : state) {
    const double before = heapBytes();
    opened = Audio::init(wantDevice);
    kept = heapBytes() - before;
    Audio::shutdown();
  }
  state.counters["heapMB"] = kept / (1024.0 * 1024.0);
  state.counters["device"] = opened ? 1 : 0;
}
BENCHMARK(BM_AudioInitMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
