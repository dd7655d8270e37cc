#include "engine/runtime/WebLoop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Window.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/FrameStep.h"
#include "engine/runtime/ScriptRunner.h"
#include "engine/ui/UiSystem.h"

namespace dg {
namespace {

// A 3x phone is not asked to shade 3x the pixels: at most 2 drawable pixels a CSS pixel, and
// at most about a 1080p frame in all.
constexpr double kMaxPixelRatio = 2.0;
constexpr double kMaxPixels = 1920.0 * 1080.0;

struct Loop {
  Engine* engine = nullptr;
  double last = 0.0;
  std::unique_ptr<ScriptRunner> console;
  std::vector<std::string> consoleQueue;  // command texts waiting for the one running
  int canvasW = 0, canvasH = 0;
};
Loop gLoop;

void fitCanvas() {
  double cssW = 0.0, cssH = 0.0;
  if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return;
  if (cssW < 1.0 || cssH < 1.0) return;
  double ratio = std::min(std::max(emscripten_get_device_pixel_ratio(), 1.0), kMaxPixelRatio);
  if (cssW * cssH * ratio * ratio > kMaxPixels) ratio = std::sqrt(kMaxPixels / (cssW * cssH));
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  if (w == gLoop.canvasW && h == gLoop.canvasH) return;
  gLoop.canvasW = w;
  gLoop.canvasH = h;
  emscripten_set_canvas_element_size("#canvas", w, h);
  Window::onResized(w, h);
}

// The page copies the store to IndexedDB (one copy at a time, the latest state wins).
void syncStore() {
  EM_ASM({
    if (Module.dgSyncStore) Module.dgSyncStore();
  });
}

void tick() {
  Engine& e = *gLoop.engine;
  const double now = emscripten_get_now() / 1000.0;
  // A hidden page gets no frames: the first one back must not be one long step.
  const float dt = clampFrameTime(static_cast<float>(now - gLoop.last));
  gLoop.last = now;
  fitCanvas();
  e.frame(dt);
  if (e.quitRequested()) {
    emscripten_cancel_main_loop();
    Log::info("the game has quit");
  }
}

}  // namespace

void runWebLoop(Engine& engine) {
  gLoop.engine = &engine;
  gLoop.last = emscripten_get_now() / 1000.0;
  Prefs::setAfterCommit(syncStore);
  syncStore();
  // Console commands run where a script's would: after the frame's input.
  engine.addFrameHook([] {
    if ((!gLoop.console || gLoop.console->finished()) && !gLoop.consoleQueue.empty()) {
      gLoop.console = std::make_unique<ScriptRunner>(*gLoop.engine);
      if (!gLoop.console->parse(gLoop.consoleQueue.front(), "console")) gLoop.console.reset();
      gLoop.consoleQueue.erase(gLoop.consoleQueue.begin());
    }
    if (gLoop.console && !gLoop.console->finished()) gLoop.console->tick();
  });
  fitCanvas();
  // 0: the browser's animation frames set the pace (the display's rate, none while hidden).
  emscripten_set_main_loop(tick, 0, 1);
  __builtin_unreachable();
}

}  // namespace dg

// Called by the page.
extern "C" {

/// Runs automation commands (the --script language) from the next frame on; prints go to the
/// console. Used by the browser tests to read the game's state.
EMSCRIPTEN_KEEPALIVE void dg_web_run(const char* commands) {
  if (commands && *commands) dg::gLoop.consoleQueue.emplace_back(commands);
}

/// The page was hidden or turned to portrait: the game pauses as on an app switch.
EMSCRIPTEN_KEEPALIVE void dg_web_pause() {
  dg::Input::injectAppHidden();
}

/// The page may be gone at any moment from here (hidden on a phone, reloaded, closed): what the
/// game does when it quits is done now. Called again later it does it again, which is harmless.
EMSCRIPTEN_KEEPALIVE void dg_web_leaving() {
  dg::SceneManager::forEachScene([](dg::Scene& s) { s.notifyQuit(); });
}

/// Where an active UI object (name or path) is, in CSS pixels of the canvas: "x y", or "" when
/// there is no such object. Lets the browser tests touch what a player would.
EMSCRIPTEN_KEEPALIVE const char* dg_web_locate(const char* name) {
  static char out[64];
  out[0] = '\0';
  if (!name) return out;
  dg::GameObject* found = nullptr;
  if (dg::Scene* s = dg::SceneManager::activeScene()) found = s->find(name, true);
  if (!found) found = dg::SceneManager::persistentScene().find(name, true);
  dg::Vec2 centre;
  if (!found || !dg::UiSystem::screenCenterOf(found, centre)) return out;
  double cssW = 0.0, cssH = 0.0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double sx = dg::Screen::width > 0 ? cssW / dg::Screen::width : 1.0;
  const double sy = dg::Screen::height > 0 ? cssH / dg::Screen::height : 1.0;
  std::snprintf(out, sizeof out, "%.1f %.1f", centre.x * sx, centre.y * sy);
  return out;
}

}  // extern "C"
