#pragma once
// The renderer's entry points for the frame loop. Without init() (headless, or no GL) every call
// is a no-op except updateCameraRigs, which always runs. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace dg {

struct UiDrawList;

struct RenderStats {
  uint32_t drawCalls = 0;
  uint32_t triangles = 0;
  uint32_t culled = 0;           ///< renderers skipped by frustum or distance
  uint32_t effectTriangles = 0;  ///< triangles of the full-screen passes (0: they drew nothing)
  float cpuMs = 0.0f;            ///< time spent in render() on the CPU side
  float frameMs = 0.0f;          ///< time between the last two render() calls
};

class Renderer {
 public:
  /// After Window::open: compiles shaders and creates GL objects. False = no GL, draw nothing.
  static bool init();
  static bool available();
  /// Updates every virtual camera and the camera brains (after LateUpdate, every frame, also
  /// headless), so the main camera transform follows the live rig.
  static void updateCameraRigs(float dt);
  /// Draws the 3D scene of the active and persistent scenes, the full-screen passes, the UI and
  /// (when on) the frame-time overlay into the back buffer. Window::swap presents it.
  static void render(const UiDrawList& ui);
  /// Writes the last rendered frame (call after render, before Window::swap) as PNG.
  static bool saveScreenshot(const std::string& pngPath);
  /// Reads the last rendered frame (same timing as saveScreenshot) as RGBA8 rows, top row first.
  static bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  /// F3 frame-time overlay: bars of recent frame times against a 16.7 ms line.
  static void setOverlay(bool on);
  static bool overlay();
  /// Blocks until the GPU has finished the frame (benchmarks, so the time is real).
  static void finish();
  /// Frees GL objects; call before Window::close.
  static void shutdown();
  static RenderStats stats();
  /// Identity of the current GL context (0 = none); GL names made under another are stale.
  static uint32_t contextId();
};

}  // namespace dg
