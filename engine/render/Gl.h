#pragma once
// The GL entry points the renderer uses: libepoxy on desktop (GL 3.3 core or GLES 3), the GLES 3
// headers in the browser (WebGL 2). Render code includes this header, never a GL header itself.
#include <cstdint>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace dg::gl {

#ifdef __EMSCRIPTEN__
/// A WebGL 2 context is what the renderer needs (its shaders are GLSL ES 3.00).
inline bool versionOk() {
  return true;
}
inline bool desktop() {
  return false;
}
#else
inline bool versionOk() {
  return epoxy_gl_version() >= 33;
}
inline bool desktop() {
  return epoxy_is_desktop_gl();
}
#endif

}  // namespace dg::gl
