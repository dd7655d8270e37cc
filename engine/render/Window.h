#pragma once
// The game window and its OpenGL 3.3 core context (SDL2). Works under SDL_VIDEODRIVER=offscreen
// (EGL, no X server). Main thread only.
#include <string>

namespace dg {

struct WindowSettings {
  std::string title = "DriftGate";
  int width = 1280;  ///< window size in screen coordinates
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  ///< tests and benchmarks open a hidden window
};

class Window {
 public:
  /// Initialises SDL video, opens a resizable HiDPI-aware window and makes a GL 3.3 core context
  /// current. Logs one error and returns false when that cannot be had (the game then runs
  /// without drawing). Sets Screen::width/height (drawable pixels) and Screen::refreshRate.
  static bool open(const WindowSettings& settings = {});
  static bool isOpen();
  /// Destroys the context and window (Renderer::shutdown first).
  static void close();
  /// Presents the back buffer.
  static void swap();
  /// Switches between windowed and desktop full screen (the frame loop calls it on F11).
  static void toggleFullscreen();
  static bool fullscreen();
  /// The frame loop calls this on SDL_WINDOWEVENT_SIZE_CHANGED; w/h are ignored in favour of the
  /// real drawable size, which is what Screen::width/height hold.
  static void onResized(int w, int h);
  /// Resizes the window (screen coordinates, both at least 1) and refreshes
  /// Screen::width/height.
  static void setSize(int w, int h);
  /// Turns vsync on or off; returns whether the driver accepted it.
  static bool setVsync(bool on);
  /// Frames per second the loop should aim for: the display's refresh rate (60 when unknown).
  static int targetFrameRate();
  /// SDL_Window* of the open window (for the frame loop's event handling), nullptr when closed.
  static void* nativeHandle();
};

}  // namespace dg
