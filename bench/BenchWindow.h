#pragma once
// The window the drawn benchmarks run in: hidden, no vsync (frames are timed, not paced), on
// the offscreen driver unless SDL_VIDEODRIVER names another.
#include <cstdlib>

#include "engine/render/Window.h"

/// Opens it at width x height; false when the video driver gives no window.
inline bool openBenchWindow(int width, int height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  dg::WindowSettings ws;
  ws.width = width;
  ws.height = height;
  ws.hidden = true;
  ws.vsync = false;
  return dg::Window::open(ws);
}
