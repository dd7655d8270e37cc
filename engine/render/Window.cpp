/*
 * Owns the single SDL window and its GL context, and keeps Screen in step with the real drawable
 * size and refresh rate. A non-null gWindow is what marks the window as open: without it,
 * swapping, resizing, vsync and full-screen calls return early. A failed open() undoes its partial
 * setup and leaves both handles null, so it can be called again. Size changes made here end in
 * refreshScreen().
 */
#include "engine/render/Window.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include "engine/render/Gl.h"

#include "engine/core/Assert.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"

namespace dg {

namespace {
SDL_Window* gWindow = nullptr;
SDL_GLContext gContext = nullptr;
// Last mode SDL accepted; toggleFullscreen() flips it only after the switch succeeded.
bool gFullscreen = false;

void refreshScreen() {
  if (!gWindow) return;
  int w = 0, h = 0;
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas; SDL's idea of the window lags behind it.
  emscripten_get_canvas_element_size("#canvas", &w, &h);
#else
  SDL_GL_GetDrawableSize(gWindow, &w, &h);
#endif
  // A size of 0 keeps the previous values, so code dividing by Screen::width or height does not
  // get a 0 from here.
  if (w > 0 && h > 0) {
    Screen::width = w;
    Screen::height = h;
  }
  SDL_DisplayMode mode;
  // A negative index means SDL could not tell the display, so the first one is asked. A mode with
  // rate 0 (unspecified) leaves Screen::refreshRate alone.
  const int display = SDL_GetWindowDisplayIndex(gWindow);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    Screen::refreshRate = mode.refresh_rate;
}
}  // namespace

bool Window::open(const WindowSettings& s) {
  if (gWindow) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::error("no video: %s; running without drawing", SDL_GetError());
    return false;
  }
#ifdef __EMSCRIPTEN__
  // SDL applies GL attributes when it creates the window and context, so all of them are set
  // before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);  // WebGL 2
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas (device pixel ratio, render-scale cap); SDL must not resize it.
  Uint32 flags = SDL_WINDOW_OPENGL;
#else
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  gWindow = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             s.width, s.height, flags);
  if (!gWindow) {
    Log::error("cannot open a window: %s; running without drawing", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  gContext = SDL_GL_CreateContext(gWindow);
  // The version is only queried once a context exists, as GL calls need a current one.
  if (!gContext || !gl::versionOk()) {
    Log::error("OpenGL 3.3 core is not available (%s); running without drawing",
               gContext ? reinterpret_cast<const char*>(glGetString(GL_VERSION)) : SDL_GetError());
    // Teardown runs in reverse order of setup: context, window, then the video subsystem.
    if (gContext) SDL_GL_DeleteContext(gContext);
    gContext = nullptr;
    SDL_DestroyWindow(gWindow);
    gWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GL_MakeCurrent(gWindow, gContext);
  gFullscreen = s.fullscreen;
  // The swap interval belongs to the current context, so this follows SDL_GL_MakeCurrent. A
  // refusal is not an error; the window opens anyway.
  setVsync(s.vsync);
  refreshScreen();
  Log::info("window %dx%d pixels, %s, %d Hz", Screen::width, Screen::height,
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)), Screen::refreshRate);
  return true;
}

bool Window::isOpen() {
  return gWindow != nullptr;
}

void Window::close() {
  if (gContext) SDL_GL_DeleteContext(gContext);
  if (gWindow) SDL_DestroyWindow(gWindow);
  // SDL counts subsystem references, so the one taken by open() is given back only if a window was
  // open; a second close() does nothing.
  if (gWindow) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Last SDL user gone: let SDL free its globals too (and unload the GL driver).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  gContext = nullptr;
  gWindow = nullptr;
}

void Window::swap() {
  if (gWindow) SDL_GL_SwapWindow(gWindow);
}

void Window::toggleFullscreen() {
  if (!gWindow) return;
  const bool want = !gFullscreen;
  if (SDL_SetWindowFullscreen(gWindow, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::warning("cannot switch full screen (%s); the window stays as it is", SDL_GetError());
    return;
  }
  gFullscreen = want;
  refreshScreen();
}

bool Window::fullscreen() {
  return gFullscreen;
}

void Window::onResized(int, int) {
  refreshScreen();
}

void Window::setSize(int w, int h) {
  if (!gWindow) return;
  DG_ASSERT(w >= 1 && h >= 1, "Window::setSize: width and height must be at least 1");
  // Takes screen coordinates while Screen holds pixels: on a display scaled by 2, 1280 x 720 can
  // become 2560 x 1440.
  SDL_SetWindowSize(gWindow, w, h);
  refreshScreen();
}

bool Window::setVsync(bool on) {
  if (!gWindow) return false;
  // SDL returns 0 on success. With vsync on, interval 1 is tried only if -1 was refused, and the
  // result is false only if both were.
  if (!on) return SDL_GL_SetSwapInterval(0) == 0;
  // Adaptive vsync first (a late frame tears instead of halving the rate), then plain.
  return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

int Window::targetFrameRate() {
  return Screen::refreshRate > 0 ? Screen::refreshRate : 60;
}

void* Window::nativeHandle() {
  return gWindow;
}

}  // namespace dg
