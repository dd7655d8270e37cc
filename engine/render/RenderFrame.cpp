// One frame of drawing: 3D scene (opaque front to back, sky, transparent back to front, ribbons
// and particles), the full-screen passes, the UI and the overlay.
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/FullScreenPass.h"
#include "engine/render/GlResources.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RendererState.h"
#include "engine/render/ScreenEffectMesh.h"

namespace dg {

using namespace detail;

namespace {

// Only these kinds receive the sun and lamps. Other kinds skip the lamp search in drawItem
// altogether.
bool isLitKind(ShaderKind k) {
  return k == ShaderKind::Lit || k == ShaderKind::TransparentLit;
}

/// The cheapest program that draws this material (forceTex: the particle sprite). A textured
/// program that cannot be compiled falls back to colour per vertex.
const SceneProgram& programFor(const Material& m, bool forceTex) {
  const auto* mt = prop(m.textures(), "_MainTex");
  const auto* et = prop(m.textures(), "_EmissionMap");
  const Color* ec = prop(m.colors(), "_Emission");
  const float* ef = prop(m.floats(), "_Emission");
  // Without an "_Emission" float the strength is 1, so a colour alone is enough to glow. Colour
  // and float share the name but live in separate property tables.
  const float k = ef ? *ef : 1.0f;
  const bool emission = ec && k != 0.0f && (ec->r != 0.0f || ec->g != 0.0f || ec->b != 0.0f);
  // An emission map only matters under a non-zero emission colour.
  const int v = sceneVariant(forceTex || (mt && *mt), emission && et && *et);
  return buildSceneProgram(v) ? S().scene[v] : S().scene[0];
}

// Remembers what was last sent to GL during one scene, so that repeated draws can skip redundant
// calls. Code that changes the program, the culling or a uniform without going through the helpers
// below must reset the matching field, or later draws will trust a stale value.
struct FrameCtx {
  Mat4 viewProj;
  Vec3 camPos;
  Vec3 camRight, camUp;
  Vec3 sunDir{0, 1, 0};
  Vec3 sunColor{0.0f};
  const SceneProgram* program = nullptr;
  const Material* material = nullptr;
  int lastLights[8] = {};
  int lastLightCount = -1;  // -1: nothing uploaded to this program yet
  int lit = -1;             // u_lit of the current program (-1: not set yet)
  int cull = -1;            // cached GL_CULL_FACE state
};

void useProgram(FrameCtx& f, const SceneProgram& p) {
  // Comparing addresses works because programFor returns references into the state's own program
  // table.
  if (f.program == &p) return;
  f.program = &p;
  // Material, lamps and the lit flag are uniforms of one program. What was sent to the previous
  // program says nothing about this one, so these caches start over.
  f.material = nullptr;
  f.lastLightCount = -1;
  f.lit = -1;
  glUseProgram(p.id);
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &f.viewProj[0][0]);
  glUniform3fv(p.camPos, 1, &f.camPos[0]);
  // The shader receives the inverse of the fog span: start 50 and end 150 send 0.01. Fog switched
  // off, or a span of 0.001 or less, sends 0, which also avoids dividing by zero.
  const float span = RenderSettings::fogEnd - RenderSettings::fogStart;
  glUniform2f(p.fog, RenderSettings::fogStart,
              RenderSettings::fog && span > 1e-3f ? 1.0f / span : 0.0f);
  const Vec3 fogc = rgb(RenderSettings::fogColor);
  glUniform3fv(p.fogColor, 1, &fogc[0]);
  const Vec3 amb = rgb(RenderSettings::ambient);
  glUniform3fv(p.ambient, 1, &amb[0]);
  glUniform3fv(p.sunDir, 1, &f.sunDir[0]);
  glUniform3fv(p.sunColor, 1, &f.sunColor[0]);
}

/// Lit materials take the sun and lamps; the others draw their colour as it is.
void setLit(FrameCtx& f, bool lit) {
  // The initial -1 equals neither 0 nor 1, so the first call after a program change does upload.
  if (f.lit == static_cast<int>(lit)) return;
  f.lit = lit ? 1 : 0;
  glUniform1i(f.program->lit, f.lit);
}

// Needs useProgram first, since it writes to the uniforms of f.program. Properties the material
// lacks are sent as defaults, because a uniform would otherwise keep the previous material's
// value.
void bindMaterial(FrameCtx& f, const Material& m, Texture* defaultMain) {
  // The cache compares only the material, not defaultMain. A caller that passes a different
  // default for the same material must clear f.material beforehand.
  if (f.material == &m) return;
  f.material = &m;
  State& s = S();
  const SceneProgram& p = *f.program;
  const Color* c = prop(m.colors(), "_Color");
  const Color col = c ? *c : Color{};
  glUniform4f(p.color, col.r, col.g, col.b, col.a);
  const float* a = prop(m.floats(), "_Alpha");
  glUniform1f(p.alpha, a ? math::clamp01(*a) : 1.0f);
  const Color* ec = prop(m.colors(), "_Emission");
  const float* ef = prop(m.floats(), "_Emission");
  // No emission colour means black whatever the strength. Colour (1, 0.5, 0) with strength 2 gives
  // (2, 1, 0); the product is not clamped here.
  const Vec3 em = (ec ? rgb(*ec) : Vec3(0.0f)) * (ef ? *ef : 1.0f);
  glUniform3fv(p.emission, 1, &em[0]);
  const auto* mt = prop(m.textures(), "_MainTex");
  const auto* et = prop(m.textures(), "_EmissionMap");
  glActiveTexture(GL_TEXTURE1);
  // White is bound when there is no map, so the previous material's map does not stay on the unit.
  // Unit 1 goes first so that unit 0 is left active.
  glBindTexture(GL_TEXTURE_2D, textureName(et && *et ? et->get() : s.white.get()));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textureName(mt && *mt ? mt->get() : defaultMain));
}

void setBlend(ShaderKind k) {
  if (k == ShaderKind::Additive) {
    // Additive light is added on top of what is there, weighted by alpha. The other kinds replace
    // the background in proportion to alpha, which makes their drawing order matter.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
}

/// Picks the nearest lamps that reach the sphere and uploads them (skipped when unchanged).
void uploadLights(FrameCtx& f, const Vec3& centre, float radius) {
  State& s = S();
  const SceneProgram& p = *f.program;
  // The local arrays, the cached list and the upload buffers hold 8 entries, so the setting is
  // clamped to that. At 0 the search keeps nothing and a count of 0 is sent.
  const int maxN = std::clamp(RenderSettings::maxPointLightsPerDraw, 0, 8);
  int idx[8];
  float dist[8];
  int n = 0;
  for (int i = 0; i < static_cast<int>(s.lights.size()); ++i) {
    const PointLight& l = s.lights[static_cast<size_t>(i)];
    const float d = glm::length(l.pos - centre);
    // A lamp counts when its range touches the bounding sphere: range 10 and radius 2 reach a
    // centre up to 12 away.
    if (d > l.range + radius) continue;
    int at = n;
    while (at > 0 && dist[at - 1] > d) --at;
    // The list is full and its lamps are at least as near, so this one is dropped.
    if (at >= maxN) continue;
    // Insertion into a list kept sorted by distance; when it is full the farthest entry falls off.
    // With a limit of 2 and lamps at 3 and 7, a lamp at 5 lands in slot 1 and replaces the 7,
    // while one at 2 first shifts the 3 into slot 1.
    const int last = std::min(n, maxN - 1);
    for (int k = last; k > at; --k) {
      idx[k] = idx[k - 1];
      dist[k] = dist[k - 1];
    }
    idx[at] = i;
    dist[at] = d;
    if (n < maxN) ++n;
  }
  // Neighbouring draws often share their lamps (or have none): skip the upload then.
  if (n == f.lastLightCount && std::equal(idx, idx + n, f.lastLights)) return;
  // Remember the choice before uploading. The indices refer to s.lights, which collect() fills
  // once per scene, so they stay comparable between draws.
  f.lastLightCount = n;
  std::copy(idx, idx + n, f.lastLights);
  Vec4 pos[8], col[8];
  for (int k = 0; k < n; ++k) {
    const PointLight& l = s.lights[static_cast<size_t>(idx[k])];
    // The w component carries the inverse squared range, which spares a second uniform array.
    pos[k] = Vec4(l.pos, l.invRange2);
    col[k] = Vec4(l.color, 1.0f);
  }
  if (n > 0) {
    glUniform4fv(p.lightPos, n, &pos[0][0]);
    glUniform4fv(p.lightColor, n, &col[0][0]);
  }
  // Sent for 0 lamps as well; otherwise the program would go on using the lamps of an earlier
  // draw.
  glUniform1i(p.lightCount, n);
}

// Draws one submesh. The program has to be chosen before the other steps, because they write
// uniforms of the current program. Blending and depth state are left to the caller.
void drawItem(FrameCtx& f, const DrawItem& d) {
  State& s = S();
  const GLuint vao = meshVao(*d.mesh);
  // No vertex array means there is nothing to draw, and the item is not counted in the statistics.
  if (!vao) return;
  const SceneProgram& p = programFor(*d.material, false);
  useProgram(f, p);
  glUniformMatrix4fv(p.model, 1, GL_FALSE, &s.matrices[d.matrix][0][0]);
  const bool lit = isLitKind(d.material->kind());
  setLit(f, lit);
  if (lit) uploadLights(f, d.centre, d.radius);
  bindMaterial(f, *d.material, s.white.get());
  // Double-sided materials show their back faces, so culling goes off for them. GL is only told
  // when the setting differs from the last draw.
  const int cull = d.material->doubleSided ? 0 : 1;
  if (cull != f.cull) {
    if (cull)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    f.cull = cull;
  }
  glBindVertexArray(vao);
  // With an index buffer the offset is in bytes. Without one the indices were simply 0, 1, 2 and
  // so on, so firstIndex is also the first vertex and the same range can be drawn as arrays.
  if (d.mesh->gpu.ibo)
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(d.sub.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<uintptr_t>(d.sub.firstIndex) * sizeof(uint32_t)));
  else
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(d.sub.firstIndex),
                 static_cast<GLsizei>(d.sub.indexCount));
  ++s.stats.drawCalls;
  s.stats.triangles += d.sub.indexCount / 3;
}

// Turns the enabled lights and mesh renderers into flat lists for this frame: lamps, matrices, and
// sorted opaque and transparent draws. f.viewProj and f.camPos must be set before the call, since
// culling and sorting use them. Clearing the vectors keeps their memory for the next frame.
void collect(FrameCtx& f) {
  State& s = S();
  s.matrices.clear();
  s.opaque.clear();
  s.transparent.clear();
  s.lights.clear();
  for (Light* l : Light::all()) {
    // Dropping lamps with no range here also protects the division by the squared range just
    // below.
    if (l->type != LightType::Point || l->intensity <= 0.0f || l->range <= 0.0f) continue;
    s.lights.push_back({l->transform().position(), 1.0f / (l->range * l->range), l->range,
                        rgb(l->color) * (l->intensity * RenderSettings::pointLightScale)});
  }
  // Without a sun the defaults in FrameCtx stay: direction straight up and colour black. The
  // stored direction points from the scene toward the sun, opposite to where the light faces.
  if (Light* sun = Light::sun()) {
    f.sunDir = -sun->transform().forward();
    f.sunColor = rgb(sun->color) * std::max(0.0f, sun->intensity);
  }
  const Frustum frustum(f.viewProj);
  for (MeshRenderer* r : MeshRenderer::all()) {
    Mesh* mesh = r->mesh.get();
    // The count functions still answer after the renderer has freed a mesh's arrays; testing the
    // arrays themselves would make such a mesh vanish.
    if (!mesh || mesh->indexCount() == 0 || mesh->vertexCount() == 0) continue;
    const Mat4 m = r->transform().localToWorld();
    const Vec3 lc = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
    const Vec3 ext = (mesh->boundsMax() - mesh->boundsMin()) * 0.5f;
    // The first three columns of the matrix hold the scaled axes. The largest scale is used for
    // the bounding sphere: scale (1, 3, 2) turns a local radius of 2 into 6.
    const float sc =
        std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    const Vec3 centre = Vec3(m * Vec4(lc, 1.0f));
    const float radius = glm::length(ext) * sc;
    const float dist = glm::length(centre - f.camPos);
    // Subtracting the radius measures to the near side of the sphere, so a large object stays
    // visible while part of it is still within the draw distance.
    if (dist - radius > RenderSettings::drawDistance || !frustum.sphereVisible(centre, radius)) {
      ++s.stats.culled;
      continue;
    }
    // Submeshes of one renderer share a matrix. They keep its index and not a pointer, because
    // s.matrices may move in memory as it grows.
    const uint32_t mi = static_cast<uint32_t>(s.matrices.size());
    s.matrices.push_back(m);
    const auto& mats = r->sharedMaterials();
    const int subs = mesh->subMeshCount();
    const size_t nIdx = mesh->indexCount();
    for (int i = 0; i < subs; ++i) {
      // A renderer with no materials at all gets the default one. If it has some but fewer than
      // its submeshes, or a slot is null, those submeshes are not drawn.
      Material* mat = mats.empty()                        ? s.defaultMaterial.get()
                      : i < static_cast<int>(mats.size()) ? mats[static_cast<size_t>(i)].get()
                                                          : nullptr;
      if (!mat) continue;
      SubMesh sub = mesh->subMesh(i);
      if (sub.firstIndex >= nIdx) continue;
      // Cuts the range to the indices that exist and then down to whole triangles: first 90 and
      // count 12 in a mesh of 100 indices leaves 10, which becomes 9.
      sub.indexCount =
          std::min<uint32_t>(sub.indexCount, static_cast<uint32_t>(nIdx - sub.firstIndex)) / 3 * 3;
      // Full-screen materials belong to drawPasses and are skipped on scene meshes.
      if (sub.indexCount == 0 || mat->kind() == ShaderKind::FullScreen) continue;
      DrawItem d{dist, mat->renderQueue, mi, mesh, mat, sub, centre, radius};
      (mat->transparent() ? s.transparent : s.opaque).push_back(d);
    }
  }
  // Nearest first lets the depth test reject hidden pixels before they are shaded. The order does
  // not affect correctness here, since opaque draws write depth.
  std::sort(s.opaque.begin(), s.opaque.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });
  std::sort(s.transparent.begin(), s.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    // Blending needs the far surfaces first, but a lower render queue goes before distance. The
    // distance is that of the sphere's centre, so large overlapping surfaces are ordered only
    // approximately.
    return a.queue != b.queue ? a.queue < b.queue : a.depth > b.depth;
  });
}

// Builds ribbons and particles in world space into one shared vertex and index list, with a
// DynDraw for the index range of each. Both need the camera's position or axes to face it, so the
// geometry is rebuilt for each scene. drawDynamic then uploads the lists once.
void buildDynamic(FrameCtx& f) {
  State& s = S();
  s.dynVerts.clear();
  s.dynIdx.clear();
  s.dynDraws.clear();
  auto quad = [&](uint32_t base) {
    s.dynIdx.insert(s.dynIdx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  for (LineRenderer* l : LineRenderer::all()) {
    const auto& pts = l->positions();
    const size_t n = pts.size();
    // With at least two points, the division by n - 1 below is valid.
    if (n < 2 || !l->material) continue;
    const uint32_t firstIdx = static_cast<uint32_t>(s.dynIdx.size());
    const uint32_t base = static_cast<uint32_t>(s.dynVerts.size());
    Vec3 lastSide(1, 0, 0);
    for (size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n - 1);
      // The direction at a point runs from the point before to the point after, which smooths
      // corners. At the two ends the missing neighbour is replaced by the end point itself.
      Vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
      Vec3 p = pts[i];
      Vec3 side;
      if (l->alignment == LineAlignment::FlatUp) {
        // Flat ribbons lie level like a marking on the ground and are raised by `lift`. The others
        // turn their width at right angles to both the line of sight and the line, so they face
        // the camera.
        side = glm::cross(math::kUp, tangent);
        p.y += l->lift;
      } else {
        side = glm::cross(f.camPos - p, tangent);
      }
      // Repeated points, or a line seen end on, give no usable side. Reusing the previous one
      // keeps the ribbon from collapsing or twisting there.
      side = glm::dot(side, side) > 1e-12f ? glm::normalize(side) : lastSide;
      lastSide = side;
      // Half the width goes to each side of the line.
      const float w = math::lerpUnclamped(l->startWidth, l->endWidth, t) * 0.5f;
      const Color c = lerp(l->startColor, l->endColor, t);
      const uint32_t rgba = packRgba(c.r, c.g, c.b, c.a);
      const Vec3 a = p - side * w, b = p + side * w;
      s.dynVerts.push_back({a.x, a.y, a.z, rgba, 0.0f, t});
      s.dynVerts.push_back({b.x, b.y, b.z, rgba, 1.0f, t});
    }
    for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(n); ++i) {
      // Point i owns vertices a and a + 1, one on each side. For three points from base 0 the
      // triangles are (0, 2, 3), (0, 3, 1), (2, 4, 5) and (2, 5, 3).
      const uint32_t a = base + 2 * i;
      s.dynIdx.insert(s.dynIdx.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
    // The whole ribbon sorts by the distance of its middle point.
    s.dynDraws.push_back({glm::length(pts[n / 2] - f.camPos), l->material.get(), firstIdx,
                          static_cast<uint32_t>(s.dynIdx.size()) - firstIdx, false});
  }
  for (ParticleSystem* ps : ParticleSystem::all()) {
    const int n = ps->particleCount();
    if (n == 0 || !ps->material) continue;
    // World-space particles already store final positions. Local ones are carried along by the
    // object's current matrix.
    const Mat4 m = ps->worldSpace ? Mat4(1.0f) : ps->transform().localToWorld();
    const uint32_t firstIdx = static_cast<uint32_t>(s.dynIdx.size());
    for (int i = 0; i < n; ++i) {
      const Particle& pt = ps->particle(i);
      const float life = math::clamp01(pt.age / pt.lifetime);
      const Vec3 p = Vec3(m * Vec4(pt.position, 1.0f));
      // The size runs from the start size to endSizeFactor times it. Size 0.3 with factor 1.5 at
      // half life gives 0.3 * 1.25 * 0.5 = 0.1875 from centre to edge.
      const float half = pt.size * math::lerpUnclamped(1.0f, ps->endSizeFactor, life) * 0.5f;
      // Fades in quickly and out slowly. The second factor climbs from 0.2 at birth to 1 at 8% of
      // the life, so particles do not pop in, while 1 - life brings them to zero at the end. At 4%
      // the result is 0.96 * 0.6 = 0.576.
      const float a = pt.color.a * (1.0f - life) * std::min(1.0f, life * 10.0f + 0.2f);
      const uint32_t rgba = packRgba(pt.color.r, pt.color.g, pt.color.b, a);
      // The quad is spanned by the camera's own axes, so it stays parallel to the screen.
      const Vec3 r = f.camRight * half, u = f.camUp * half;
      const uint32_t base = static_cast<uint32_t>(s.dynVerts.size());
      const Vec3 c0 = p - r - u, c1 = p + r - u, c2 = p + r + u, c3 = p - r + u;
      s.dynVerts.push_back({c0.x, c0.y, c0.z, rgba, 0, 0});
      s.dynVerts.push_back({c1.x, c1.y, c1.z, rgba, 1, 0});
      s.dynVerts.push_back({c2.x, c2.y, c2.z, rgba, 1, 1});
      s.dynVerts.push_back({c3.x, c3.y, c3.z, rgba, 0, 1});
      quad(base);
    }
    // A system sorts as one unit by its object's position; its particles are not sorted among
    // themselves.
    s.dynDraws.push_back({glm::length(ps->transform().position() - f.camPos), ps->material.get(),
                          firstIdx, static_cast<uint32_t>(s.dynIdx.size()) - firstIdx, true});
  }
  // Farthest first, with ribbons and particles mixed, because both are blended.
  std::sort(s.dynDraws.begin(), s.dynDraws.end(),
            [](const DynDraw& a, const DynDraw& b) { return a.depth > b.depth; });
}

void drawDynamic(FrameCtx& f) {
  State& s = S();
  if (s.dynDraws.empty()) return;
  // One upload serves the whole list. The loop binds no vertex array, so the draws rely on the one
  // left bound by this call.
  s.dynStream.upload(s.fences, s.dynVerts.data(), s.dynVerts.size() * sizeof(DynVertex),
                     s.dynIdx.data(), s.dynIdx.size() * sizeof(uint32_t));
  // Ribbons can be seen from either side, so back faces must not be dropped. The cached state is
  // updated to match.
  glDisable(GL_CULL_FACE);
  f.cull = 0;
  // The vertices are already in world space.
  const Mat4 identity(1.0f);
  for (const DynDraw& d : s.dynDraws) {
    const SceneProgram& p = programFor(*d.material, d.particle);
    useProgram(f, p);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &identity[0][0]);
    const bool lit = isLitKind(d.material->kind());
    setLit(f, lit);
    // Dynamic geometry gets no lamps, only the sun. The count must be cleared explicitly, because
    // the program may still hold the lamps of a mesh drawn before.
    if (lit && f.lastLightCount != 0) {
      glUniform1i(p.lightCount, 0);
      f.lastLightCount = 0;
    }
    // The same material may serve a ribbon and a particle system, whose default textures differ.
    // Forgetting it makes bindMaterial choose the texture again.
    f.material = nullptr;
    bindMaterial(f, *d.material, d.particle ? s.particleSprite.get() : s.white.get());
    setBlend(d.material->kind());
    // Tyre marks lie a hair above the road: pull them toward the camera in depth as well.
    if (!d.particle) {
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -4.0f);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(d.first) * sizeof(uint32_t)));
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++s.stats.drawCalls;
    s.stats.triangles += d.count / 3;
  }
}

// Draws the world from one camera into the bound framebuffer. The order matters: opaque meshes
// fill the depth buffer, the sky fills what is left, and the blended parts come last, tested
// against that depth without writing it.
void drawScene(Camera& cam, float aspect) {
  State& s = S();
  FrameCtx f;
  const Mat4 view = cam.viewMatrix();
  f.viewProj = cam.projectionMatrix(aspect) * view;
  f.camPos = cam.transform().position();
  f.camRight = cam.transform().right();
  f.camUp = cam.transform().up();
  // Comes after the camera fields are filled, because culling, sorting and distances read them.
  collect(f);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  // Must match the glEnable above, as drawItem only changes culling when this value differs.
  f.cull = 1;
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // our meshes wind clockwise seen from the front (left-handed views)
  for (const DrawItem& d : s.opaque) drawItem(f, d);

  // Sky after the opaque scene: only the pixels nothing covers pay for it.
  glDepthFunc(GL_LEQUAL);
  // Depth writes stay off through the sky, the transparent meshes and the dynamic geometry, so a
  // blended surface does not hide another one drawn later.
  glDepthMask(GL_FALSE);
  glUseProgram(s.sky);
  // The sky program was bound without useProgram. If the cache were kept, the next item using the
  // old program would skip glUseProgram and draw with the sky shader.
  f.program = nullptr;
  // The inverse matrix leads from screen positions back to world space, which gives the sky shader
  // a view direction without any geometry.
  const Mat4 inv = glm::inverse(f.viewProj);
  glUniformMatrix4fv(s.skyInv, 1, GL_FALSE, &inv[0][0]);
  const Vec3 top = rgb(RenderSettings::skyTop), hor = rgb(RenderSettings::skyHorizon),
             gr = rgb(RenderSettings::skyGround);
  glUniform3fv(s.skyTop, 1, &top[0]);
  glUniform3fv(s.skyHorizon, 1, &hor[0]);
  glUniform3fv(s.skyGround, 1, &gr[0]);
  glBindVertexArray(s.emptyVao);
  // A single triangle of three vertices covers the view, so there is no diagonal seam as with two.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++s.stats.drawCalls;
  glDepthFunc(GL_LESS);

  glEnable(GL_BLEND);
  for (const DrawItem& d : s.transparent) {
    // Blending is set for each item, since additive and ordinary materials can alternate in the
    // sorted list.
    setBlend(d.material->kind());
    drawItem(f, d);
  }
  buildDynamic(f);
  drawDynamic(f);
  // Depth writes must be back on before the next depth clear, because glClear obeys the mask.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  if (DebugDraw::enabled()) detail::drawDebugLines(f.viewProj);
}

void releaseFbo() {
  State& s = S();
  if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
  if (s.fboColor) glDeleteTextures(1, &s.fboColor);
  if (s.fboDepth) glDeleteRenderbuffers(1, &s.fboDepth);
  // Zeroed names tell ensureFbo to create the objects again and stop a second release from
  // deleting them twice.
  s.fbo = s.fboColor = s.fboDepth = 0;
  s.fboW = s.fboH = 0;
}

void ensureFbo(int w, int h) {
  State& s = S();
  if (s.fbo && s.fboW == w && s.fboH == h) return;
  // A change of size keeps the GL objects and only gives them new storage below.
  if (!s.fbo) {
    glGenFramebuffers(1, &s.fbo);
    glGenTextures(1, &s.fboColor);
    glGenRenderbuffers(1, &s.fboDepth);
  }
  glBindTexture(GL_TEXTURE_2D, s.fboColor);
  // The null pointer reserves storage without filling it; render() clears the target before
  // drawing.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // GL's default minifying filter expects mipmaps. This texture has a single level and would be
  // incomplete with it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping keeps linear filtering at the border from mixing in the opposite edge when the image
  // is enlarged.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, s.fboDepth);
  // Depth is only tested, not sampled afterwards, so a renderbuffer is enough.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.fboColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.fboDepth);
  s.fboW = w;
  s.fboH = h;
}

/// Puts the UI commands in an order that needs fewer texture changes without changing a pixel:
/// a command may move ahead of earlier ones it does not overlap (blending over disjoint pixels
/// commutes), never ahead of one it overlaps. Each command's layer is one above the highest
/// overlapping earlier command of another texture (the same layer over one of its own texture,
/// which it then follows inside one draw); commands are drawn by layer, then by texture, then in
/// their own order. Every texture change costs the software rasteriser a whole copy of the
/// shading state in each binned frame, and the HUD alternates panels and text on every widget.
/// Fills s.uiOrder with the commands' indices in drawing order.
void orderUiCommands(const UiDrawList& ui, size_t nIdx, size_t nVert) {
  State& s = S();
  s.uiOrder.clear();
  s.uiCmds.clear();
  for (uint32_t i = 0; i < ui.commands.size(); ++i) {
    const UiDrawCmd& c = ui.commands[i];
    if (c.firstIndex >= nIdx || c.indexCount == 0) continue;
    UiCmdInfo info;
    info.command = i;
    // Cuts a range that runs past the end of the index list: 12 indices from 95 in a list of 100
    // become 5.
    info.count = std::min<uint32_t>(c.indexCount, static_cast<uint32_t>(nIdx - c.firstIndex));
    // The box starts inside out, so the first vertex sets all four sides. A command without a
    // valid vertex keeps it that way and overlaps nothing.
    info.x0 = info.y0 = 1e30f;
    info.x1 = info.y1 = -1e30f;
    for (uint32_t k = c.firstIndex; k < c.firstIndex + info.count; ++k) {
      if (ui.indices[k] >= nVert) continue;
      const UiVertex& v = ui.vertices[ui.indices[k]];
      info.x0 = std::min(info.x0, v.x);
      info.x1 = std::max(info.x1, v.x);
      info.y0 = std::min(info.y0, v.y);
      info.y1 = std::max(info.y1, v.y);
    }
    s.uiCmds.push_back(info);
  }
  const size_t n = s.uiCmds.size();
  // Pairwise overlap tests grow with the square of the count: a list far beyond any screen's
  // keeps its own order.
  constexpr size_t kMaxReordered = 1024;
  const bool reorder = n <= kMaxReordered;
  for (size_t i = 0; i < n && reorder; ++i) {
    UiCmdInfo& c = s.uiCmds[i];
    const Texture* tex = ui.commands[c.command].texture;
    // The key becomes the position of the first command with the same texture, so sorting by it
    // brings equal textures together in order of first use.
    c.key = static_cast<uint32_t>(i);
    for (size_t j = 0; j < i; ++j) {
      const UiCmdInfo& p = s.uiCmds[j];
      const bool same = ui.commands[p.command].texture == tex;
      // Must come before the overlap test, which skips the rest of the loop: commands far apart
      // should still share a key.
      if (same) c.key = std::min(c.key, p.key);
      // A pixel of slack: quads that only touch count as overlapping.
      if (p.x0 > c.x1 + 1.0f || c.x0 > p.x1 + 1.0f || p.y0 > c.y1 + 1.0f || c.y0 > p.y1 + 1.0f)
        continue;
      // Take textured panel A, text on A, panel B elsewhere, text on B. The layers are 0, 1, 0, 1,
      // so the order becomes A, B, text, text: two draws instead of four.
      c.layer = std::max(c.layer, p.layer + (same ? 0u : 1u));
    }
  }
  // The entries index s.uiCmds, not ui.commands, because empty commands were left out. Without
  // reordering this is already the final order.
  for (size_t i = 0; i < n; ++i) s.uiOrder.push_back(static_cast<uint32_t>(i));
  if (reorder)
    std::sort(s.uiOrder.begin(), s.uiOrder.end(), [&](uint32_t a, uint32_t b) {
      const UiCmdInfo &x = s.uiCmds[a], &y = s.uiCmds[b];
      if (x.layer != y.layer) return x.layer < y.layer;
      if (x.key != y.key) return x.key < y.key;
      // std::sort is not stable, so the original position has to break ties explicitly.
      return a < b;
    });
}

/// Draws a UI-style list (screen pixels, origin top left) over a target of w x h pixels,
/// merging commands into as few draws as their textures allow.
void drawUiList(const UiDrawList& ui, int w, int h, StreamRing& stream) {
  State& s = S();
  if (ui.commands.empty() || ui.vertices.empty()) return;
  const size_t nIdx = ui.indices.size(), nVert = ui.vertices.size();
  s.uiGpu.resize(nVert);
  for (size_t i = 0; i < nVert; ++i) {
    const UiVertex& v = ui.vertices[i];
    s.uiGpu[i] = {v.x, v.y, v.u, v.v, v.rgba, kUiColour, {0, 0, 0}};
  }
  orderUiCommands(ui, nIdx, nVert);
  // The mode travels with the vertices, so only a change of texture ends a draw. Plain colour
  // quads have a program of their own that reads no texture (without it they join whichever
  // texture is bound).
  const bool plainApart = s.uiPlain != 0;
  s.uiBatches.clear();
  s.uiIndices.clear();
  for (const uint32_t o : s.uiOrder) {
    const UiCmdInfo& info = s.uiCmds[o];
    const UiDrawCmd& c = ui.commands[info.command];
    const Texture* tex = c.texture;
    const uint8_t mode = !tex                                 ? kUiColour
                         : c.alphaFromRed                     ? kUiCoverage
                         : tex->format() == TextureFormat::R8 ? kUiGrey
                                                              : kUiTexture;
    const uint32_t first = static_cast<uint32_t>(s.uiIndices.size());
    for (uint32_t k = c.firstIndex; k < c.firstIndex + info.count; ++k) {
      const uint32_t vi = ui.indices[k];
      if (vi < nVert) s.uiGpu[vi].mode = mode;
      s.uiIndices.push_back(vi);
    }
    UiBatch* last = s.uiBatches.empty() ? nullptr : &s.uiBatches.back();
    if (last && (last->texture == tex || (!plainApart && (!tex || !last->texture)))) {
      last->indexCount += info.count;
      if (!last->texture) last->texture = tex;
    } else {
      s.uiBatches.push_back({tex, first, info.count});
    }
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (plainApart) {
    glUseProgram(s.uiPlain);
    glUniform2f(s.uiPlainScreen, static_cast<float>(w), static_cast<float>(h));
  }
  glUseProgram(s.ui);
  glUniform2f(s.uiScreen, static_cast<float>(w), static_cast<float>(h));
  stream.upload(s.fences, s.uiGpu.data(), nVert * sizeof(UiGpuVertex), s.uiIndices.data(),
                s.uiIndices.size() * sizeof(uint32_t));
  glActiveTexture(GL_TEXTURE0);
  GLuint program = s.ui;
  for (const UiBatch& b : s.uiBatches) {
    const GLuint want = plainApart && !b.texture ? s.uiPlain : s.ui;
    if (want != program) {
      glUseProgram(want);
      program = want;
    }
    if (want == s.uiPlain) {
      glDrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
      ++s.stats.drawCalls;
      continue;
    }
    glBindTexture(GL_TEXTURE_2D,
                  textureName(b.texture ? const_cast<Texture*>(b.texture) : s.white.get()));
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
    ++s.stats.drawCalls;
  }
}

/// The full-screen passes, drawn into the 3D target (w x h) as geometry covering only the
/// pixels they change.
void drawPasses(int w, int h) {
  State& s = S();
  s.effectList.clear();
  for (FullScreenPass* pass : FullScreenPass::all()) {
    const Material* m = pass->material.get();
    if (!m) continue;
    DG_ASSERT(m->kind() == ShaderKind::FullScreen,
              "FullScreenPass: its material must be made with ShaderKind::FullScreen");
    ScreenEffectParams p;
    p.speed = m->getFloat("_Speed");
    p.circle = m->getFloat("_Circle");
    p.time = Time::time;
    p.vignette = RenderSettings::screenVignette;
    p.width = w;
    p.height = h;
    if (const Color* c = prop(m->colors(), "_Color")) p.color = *c;
    if (const float* a = prop(m->floats(), "_Alpha")) p.alpha = *a;
    buildScreenEffect(p, s.effectList);
  }
  if (s.effectList.commands.empty()) return;
  s.stats.effectTriangles = static_cast<uint32_t>(s.effectList.indices.size() / 3);
  drawUiList(s.effectList, w, h, s.effectStream);
}

void buildOverlay() {
  State& s = S();
  UiDrawList& l = s.overlayList;
  l.clear();
  auto rect = [&](float x, float y, float w, float h, uint32_t c) {
    const UiVertex q[4] = {
        {x, y, 0, 0, c}, {x + w, y, 1, 0, c}, {x + w, y + h, 1, 1, c}, {x, y + h, 0, 1, c}};
    l.addQuad(nullptr, false, q);
  };
  const float x0 = 12, y0 = 12, gh = 80, bw = 2;
  constexpr int kN = static_cast<int>(sizeof(s.frameTimes) / sizeof(s.frameTimes[0]));
  rect(x0 - 4, y0 - 4, kN * bw + 8, gh + 8, packRgba(0, 0, 0, 0.55f));
  for (int i = 0; i < kN; ++i) {
    // The cursor stands on the entry that will be overwritten next, which is the oldest. The graph
    // therefore runs from oldest on the left to newest on the right.
    const float ms = s.frameTimes[(s.frameCursor + i) % kN];
    // The full height of 80 pixels stands for 33.3 ms, so a 16.7 ms frame reaches about 40. Slower
    // frames are cut off at the top and told apart by colour.
    const float h = std::min(gh, ms / 33.3f * gh);
    const uint32_t c = ms <= 16.7f   ? packRgba(0.3f, 1, 0.4f, 0.9f)
                       : ms <= 33.4f ? packRgba(1, 0.8f, 0.2f, 0.9f)
                                     : packRgba(1, 0.25f, 0.2f, 0.9f);
    // y grows downward, so subtracting h makes the bars rise from the bottom edge.
    rect(x0 + static_cast<float>(i) * bw, y0 + gh - h, bw, h, c);
  }
  rect(x0, y0 + gh * 0.5f, kN * bw, 1, packRgba(1, 1, 1, 0.8f));  // the 16.7 ms line
}

}  // namespace

void Renderer::render(const UiDrawList& ui) {
  State& s = S();
  if (!s.ready) return;
  const auto t0 = Clock::now();
  if (s.haveLastFrame)
    s.stats.frameMs = std::chrono::duration<float, std::milli>(t0 - s.lastFrame).count();
  s.lastFrame = t0;
  s.haveLastFrame = true;
  const auto tDraw = Clock::now();
  constexpr int kN = static_cast<int>(sizeof(s.frameTimes) / sizeof(s.frameTimes[0]));
  s.frameTimes[s.frameCursor] = s.stats.frameMs;
  s.frameCursor = (s.frameCursor + 1) % kN;
  const float lastFrameMs = s.stats.frameMs;
  s.stats = {};
  s.stats.frameMs = lastFrameMs;
  if (!s.defaultMaterial) s.defaultMaterial = std::make_shared<Material>(ShaderKind::Lit);

  const int w = std::max(1, Screen::width), h = std::max(1, Screen::height);
  const float scale = math::clamp(RenderSettings::renderScale, 0.25f, 1.0f);
  // Without its upscale program a reduced view could not reach the screen: draw at full size.
  const bool scaled = scale < 0.999f && buildBlitProgram();
  const int w3 = scaled ? std::max(1, static_cast<int>(static_cast<float>(w) * scale)) : w;
  const int h3 = scaled ? std::max(1, static_cast<int>(static_cast<float>(h) * scale)) : h;
  if (scaled) {
    s.framesWithoutFbo = 0;
    ensureFbo(w3, h3);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Back at full scale for a while (a few seconds): give the reduced target's memory back.
    if (s.fbo && ++s.framesWithoutFbo > 300) releaseFbo();
  }
  glViewport(0, 0, w3, h3);
  glDepthMask(GL_TRUE);
  const Color bg = RenderSettings::skyHorizon;
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (Camera* cam = Camera::main())
    drawScene(*cam, static_cast<float>(w3) / static_cast<float>(h3));
  // The effect is soft: drawn at the 3D resolution, it costs less as the scale drops.
  drawPasses(w3, h3);
  glViewport(0, 0, w, h);
  if (scaled && s.blitUpscale) {
    // One filtered copy that overwrites the whole frame. On a software rasteriser this is the
    // cheapest full-screen pass there is: no fragment program, and no clear before it (a clear
    // is a second full-screen write there, not a free tile flag).
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w3, h3, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else if (scaled) {
    // Upscale with one textured triangle (no depth, no blending): the full frame is overwritten.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Clearing first costs nothing in a tiled GPU and spares it loading the old frame.
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(s.blit);
    glUniform1i(s.blitTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.fboColor);
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  drawUiList(ui, w, h, s.uiStream);
  if (s.overlay) {
    buildOverlay();
    drawUiList(s.overlayList, w, h, s.overlayStream);
  }
  glBindVertexArray(0);
  s.fences.endFrame(kFramesInFlight);
  s.lastW = w;
  s.lastH = h;
  s.stats.cpuMs = std::chrono::duration<float, std::milli>(Clock::now() - tDraw).count();
}

bool Renderer::readPixels(std::vector<uint8_t>& out, int& w, int& h) {
  State& s = S();
  // On failure the caller gets a size of 0 x 0, and `out` keeps its old contents.
  w = h = 0;
  if (!s.ready || s.lastW <= 0 || s.lastH <= 0) return false;
  w = s.lastW;
  h = s.lastH;
  // The buffer is kept between calls to avoid allocating a full image each time, so calls must not
  // overlap.
  static std::vector<uint8_t> px;
  px.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  out.resize(px.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Rows are packed without padding, as the row arithmetic below assumes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows run bottom-up; callers want top-down. Alpha is forced opaque.
  const size_t row = static_cast<size_t>(w) * 4;
  // Row y goes to h - 1 - y: in an image of 3 rows, the first one read becomes the last one
  // written.
  for (int y = 0; y < h; ++y)
    std::memcpy(&out[static_cast<size_t>(h - 1 - y) * row], &px[static_cast<size_t>(y) * row], row);
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return true;
}

bool Renderer::saveScreenshot(const std::string& pngPath) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!readPixels(px, w, h)) {
    Log::error("screenshot %s: nothing has been drawn (no GL or no frame yet); no file written",
               pngPath.c_str());
    return false;
  }
  // Encode in memory and write with every step checked: a full disk or a bad path is a failure,
  // not a silently short file.
  std::vector<unsigned char> png;
  const auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, w, h, 4, px.data(), w * 4) || png.empty()) {
    Log::error("screenshot %s: cannot encode the image; no file written", pngPath.c_str());
    return false;
  }
  FILE* f = std::fopen(pngPath.c_str(), "wb");
  bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    Log::error("screenshot %s: cannot write the file (%s); the run goes on without it",
               pngPath.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace dg
