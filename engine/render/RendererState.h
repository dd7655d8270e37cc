#pragma once
// Internal: the renderer's GL state and per-frame lists, shared by Renderer.cpp and
// RenderFrame.cpp.
#include "engine/render/Gl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/StreamBuffer.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"

namespace dg::detail {

using Clock = std::chrono::steady_clock;

struct SceneProgram {
  GLuint id = 0;
  bool failed = false;  ///< compiling it failed once; not tried again
  GLint model, viewProj, camPos, fog, lit, ambient, sunDir, sunColor, lightPos, lightColor,
      lightCount;
  GLint color, mainTex, emissionMap, emission, fogColor, alpha;
  void locate() {
    model = glGetUniformLocation(id, "u_model");
    viewProj = glGetUniformLocation(id, "u_viewProj");
    camPos = glGetUniformLocation(id, "u_camPos");
    fog = glGetUniformLocation(id, "u_fog");
    lit = glGetUniformLocation(id, "u_lit");
    ambient = glGetUniformLocation(id, "u_ambient");
    sunDir = glGetUniformLocation(id, "u_sunDir");
    sunColor = glGetUniformLocation(id, "u_sunColor");
    lightPos = glGetUniformLocation(id, "u_lightPos");
    lightColor = glGetUniformLocation(id, "u_lightColor");
    lightCount = glGetUniformLocation(id, "u_lightCount");
    color = glGetUniformLocation(id, "u_color");
    mainTex = glGetUniformLocation(id, "u_mainTex");
    emissionMap = glGetUniformLocation(id, "u_emissionMap");
    emission = glGetUniformLocation(id, "u_emission");
    fogColor = glGetUniformLocation(id, "u_fogColor");
    alpha = glGetUniformLocation(id, "u_alpha");
    glUseProgram(id);
    glUniform1i(mainTex, 0);
    glUniform1i(emissionMap, 1);
  }
};

struct PointLight {
  Vec3 pos;
  float invRange2;
  float range;
  Vec3 color;  // colour x intensity x pointLightScale
};

struct DrawItem {
  float depth;
  int queue;
  uint32_t matrix;
  Mesh* mesh;
  Material* material;
  SubMesh sub;
  Vec3 centre;
  float radius;
};

struct DynVertex {
  float x, y, z;
  uint32_t rgba;
  float u, v;
};

struct DynDraw {
  float depth;
  Material* material;
  uint32_t first;
  uint32_t count;
  bool particle;
};

/// A UI vertex as the GPU reads it: mode says how the bound texture is used (see kUiFs).
struct UiGpuVertex {
  float x, y, u, v;
  uint32_t rgba;
  uint8_t mode, pad[3];
};
enum UiMode : uint8_t { kUiColour = 0, kUiTexture = 1, kUiCoverage = 2, kUiGrey = 3 };

/// A UI command's screen bounds and its place in the drawing order (see orderUiCommands).
struct UiCmdInfo {
  uint32_t command = 0;  ///< index into the list's commands
  uint32_t count = 0;    ///< its index count, clamped to the list
  uint32_t layer = 0;
  uint32_t key = 0;  ///< first command with the same texture
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// Consecutive UI commands that can share one draw: the same texture, or no texture at all.
struct UiBatch {
  const Texture* texture;
  uint32_t firstIndex;
  uint32_t indexCount;
};

struct State {
  bool ready = false;
  uint32_t contextCounter = 0;
  /// Scene programs by the textures they read, indexed by sceneVariant(); each is compiled the
  /// first time a material needs it (most scenes never read an emission map).
  SceneProgram scene[4];
  bool es = false;                   ///< the context takes GLSL ES
  GLuint sky = 0, ui = 0, blit = 0;  // blit: made the first time the 3D view is scaled
  bool blitFailed = false;
  /// The reduced 3D view reaches the screen by glBlitFramebuffer rather than a drawn triangle:
  /// desktop GL with a single-sampled window (a multisampled target cannot take a scaled blit,
  /// and on a browser's GPU the triangle costs nothing).
  bool blitUpscale = false;
  GLint skyInv, skyTop, skyHorizon, skyGround;
  GLint uiScreen, blitTex;
  GLuint uiPlain = 0;  ///< the UI's plain colour quads; 0: they share the textured program
  GLint uiPlainScreen = -1;
  GLuint emptyVao = 0;
  FrameFences fences;
  StreamRing dynStream, uiStream, effectStream, overlayStream;
  GLuint fbo = 0, fboColor = 0, fboDepth = 0;
  int fboW = 0, fboH = 0;
  int framesWithoutFbo = 0;
  std::shared_ptr<Texture> white, particleSprite;
  // Per-frame lists, reused.
  std::vector<Mat4> matrices;
  std::vector<DrawItem> opaque, transparent;
  std::vector<PointLight> lights;
  std::vector<DynVertex> dynVerts;
  std::vector<uint32_t> dynIdx;
  std::vector<DynDraw> dynDraws;
  std::vector<int> particleOrder;
  UiDrawList overlayList;
  UiDrawList effectList;
  std::vector<UiGpuVertex> uiGpu;
  std::vector<UiBatch> uiBatches;
  std::vector<UiCmdInfo> uiCmds;
  std::vector<uint32_t> uiOrder, uiIndices;
  RenderStats stats;
  bool overlay = false;
  float frameTimes[120] = {};
  int frameCursor = 0;
  Clock::time_point lastFrame{};
  bool haveLastFrame = false;
  int lastW = 0, lastH = 0;
  std::shared_ptr<Material> defaultMaterial;
};

/// Submitted frames the driver may still hold when the CPU starts building the next one: the
/// one being drawn while the CPU builds the next. The software rasteriser keeps a binned scene
/// (every visible triangle and its per-tile commands) per frame in flight, and keeps each
/// scene's memory for reuse, so every extra frame in flight costs the size of a whole frame's
/// bins for good. One keeps the CPU and the rasteriser working side by side; two was measured
/// no faster.
constexpr int kFramesInFlight = 1;

/// Scene program index: main texture, emission map (0 reads no texture: colour per vertex).
constexpr int sceneVariant(bool tex, bool emissionMap) {
  return (tex ? 1 : 0) | (emissionMap ? 2 : 0);
}

/// Compiles scene program v (see sceneVariant) unless it is there or failed before; false when it
/// cannot be had. Defined in Renderer.cpp.
bool buildSceneProgram(int v);
/// The same for the upscale of a reduced 3D view.
bool buildBlitProgram();

inline State& S() {
  static State s;
  return s;
}

inline Vec3 rgb(const Color& c) {
  return {c.r, c.g, c.b};
}

template <class V>
const V* prop(const std::vector<Material::Prop<V>>& list, const char* name) {
  for (auto& p : list)
    if (p.name == name) return &p.value;
  return nullptr;
}

inline std::shared_ptr<Texture> makeParticleSprite() {
  const int n = 32;
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      const float a = math::clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
      uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(a * a * (3 - 2 * a) * 255.0f);
    }
  return std::make_shared<Texture>(n, n, std::move(px), false, true);
}

struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    const Mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
  }
  bool sphereVisible(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

}  // namespace dg::detail
