/*
 * Brings up and tears down the OpenGL objects shared by the scene, sky and UI drawing, and moves
 * the main camera after its rigs. Everything lives in the one State that S() returns, and its
 * ready flag tells whether those objects exist. init must succeed before drawing; if it fails, the
 * flag stays false and the game goes on without a picture. The textured scene variants and the
 * upscale program are compiled on first request, and a failed compile is remembered. shutdown
 * releases it all and clears those memories, so init can run again.
 */
#include "engine/render/Renderer.h"

#include <stb_image_write.h>
#include "engine/render/Gl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/FullScreenPass.h"
#include "engine/render/GlResources.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RendererState.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/VirtualCamera.h"
#include "engine/render/Window.h"

namespace dg {

using namespace detail;

// Changes with each successful init and is 0 after shutdown, so a GL name stored with another id
// belongs to a context that is gone.
uint32_t Renderer::contextId() {
  return detail::currentContext();
}
bool Renderer::available() {
  return S().ready;
}

bool Renderer::init() {
  State& s = S();
  // A repeated call keeps the existing objects instead of creating a second set over their names.
  if (s.ready) return true;
  // Without a window there is no context, and GL calls must not be made at all.
  if (!Window::isOpen()) {
    Log::error("Renderer: no window with a GL context; the game runs without drawing");
    return false;
  }
  if (!gl::versionOk()) {
    Log::error("Renderer: no OpenGL 3.3 context; the game runs without drawing");
    return false;
  }
  // Set before the first build, since buildSceneProgram reads it from the state rather than taking
  // it as an argument.
  s.es = !gl::desktop();
  s.effectList.reserve(256, 4);  // the speed lines' wedges, without the heap in a race
  // The colour-per-vertex program draws nearly everything and proves the sources compile here;
  // the textured ones and the upscale follow when first needed.
  const bool sceneOk = detail::buildSceneProgram(0);
  s.sky = detail::buildProgram("sky", detail::kSkyVs, detail::kSkyFs, "", s.es);
  s.ui = detail::buildProgram("ui", detail::kUiVs, detail::kUiFs, "", s.es);
  if (!sceneOk || !s.sky || !s.ui) {
    Log::error("Renderer: shaders failed; the game runs without drawing");
    // Resetting the whole entry also clears its failed mark; otherwise a later init would give up
    // without compiling.
    for (SceneProgram& p : s.scene) {
      if (p.id) glDeleteProgram(p.id);
      p = {};
    }
    for (GLuint p : {s.sky, s.ui})
      if (p) glDeleteProgram(p);
    s.sky = s.ui = 0;
    return false;
  }
  // shutdown does not rewind the counter: if this init gets id n, the id drops to 0 at shutdown
  // and the next init gets n + 1, never a repeat.
  detail::setCurrentContext(++s.contextCounter);
  GLint samples = 0;
  // The sample query answers for the bound framebuffer, so the window's own is bound first. A blit
  // that changes size is not allowed into a multisampled target, hence the test for 0.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  s.blitUpscale = !s.es && samples == 0;
  s.skyInv = glGetUniformLocation(s.sky, "u_invViewProj");
  s.skyTop = glGetUniformLocation(s.sky, "u_top");
  s.skyHorizon = glGetUniformLocation(s.sky, "u_horizon");
  s.skyGround = glGetUniformLocation(s.sky, "u_ground");
  s.uiScreen = glGetUniformLocation(s.ui, "u_screen");
  // Only a saving: without it plain quads are drawn by the textured program.
  s.uiPlain = detail::buildProgram("ui plain", detail::kUiVs, detail::kUiPlainFs, "", s.es);
  if (s.uiPlain) s.uiPlainScreen = glGetUniformLocation(s.uiPlain, "u_screen");
  // glUniform1i writes to the program in use, so the UI program has to be current before its
  // sampler is pointed at texture unit 0.
  glUseProgram(s.ui);
  glUniform1i(glGetUniformLocation(s.ui, "u_tex"), 0);
  // A core profile refuses to draw without a bound vertex array, even when the shader reads no
  // attributes.
  glGenVertexArrays(1, &s.emptyVao);

  s.fences.reset();
  s.dynStream.create([] {
    const GLsizei ds = sizeof(DynVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ds,
                          reinterpret_cast<void*>(offsetof(DynVertex, x)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, ds,
                          reinterpret_cast<void*>(offsetof(DynVertex, rgba)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, ds,
                          reinterpret_cast<void*>(offsetof(DynVertex, u)));
    // Attribute 1 has no array in this layout, so every vertex gets this constant. The value is
    // context state, not part of the vertex array.
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
  });
  auto uiAttribs = [] {
    const GLsizei us = sizeof(UiGpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us,
                          reinterpret_cast<void*>(offsetof(UiGpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us,
                          reinterpret_cast<void*>(offsetof(UiGpuVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised: a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, us,
                          reinterpret_cast<void*>(offsetof(UiGpuVertex, rgba)));
    glEnableVertexAttribArray(3);
    // Not normalised, unlike the colour: a mode byte of 2 arrives as 2.0, not 2/255.
    glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, us,
                          reinterpret_cast<void*>(offsetof(UiGpuVertex, mode)));
  };
  s.uiStream.create(uiAttribs);
  s.effectStream.create(uiAttribs);
  s.overlayStream.create(uiAttribs);

  s.white = Texture::solid(255, 255, 255, 255);
  s.particleSprite = makeParticleSprite();
  s.matrices.reserve(1024);
  s.opaque.reserve(1024);
  s.transparent.reserve(256);
  s.lights.reserve(128);
  // Room for six indices to every four vertices, as quads need: 8192 / 4 = 2048 quads, times 6 is
  // 12288. These are starting capacities, not limits.
  s.dynVerts.reserve(8192);
  s.dynIdx.reserve(12288);
  s.dynDraws.reserve(64);
  s.particleOrder.reserve(64);
  s.uiGpu.reserve(8192);
  s.uiBatches.reserve(256);
  s.uiCmds.reserve(512);
  s.uiOrder.reserve(512);
  s.uiIndices.reserve(12288);
  s.effectList.vertices.reserve(6144);
  s.effectList.indices.reserve(9216);
  s.ready = true;
  Log::info("Renderer: %s, %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

// Makes GL calls, so the context must still be current when this runs. A second call, or one after
// a failed init, does nothing.
void Renderer::shutdown() {
  State& s = S();
  if (!s.ready) return;
  s.white.reset();
  s.particleSprite.reset();
  s.fences.reset();
  for (StreamRing* r : {&s.dynStream, &s.uiStream, &s.effectStream, &s.overlayStream}) r->destroy();
  for (SceneProgram& p : s.scene) {
    if (p.id) glDeleteProgram(p.id);
    p = {};
  }
  for (GLuint p : {s.sky, s.ui, s.uiPlain, s.blit})
    if (p) glDeleteProgram(p);
  s.sky = s.ui = s.uiPlain = s.blit = 0;
  // Lets the upscale program be tried again after the next init.
  s.blitFailed = false;
  glDeleteVertexArrays(1, &s.emptyVao);
  if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
  if (s.fboColor) glDeleteTextures(1, &s.fboColor);
  if (s.fboDepth) glDeleteRenderbuffers(1, &s.fboDepth);
  s.fbo = s.fboColor = s.fboDepth = 0;
  s.fboW = s.fboH = 0;
  detail::setCurrentContext(0);  // names still held by meshes and textures are now stale
  s.ready = false;
}

namespace detail {

// v is a pair of bits from 0 to 3: bit 0 adds TEX and bit 1 adds EMISSION_MAP, so 2 is the
// emission map alone and 3 is both.
bool buildSceneProgram(int v) {
  State& s = S();
  SceneProgram& p = s.scene[v];
  // Either outcome is final until the entry is reset, so a broken shader is not recompiled on
  // every request.
  if (p.id || p.failed) return p.id != 0;
  const char* defines[] = {"", "#define TEX\n", "#define EMISSION_MAP\n",
                           "#define TEX\n#define EMISSION_MAP\n"};
  p.id = buildProgram("scene", kSceneVs, kSceneFs, defines[v], s.es);
  if (!p.id) {
    p.failed = true;
    return false;
  }
  p.locate();
  return true;
}

bool buildBlitProgram() {
  State& s = S();
  if (s.blit || s.blitFailed) return s.blit != 0;
  s.blit = buildProgram("blit", kPassVs, kBlitFs, "", s.es);
  s.blitFailed = s.blit == 0;
  if (s.blit) s.blitTex = glGetUniformLocation(s.blit, "u_tex");
  return s.blit != 0;
}

}  // namespace detail

// Blocks until the GPU has completed all issued commands; without a context it must not touch GL,
// hence the check.
void Renderer::finish() {
  if (S().ready) glFinish();
}

RenderStats Renderer::stats() {
  return S().stats;
}
void Renderer::setOverlay(bool on) {
  S().overlay = on;
}
bool Renderer::overlay() {
  return S().overlay;
}

void Renderer::updateCameraRigs(float dt) {
  // Copy: a rig's update may not enable or disable rigs, but be safe against it anyway.
  const auto& rigs = VirtualCamera::all();
  for (size_t i = 0; i < rigs.size(); ++i) rigs[i]->updateRig(dt);
  // Looked up after the rigs have moved, so the camera takes this frame's poses. The rigs advance
  // even when there is no main camera.
  Camera* cam = Camera::main();
  if (!cam) return;
  // A disabled brain counts as none, and the camera then cuts. With no live rig either, the camera
  // stays where it is.
  if (CameraBrain* brain = cam->gameObject().getComponent<CameraBrain>();
      brain && brain->isActiveAndEnabled()) {
    brain->step(dt);
  } else if (VirtualCamera* live = VirtualCamera::live()) {
    // No brain: the main camera cuts to the live rig.
    cam->transform().setPositionAndRotation(live->pose().position, live->pose().rotation);
    cam->fieldOfView = live->pose().fieldOfView;
  }
}

}  // namespace dg
