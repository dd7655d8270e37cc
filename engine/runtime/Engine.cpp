/*
 * Takes the game process from startup to exit: opening prefs, SDL, the window, sound and the first
 * scene, driving frames, and taking it all down again. The constructor fills the callbacks that
 * runFrame calls at set points of a frame, for input, tools, fixed steps and drawing. run() calls
 * init() if that has not happened, works out each frame's time and passes it to frame(), which
 * picks the render scale before runFrame does the rest. Quit requests and screenshots are only
 * noted when asked for: the screenshot queue is emptied while drawing, and the quit flag is read
 * between frames.
 */
#include "engine/runtime/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/ads/Ads.h"
#include "engine/audio/Audio.h"
#include "engine/core/Events.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/EngineKeys.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/Window.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/DebugViews.h"
#include "engine/runtime/FrameStep.h"
#include "engine/runtime/ProcessState.h"
#include "engine/runtime/ScriptRunner.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/runtime/WebLoop.h"
#endif
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"

namespace dg {
namespace {
// One list serves every drawn frame: init() reserves its room and the render callback clears it
// before filling it.
UiDrawList gUiList;
}  // namespace

// Touch fingers get small pointer ids (1, 2, ...) so that scripts and the UI see stable ids.
struct Engine::FingerMap {
  // An entry means something only while used[i] is true; release() leaves the old id in place.
  SDL_FingerID ids[16] = {};
  bool used[16] = {};
  // Searches the held slots first, so a finger keeps its number for the whole touch, and takes the
  // lowest free slot only if create is set. The result is slot + 1, which leaves 0 to the mouse:
  // slot 0 is pointer 1. Gives -1 for an unknown finger, or when all 16 slots are held.
  int get(SDL_FingerID f, bool create) {
    for (int i = 0; i < 16; ++i)
      if (used[i] && ids[i] == f) return i + 1;
    if (!create) return -1;
    for (int i = 0; i < 16; ++i)
      if (!used[i]) {
        used[i] = true;
        ids[i] = f;
        return i + 1;
      }
    return -1;
  }
  // Frees the number for the next touch: with pointers 1 and 2 down, lifting 1 makes the next
  // finger 1 again.
  void release(int pointer) {
    if (pointer >= 1 && pointer <= 16) used[pointer - 1] = false;
  }
};

Engine* Engine::current() {
  return current_;
}

// The callbacks capture this, so they are valid only as long as this object lives. Nothing is
// opened until init().
Engine::Engine(EngineOptions options)
    : options_(std::move(options)), fingers_(std::make_unique<FingerMap>()) {
  current_ = this;
  frameCallbacks_.input = [this] {
    pollEvents();
    if (script_) script_->tick();
  };
  frameCallbacks_.tools = [this] {
    handleKeys();
    for (size_t i = 0; i < hooks_.size(); ++i) hooks_[i].second();
  };
  frameCallbacks_.fixedStep = [this] {
    for (size_t i = 0; i < fixedHooks_.size(); ++i) fixedHooks_[i].second();
  };
  frameCallbacks_.render = [this](float interpolation) {
    if (!window_) return;
    // All drawing and the screenshots happen between this call and endRenderInterpolation; a
    // return added in between would skip the closing call.
    Physics::beginRenderInterpolation(interpolation);
    gUiList.clear();
    UiSystem::buildDrawList(gUiList);
    if (Renderer::overlay()) appendOverlayText(gUiList, clock_);
    Renderer::render(gUiList);
    // Must come before the swap, after which GL leaves the content of the back buffer undefined.
    takePendingScreenshots();
    Physics::endRenderInterpolation();
    // Work done before presenting; waiting for the display is not the game's cost.
    lastBusyMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart_)
            .count();
    Window::swap();
  };
}

// shutdown() returns at once if it has already run. The check on current_ keeps a newer engine's
// pointer from being cleared by an older one's end.
Engine::~Engine() {
  shutdown();
  if (current_ == this) current_ = nullptr;
}

bool Engine::init() {
  // Before the first log line, which carries the game clock: whatever an earlier run in this
  // process left behind is gone.
  resetProcessState();
  // Set again after the reset, which as a friend of Engine has access to current_.
  current_ = this;
  if (options_.seedGiven)
    Random::seed(options_.seed);
  else
    Random::seed(
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  // A given events file that cannot be opened ends startup; exitCode_ is still 0 then, so run()
  // returns 1.
  if (!options_.eventsPath.empty() && !Events::open(options_.eventsPath.c_str())) return false;

  // Prefs are opened before the stored render quality is read further down. The result is ignored,
  // so a failure here does not stop the run.
  const std::string prefsPath =
      options_.prefsPath.empty() ? Prefs::defaultPath() : options_.prefsPath;
  (void)Prefs::open(prefsPath);

  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
  // A script in a visible window gets fixed frames unless realtime is set; headless and offscreen
  // runs are fixed even with realtime.
  fixedFrames_ =
      options_.headless || offscreen || (!options_.scriptPath.empty() && !options_.realtime);
  SceneManager::setDeterministicLoads(fixedFrames_);

  // A failure is only a warning: pollEvents() then finds the event subsystem missing and returns.
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
    Log::warning("SDL events: %s", SDL_GetError());
  if (!options_.headless) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Without these two hints SDL would turn touches into mouse events and the reverse, and one
    // tap would arrive as two pointers.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#ifdef __EMSCRIPTEN__
    // The browser tells SDL of a touch screen only at its first touch; the page knows at once.
    Input::setTouchScreen(
        EM_ASM_INT({
          return (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) ? 1 : 0;
        }) != 0);
#else
    Input::setTouchScreen(SDL_GetNumTouchDevices() > 0);
#endif
    WindowSettings ws;
    ws.width = options_.width;
    ws.height = options_.height;
    // Renderer::init() runs only once the window is open, and window_ is true only if both
    // succeeded. Otherwise the game goes on without drawing.
    window_ = Window::open(ws) && Renderer::init();
    if (!window_) Log::error("no window or GL 3.3: the game runs without drawing");
    if (window_) installPhysicsDebugDraw();
    // Room for the busiest screen's UI (a race's HUD with its hints, labels and the result card
    // is about a thousand quads), so no frame grows the list.
    if (window_) gUiList.reserve(2048, 256);
  } else {
    Screen::width = options_.width;
    Screen::height = options_.height;
  }
  Audio::init(!options_.headless);

  if (options_.quality) {
    // The option holds for this run and is not stored; setRenderQuality() is what writes the
    // player's choice.
    quality_ = *options_.quality;
  } else {
    const int stored = Prefs::get(EngineKeys::RenderQuality);
    if (auto q = renderQualityFromInt(stored)) {
      quality_ = *q;
    } else {
      Log::warning("stored render quality %d is not one of 0..3; using auto", stored);
      quality_ = RenderQuality::Auto;
    }
  }
  // 60 frames a second is the goal; a faster display does not make the game draw worse.
  adaptive_ = AdaptiveRenderScale(
      1000.0f / static_cast<float>(std::clamp(Window::targetFrameRate(), 30, 60)));
  // Built after adaptive_, whose budget it takes. The clamp above hands adaptive_ about 16.7 ms
  // for a 144 Hz display and 33.3 ms for one reporting 24 Hz.
  detail_ = AdaptiveDetail(adaptive_.budgetMs());
  RenderSettings::renderScale = pinnedRenderScale(quality_);
  // The first frame has no earlier start to measure from, so the time spent loading is not taken
  // for a slow frame.
  haveFrameStart_ = false;

  if (!options_.scriptPath.empty()) {
    script_ = std::make_unique<ScriptRunner>(*this);
    if (!script_->load(options_.scriptPath)) {
      // run() passes this code on, which tells a bad script apart from other startup failures,
      // which return 1.
      exitCode_ = 2;
      return false;
    }
  }
  // Presses and drags of the old scene's widgets end with it.
  sceneListener_ = SceneManager::addSceneLoadedListener([](int) { UiSystem::reset(); });
  SceneManager::loadSceneNow(options_.startScene);
  // Set only after every step that can fail. While it is false, shutdown() does nothing and run()
  // calls init() itself.
  initialised_ = true;
  return true;
}

// Both kinds of hook draw ids from one counter, so an id names a single hook and removeFrameHook
// can search both lists.
int Engine::addFrameHook(std::function<void()> hook) {
  hooks_.emplace_back(nextHook_, std::move(hook));
  return nextHook_++;
}

int Engine::addFixedStepHook(std::function<void()> hook) {
  fixedHooks_.emplace_back(nextHook_, std::move(hook));
  return nextHook_++;
}

// An unknown id changes nothing. The return right after the erase matters, since the erase
// invalidates the iterator.
void Engine::removeFrameHook(int id) {
  for (auto* list : {&hooks_, &fixedHooks_})
    for (auto it = list->begin(); it != list->end(); ++it)
      if (it->first == id) {
        list->erase(it);
        return;
      }
}

// Only the first request queues the screenshot. A later request with code 0 keeps an earlier
// failure: requestQuit(3) followed by a closed window still exits with 3.
void Engine::requestQuit(int exitCode) {
  // The frame that asked still renders: give it the --screenshot.
  if (!quit_ && window_ && !options_.screenshotPath.empty()) screenshot(options_.screenshotPath);
  quit_ = true;
  if (exitCode != 0) exitCode_ = exitCode;
}

// True means queued, not written: the file is saved when the frame is drawn. Only a failure of the
// --screenshot path affects the exit code; one from F12 is just logged.
bool Engine::screenshot(const std::string& path) {
  if (!window_ || !Renderer::available()) {
    Log::error("no GL in this run: screenshot %s not written", path.c_str());
    if (path == options_.screenshotPath) screenshotFailed_ = true;
    return false;
  }
  pendingScreenshots_.push_back(path);
  return true;
}

void Engine::takePendingScreenshots() {
  for (const std::string& path : pendingScreenshots_) {
    if (Renderer::saveScreenshot(path)) {
      Log::info("screenshot written to %s", path.c_str());
    } else if (path == options_.screenshotPath) {
      screenshotFailed_ = true;  // saveScreenshot logged why
    }
  }
  // Failed paths are dropped too, so a write is tried once and not again on each frame.
  pendingScreenshots_.clear();
}

void Engine::pollEvents() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e;
  Vec2 windowSize(0.0f);
  if (auto* win = static_cast<SDL_Window*>(Window::nativeHandle())) {
    int w = 0, h = 0;
    SDL_GetWindowSize(win, &w, &h);
    windowSize = Vec2(static_cast<float>(w), static_cast<float>(h));
  }
  const Vec2 screenSize(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
  // SDL gives the mouse in window units, which on a high-DPI display can be coarser than pixels,
  // so both sizes go into the conversion.
  const auto mouseAt = [&](int x, int y) {
    return Input::windowToScreen(Vec2(static_cast<float>(x), static_cast<float>(y)), windowSize,
                                 screenSize);
  };
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        requestQuit();
        break;
      case SDL_KEYDOWN:
        // A held key sends repeated key-down events; only the first is a press.
        if (!e.key.repeat) Input::injectKey(SDL_GetKeyName(e.key.keysym.sym), true);
        break;
      case SDL_KEYUP:
        Input::injectKey(SDL_GetKeyName(e.key.keysym.sym), false);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // The mouse is pointer 0, and only its left button counts. Mouse events made from touches
        // are dropped here as well as by the hint in init().
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          Input::injectPointer(0, PointerPhase::Down, mouseAt(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          Input::injectPointer(0, PointerPhase::Up, mouseAt(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          Input::injectPointer(0, PointerPhase::Move, mouseAt(e.motion.x, e.motion.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Only a touch down may claim a slot. A move or lift of a finger without one, such as a
        // seventeenth finger, gives -1 and is dropped.
        const int id = fingers_->get(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        // SDL reports fingers as fractions of the window: x 0.5 on a 1280 wide screen becomes 640.
        const Vec2 p(e.tfinger.x * static_cast<float>(Screen::width),
                     e.tfinger.y * static_cast<float>(Screen::height));
        const PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                   : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                            : PointerPhase::Move;
        Input::injectPointer(id, phase, p);
        // Freed after the Up has been sent, so the next finger cannot take the number before this
        // touch has ended.
        if (e.type == SDL_FINGERUP) fingers_->release(id);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // SDL sends a controller's axis events only once the controller has been opened.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
          Log::info("game controller connected: %s", SDL_GameControllerName(pad));
        break;
      case SDL_CONTROLLERAXISMOTION: {
        // The raw value runs from -32768 to 32767, so the lowest one gives slightly less than -1;
        // the clamp below trims it. Axes without a mapping stay at Count and are ignored.
        const float v = e.caxis.value / 32767.0f;
        GamepadAxis axis = GamepadAxis::Count;
        switch (e.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX:
            axis = GamepadAxis::LeftX;
            break;
          case SDL_CONTROLLER_AXIS_LEFTY:
            axis = GamepadAxis::LeftY;
            break;
          case SDL_CONTROLLER_AXIS_RIGHTX:
            axis = GamepadAxis::RightX;
            break;
          case SDL_CONTROLLER_AXIS_RIGHTY:
            axis = GamepadAxis::RightY;
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            axis = GamepadAxis::TriggerLeft;
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            axis = GamepadAxis::TriggerRight;
            break;
          default:
            break;
        }
        if (axis != GamepadAxis::Count) Input::setGamepad(axis, math::clamp(v, -1.0f, 1.0f));
        break;
      }
      case SDL_WINDOWEVENT:
        // SDL sends this for size changes made by the program as well as by the user, so the
        // fullscreen key is covered too.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          Window::onResized(e.window.data1, e.window.data2);
        else if (e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                 e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          Input::injectAppHidden();
        break;
      default:
        break;
    }
  }
}

// Runs in the tools callback, after events and script, so it sees keys pressed in this same frame.
void Engine::handleKeys() {
  if (!window_) return;
  if (Input::getKeyDown("F11")) Window::toggleFullscreen();
  if (Input::getKeyDown("F3")) Renderer::setOverlay(!Renderer::overlay());
  if (Input::getKeyDown("F4")) DebugDraw::setEnabled(!DebugDraw::enabled());
  if (Input::getKeyDown("F12")) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(Prefs::path()).parent_path();
    char name[64];
    std::snprintf(name, sizeof name, "screenshot-%llu.png",
                  static_cast<unsigned long long>(Time::frameCount));
    // Tools run before the render callback, so the picture shows the frame in which the key was
    // pressed.
    screenshot((dir / name).string());
  }
}

// Both adaptive controllers start afresh, so measurements taken at the old quality do not steer
// the new one.
void Engine::setRenderQuality(RenderQuality q) {
  quality_ = q;
  Prefs::set(EngineKeys::RenderQuality, static_cast<int>(q));
  adaptive_.reset();
  detail_.reset();
  RenderSettings::renderScale = pinnedRenderScale(q);
  RenderSettings::screenVignette = true;
}

// Feeds the last frame's timing to the adaptive controllers, then sets this frame's scale. A scale
// from the options comes first and turns adapting off: 0.5 is used as it is, 1.5 becomes 1. After
// that comes Auto, then the scale pinned to the quality.
void Engine::applyRenderScale(std::chrono::steady_clock::time_point frameStart) {
  const bool adapting = window_ && quality_ == RenderQuality::Auto &&
                        options_.renderScale <= 0.0f &&
                        (!fixedFrames_ || options_.adaptAtFixedFrames);
  if (adapting && haveFrameStart_) {
    // The loop's own sleep is taken off, or pacing would look like a slow game: 16.7 ms between
    // starts with 6 ms slept counts as 10.7 ms.
    const double periodMs =
        std::chrono::duration<double, std::milli>(frameStart - lastFrameStart_).count() - pacingMs_;
    adaptive_.update(static_cast<float>(periodMs), static_cast<float>(lastBusyMs_));
    // Comes after adaptive_.update, because it reads the level that update has just settled on.
    detail_.update(static_cast<float>(periodMs),
                   adaptive_.level() == 0 || adaptive_.lowerScalesDoNotPay());
  }
  // Kept up even when not adapting, so that a switch to Auto measures against the previous frame
  // and not one long past.
  lastFrameStart_ = frameStart;
  haveFrameStart_ = true;
  pacingMs_ = 0.0;
  RenderSettings::renderScale = options_.renderScale > 0.0f ? std::min(options_.renderScale, 1.0f)
                                : adapting                  ? adaptive_.scale()
                                                            : pinnedRenderScale(quality_);
  RenderSettings::screenVignette = !adapting || !detail_.reduced();
}

void Engine::frame(float dt) {
  frameStart_ = std::chrono::steady_clock::now();
  applyRenderScale(frameStart_);
  runFrame(clock_, dt, frameCallbacks_);
}

int Engine::run() {
  if (!initialised_ && !init()) return exitCode_ ? exitCode_ : 1;
#ifdef __EMSCRIPTEN__
  if (window_ && !fixedFrames_) runWebLoop(*this);  // the browser owns the loop from here
#endif
  using Clock = std::chrono::steady_clock;
  auto previous = Clock::now();
  while (!quit_) {
    const auto frameStart = Clock::now();
    // The clamp also prevents a division by zero: fps 0 gives frames of one second.
    float dt = 1.0f / static_cast<float>(std::clamp(options_.fps, 1, 1000));
    if (!fixedFrames_) {
      dt = clampFrameTime(std::chrono::duration<float>(frameStart - previous).count());
      previous = frameStart;
    }
    // --seconds counts game time, and running time too: a run left paused, in the settings
    // panel or on an open ad, where game time stands still, still ends.
    const bool lastFrame =
        options_.seconds >= 0.0 &&
        (Time::time + std::min(dt, Time::maximumDeltaTime) * Time::timeScale + 1e-9 >=
             options_.seconds ||
         Time::unscaledTime + dt + 1e-9 >= options_.seconds);
    // The last frame is foreseen before it runs, since a screenshot must be queued before drawing.
    // With --seconds 1 at 60 fps, that is the 60th frame.
    if (lastFrame && !options_.screenshotPath.empty()) screenshot(options_.screenshotPath);
    frame(dt);
    if (lastFrame || (options_.seconds >= 0.0 && (Time::time + 1e-9 >= options_.seconds ||
                                                  Time::unscaledTime + 1e-9 >= options_.seconds)))
      break;
    if (!fixedFrames_ && window_) {
      // Vsync normally holds the loop to the display; where the driver ignores it, pace the
      // frames to the refresh rate ourselves instead of drawing frames nobody sees.
      const double budget = 1.0 / std::max(30, Window::targetFrameRate());
      const double spent = std::chrono::duration<double>(Clock::now() - frameStart).count();
      // Less than a millisecond left is not worth a sleep. At 60 Hz with 10 ms spent, the loop
      // sleeps about 6.2 ms; the half millisecond held back allows for a sleep that overruns.
      if (spent < budget - 0.001) {
        // The sleep is timed, not assumed, because it can last longer than asked and
        // applyRenderScale subtracts the real figure.
        const auto sleepStart = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent - 0.0005));
        pacingMs_ += std::chrono::duration<double, std::milli>(Clock::now() - sleepStart).count();
      }
    }
  }
  // With no window this call always fails, which logs the reason and makes the run return 1.
  if (!options_.screenshotPath.empty() && !window_) screenshot(options_.screenshotPath);
  // Scenes hear of the quit while they are still loaded; shutdown() takes them down later.
  SceneManager::forEachScene([](Scene& s) { s.notifyQuit(); });
  // A --screenshot that was not written is a failed run.
  return exitCode_ == 0 && screenshotFailed_ ? 1 : exitCode_;
}

void Engine::shutdown() {
  if (!initialised_) return;
  // Cleared first, so a second call, such as the destructor's, stops at the check above.
  initialised_ = false;
  script_.reset();
  SceneManager::removeSceneLoadedListener(sceneListener_);
  SceneManager::shutdown();  // while sound, GL and the ad network are still there
  Audio::shutdown();
  if (window_) {
    // The renderer goes before the window, because its GL objects need the context that belongs to
    // it.
    Renderer::shutdown();
    Window::close();
  }
  Ads::reset();
  resetProcessState();
  SDL_Quit();
}

}  // namespace dg
