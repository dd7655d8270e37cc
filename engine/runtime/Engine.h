#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/RenderQuality.h"
#include "engine/runtime/FrameStep.h"

namespace dg {

class ScriptRunner;

struct EngineOptions {
  bool headless = false;  ///< no window, no GL, fixed frames (1/fps s) as fast as possible
  /// Frames a second of the fixed frame time (headless, offscreen and scripted runs).
  int fps = 60;
  int startScene = 0;
  double seconds = -1.0;  ///< stop after this much game time; < 0 runs until quit
  std::string prefsPath;  ///< empty: the platform's per-user folder
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string eventsPath;
  std::string scriptPath;
  bool autopilot = false;
  std::string autopilotStyle;  ///< the tool's own name for how it drives; empty: its default
  /// A scripted run in a window keeps real frame times (scripts otherwise step fixed 1/60 s
  /// frames); headless and offscreen runs are fixed whatever this says.
  bool realtime = false;
  std::string screenshotPath;  ///< written from the last frame
  int width = 1280;
  int height = 720;
  /// 3D render quality for this run; nullopt: the player's stored choice
  /// (EngineKeys::RenderQuality).
  std::optional<RenderQuality> quality;
  /// Auto quality adapts to measured frame times only in real-time runs; benchmarks set this to
  /// let it adapt under fixed frame times too.
  bool adaptAtFixedFrames = false;
  /// > 0: the 3D view is drawn at exactly this scale (0.25..1) whatever the quality (benchmarks).
  float renderScale = 0.0f;
};

/// The frame loop: runFrame (engine/runtime/FrameStep.h) with the window's events, the automation
/// script, debug keys, frame hooks and the render plugged in.
class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();

  /// Sets everything up; false when a required part failed (the reason is logged).
  bool init();
  /// Runs frames until quit or --seconds; returns the process exit code.
  int run();
  /// One frame (runFrame). dt is the unscaled frame time in seconds.
  void frame(float dt);
  void shutdown();

  void requestQuit(int exitCode = 0);
  bool quitRequested() const { return quit_; }
  /// True when frames advance by a fixed 1/fps s (headless, offscreen and scripted runs).
  bool fixedFrameTime() const { return fixedFrames_; }
  bool hasWindow() const { return window_; }
  const EngineOptions& options() const { return options_; }
  /// Saves this frame once it is rendered; false (and an error line) without GL. A write that
  /// fails later logs an error; for the --screenshot file it makes run() return 1.
  bool screenshot(const std::string& path);

  /// Called every frame after input and before the fixed steps (autopilots, tools).
  int addFrameHook(std::function<void()> hook);
  /// Called at the start of every fixed step, before FixedUpdate (FrameCallbacks::fixedStep):
  /// for tools whose decisions must not depend on the frame rate. removeFrameHook removes it.
  int addFixedStepHook(std::function<void()> hook);
  void removeFrameHook(int id);

  /// The engine of this run: set from construction (and again by init) until shutdown.
  static Engine* current();

  /// The quality in use; setRenderQuality also stores it as the player's choice.
  RenderQuality renderQuality() const { return quality_; }
  void setRenderQuality(RenderQuality q);
  const AdaptiveRenderScale& adaptiveScale() const { return adaptive_; }
  const AdaptiveDetail& adaptiveDetail() const { return detail_; }

 private:
  friend void resetProcessState();
  struct FingerMap;
  static inline Engine* current_ = nullptr;
  void pollEvents();
  void handleKeys();
  void takePendingScreenshots();
  void applyRenderScale(std::chrono::steady_clock::time_point frameStart);
  RenderQuality quality_ = RenderQuality::Auto;
  AdaptiveRenderScale adaptive_;
  AdaptiveDetail detail_;
  std::chrono::steady_clock::time_point frameStart_{};  ///< when this frame began
  std::chrono::steady_clock::time_point lastFrameStart_{};
  bool haveFrameStart_ = false;
  double lastBusyMs_ = 0.0;
  double pacingMs_ = 0.0;  // the loop's own sleep since the last frame started
  std::vector<std::string> pendingScreenshots_;
  EngineOptions options_;
  bool fixedFrames_ = true;
  bool window_ = false;
  bool quit_ = false;
  int exitCode_ = 0;
  FrameClock clock_;
  FrameCallbacks frameCallbacks_;
  bool screenshotFailed_ = false;  ///< the --screenshot file could not be written
  std::unique_ptr<ScriptRunner> script_;
  std::vector<std::pair<int, std::function<void()>>> hooks_;
  std::vector<std::pair<int, std::function<void()>>> fixedHooks_;
  int nextHook_ = 1;
  bool initialised_ = false;
  int sceneListener_ = 0;
  std::unique_ptr<FingerMap> fingers_;
};

}  // namespace dg
