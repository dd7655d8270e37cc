/*
 * Draws the live physics shapes as debug lines and prints the run's statistics on a text card. The
 * physics part is registered once as a DebugDraw source; when called, it walks the scenes,
 * collects colliders and wheels and draws them in world space. The text part is separate: the
 * engine's render step calls it after the UI has filled the frame's draw list, so the card is
 * appended behind no later widget. Both only read the state that the simulation and renderer left
 * behind.
 */
#include "engine/runtime/DebugViews.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDrawList.h"
#include "engine/runtime/FrameStep.h"
#include "engine/ui/UiSystem.h"

namespace dg {
namespace {

// Meshes with more triangles than this show their bounds only.
constexpr size_t kMaxMeshTriangles = 4000;

// Draws three edges per triangle, so an edge shared by two triangles is drawn twice. At the limit
// of 4000 triangles that is 12000 lines; one triangle more and the mesh becomes a single box.
void drawMesh(const MeshData& m, const Mat4& pose, uint32_t rgba) {
  // front() below needs at least one vertex.
  if (m.vertices.empty()) return;
  if (m.indices.size() / 3 > kMaxMeshTriangles) {
    Vec3 lo = m.vertices.front(), hi = lo;
    for (const Vec3& v : m.vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    // The bounds are taken in mesh space and posed afterwards, so the box turns with the mesh.
    // Corners (0,0,0) and (2,4,6) give centre (1,2,3) and half size (1,2,3).
    DebugDraw::box(pose * glm::translate(Mat4(1.0f), (lo + hi) * 0.5f), (hi - lo) * 0.5f, rgba);
    return;
  }
  // Testing i + 2 leaves out an incomplete last triangle (7 indices draw two) and avoids unsigned
  // wrap-around on an empty list.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3 a(pose * Vec4(m.vertices[m.indices[i]], 1.0f));
    const Vec3 b(pose * Vec4(m.vertices[m.indices[i + 1]], 1.0f));
    const Vec3 c(pose * Vec4(m.vertices[m.indices[i + 2]], 1.0f));
    DebugDraw::line(a, b, rgba);
    DebugDraw::line(b, c, rgba);
    DebugDraw::line(c, a, rgba);
  }
}

void drawPhysics(Scene& scene) {
  const uint32_t solid = packRgba(0.2f, 1.0f, 0.3f, 1.0f);      // bodies' colliders
  const uint32_t scenery = packRgba(0.3f, 0.6f, 1.0f, 1.0f);    // static colliders
  const uint32_t trigger = packRgba(1.0f, 0.85f, 0.1f, 1.0f);   // trigger volumes
  const uint32_t rayFree = packRgba(1.0f, 0.3f, 0.3f, 1.0f);    // wheel ray, airborne
  const uint32_t rayGround = packRgba(1.0f, 1.0f, 1.0f, 1.0f);  // wheel ray down to the ground
  // Static so that their storage is reused by later calls, which also means this function must not
  // run on two threads at once.
  static std::vector<Collider*> colliders;
  static std::vector<WheelCollider*> wheels;
  colliders.clear();
  wheels.clear();
  scene.findAll(colliders);
  scene.findAll(wheels);
  for (Collider* c : colliders) {
    if (!c->isActiveAndEnabled()) continue;
    const Transform& t = c->transform();
    const Mat4 pose = t.localToWorld();
    // The trigger test comes first, so a trigger on a rigidbody gets the trigger colour.
    const uint32_t rgba = c->isTrigger() ? trigger : c->attachedRigidbody() ? solid : scenery;
    const ShapeDesc s = c->shape();
    switch (s.kind) {
      case ShapeDesc::Kind::Box:
        DebugDraw::box(pose * glm::translate(Mat4(1.0f), s.center), s.size * 0.5f, rgba);
        break;
      case ShapeDesc::Kind::Sphere: {
        // A sphere has one radius, so the largest absolute axis scale is used: scale (1,-3,2)
        // turns radius 0.5 into 1.5.
        const Vec3 scale = t.lossyScale();
        const float k = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        DebugDraw::sphere(Vec3(pose * Vec4(s.center, 1.0f)), s.radius * k, rgba);
        break;
      }
      case ShapeDesc::Kind::Mesh:
        if (s.mesh) drawMesh(*s.mesh, pose, rgba);
        break;
    }
  }
  for (WheelCollider* w : wheels) {
    if (!w->isActiveAndEnabled()) continue;
    const Rigidbody* body = w->attachedRigidbody();
    // The body's rotation is preferred, so turning the wheel's own transform does not tilt the
    // airborne ray.
    const Vec3 down =
        -((body ? body->transform().rotation() : w->transform().rotation()) * math::kUp);
    const Vec3 hub = w->transform().position();
    if (w->isGrounded()) {
      DebugDraw::line(hub, w->groundPoint(), rayGround);
      DebugDraw::line(w->groundPoint(), w->groundPoint() + w->groundNormal() * 0.5f, rayGround);
    } else {
      DebugDraw::line(hub, hub + down * (w->suspensionDistance + w->radius), rayFree);
    }
  }
}

}  // namespace

// The flag stops a second engine in the same process from adding the source again and drawing
// everything twice. The lambda captures nothing, so it can outlive the engine that installed it.
void installPhysicsDebugDraw() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  DebugDraw::addSource([] { SceneManager::forEachScene(drawPhysics); });
}

void appendOverlayText(UiDrawList& out, const FrameClock& clock) {
  const RenderStats r = Renderer::stats();
  const PhysicsProfile p = Physics::lastStepProfile();
  char text[512];
  std::snprintf(text, sizeof text,
                "%.0f fps  frame %.1f ms  cpu %.1f ms\n"
                "draw calls %u  triangles %u  culled %u\n"
                "objects %u  bodies %d  colliders %d\n"
                "physics x%d: sync %.2f  forces %.2f  sim %.2f  contacts %.2f ms\n"
                "F4 debug draw %s",
                r.frameMs > 0.0f ? 1000.0 / r.frameMs : 0.0, static_cast<double>(r.frameMs),
                static_cast<double>(r.cpuMs), r.drawCalls, r.triangles, r.culled,
                Object::liveCount(), Physics::bodyCount(), Physics::colliderCount(),
                clock.fixedSteps, static_cast<double>(p.sync), static_cast<double>(p.forces),
                static_cast<double>(p.simulation), static_cast<double>(p.contacts),
                DebugDraw::enabled() ? "on" : "off");
  // Readable on a phone's dense screen: the size follows the screen height.
  const float px = std::max(14.0f, static_cast<float>(Screen::height) / 720.0f * 15.0f);
  // A dark card under the text keeps it readable over the HUD and a bright sky.
  size_t lines = 1, longest = 0, run = 0;
  // Measures the finished text: line count and longest line size the card.
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') {
      ++lines;
      run = 0;
    } else {
      longest = std::max(longest, ++run);
    }
  }
  const float x = 8.0f, y = 100.0f;
  // The width is an estimate of 0.56 px per character, not a measurement. At px 15, 40 characters
  // give 336 + 12 = 348, and the five lines give a height of 90 + 10 = 100.
  const float w = static_cast<float>(longest) * px * 0.56f + 12.0f;
  const float h = static_cast<float>(lines) * px * 1.2f + 10.0f;
  const uint32_t card = packRgba(0.0f, 0.0f, 0.0f, 0.6f);
  const UiVertex q[4] = {{x, y, 0, 0, card},
                         {x + w, y, 1, 0, card},
                         {x + w, y + h, 1, 1, card},
                         {x, y + h, 0, 1, card}};
  // The card goes in before the text so that the text is drawn over it.
  out.addQuad(nullptr, false, q);
  UiSystem::drawOverlayText(out, text, {x + 6.0f, y + 4.0f}, px);
}

}  // namespace dg
