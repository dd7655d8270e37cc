#pragma once
// The GL entry points the renderer uses: libepoxy on desktop (GL 3.3 core or GLES 3), the GLES 3
// headers in the browser (WebGL 2). Render code includes this header, never a GL header itself.
#include <cstdint>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#ifndef GL_TEXTURE_SWIZZLE_RGBA
#define GL_TEXTURE_SWIZZLE_RGBA 0x8E46  // named for desktop-only branches; never used here
#endif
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
/// WebGL 2 has no texture swizzle: one-channel textures are uploaded as grey RGBA instead.
inline constexpr bool kTextureSwizzle = false;
/// WebGL caps client waits on fences (at 0 ns in Chromium): only a poll is possible.
inline constexpr uint64_t kMaxClientWaitNs = 0;
#else
inline bool versionOk() {
  return epoxy_gl_version() >= 33;
}
inline bool desktop() {
  return epoxy_is_desktop_gl();
}
inline constexpr bool kTextureSwizzle = true;
inline constexpr uint64_t kMaxClientWaitNs = 1000000000ull;
#endif

}  // namespace dg::gl
