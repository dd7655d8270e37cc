// Ray and sphere casts against the world.
#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/World.h"

namespace dg::physics_detail {
namespace {

// Shared filter of both casts: no triggers, only colliders of masked layers, optionally not the
// parts of one body, optionally only what the layer matrix lets touch a given layer.
struct CastFilter {
  uint32_t mask = ~0u;
  const BodySlot* exclude = nullptr;
  int matrixLayer = -1;

  bool objectOk(const btCollisionObject* o) const {
    if (o->getUserIndex() == kBodyObject) {
      const auto* b = static_cast<const BodySlot*>(o->getUserPointer());
      return b != exclude && !b->children.empty();
    }
    const auto* c = static_cast<const ColliderSlot*>(o->getUserPointer());
    return !c->builtTrigger && (!exclude || c->body != exclude);
  }
  ColliderSlot* accept(const btCollisionObject* o,
                       const btCollisionWorld::LocalShapeInfo* info) const {
    const int child = info ? info->m_triangleIndex : -1;
    ColliderSlot* c = World::colliderOf(o, o->getUserIndex() == kBodyObject ? child : -1);
    if (!c || c->builtTrigger) return nullptr;
    const int layer = c->collider->gameObject().layer();
    if (!((mask >> layer) & 1u)) return nullptr;
    if (matrixLayer >= 0 && !Settings::get().layersCollide(matrixLayer, layer)) return nullptr;
    return c;
  }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  CastFilter filter;
  ColliderSlot* hitSlot = nullptr;
  RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.objectOk(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderSlot* c = filter.accept(r.m_collisionObject, r.m_localShapeInfo);
    if (!c) return m_closestHitFraction;
    hitSlot = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  CastFilter filter;
  ColliderSlot* hitSlot = nullptr;
  SweepCallback(const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.objectOk(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    ColliderSlot* c = filter.accept(r.m_hitCollisionObject, r.m_localShapeInfo);
    if (!c) return m_closestHitFraction;
    hitSlot = c;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// --- sphere sweep against triangle meshes ----------------------------------------------------
// The per-frame ground probes sweep short spheres against the road mesh. Bullet's generic path
// runs GJK on every triangle the swept box touches; a sphere against a triangle has a closed
// form (the face plane pushed out by the radius, the edges as capsules, the corners as spheres),
// so mesh colliders take this path and everything else keeps Bullet's.

// Earliest t in [0, maxT] at which a sphere of radius r centred at o + d t touches the point v.
bool sweepPoint(const Vec3& o, const Vec3& d, float r, const Vec3& v, float maxT, float& t) {
  const Vec3 oc = o - v;
  const float b = glm::dot(oc, d);
  const float c = glm::dot(oc, oc) - r * r;
  const float disc = b * b - c;
  if (disc < 0.0f) return false;
  const float hit = -b - std::sqrt(disc);
  if (hit < 0.0f || hit > maxT) return false;
  t = hit;
  return true;
}

// Same against the segment a-b (a capsule); q is the touched point on the segment.
bool sweepEdge(const Vec3& o, const Vec3& d, float r, const Vec3& a, const Vec3& b, float maxT,
               float& t, Vec3& q) {
  const Vec3 ab = b - a, ao = o - a;
  const float dd = glm::dot(ab, ab);
  if (dd < 1e-12f) return false;
  const float m = glm::dot(ao, ab), nd = glm::dot(d, ab);
  const float A = dd - nd * nd;      // d is unit length
  if (A < 1e-9f * dd) return false;  // running along the edge: the corners catch it
  const float B = dd * glm::dot(ao, d) - nd * m;
  const float C = dd * (glm::dot(ao, ao) - r * r) - m * m;
  const float disc = B * B - A * C;
  if (disc < 0.0f) return false;
  const float hit = (-B - std::sqrt(disc)) / A;
  if (hit < 0.0f || hit > maxT) return false;
  const float s = (m + hit * nd) / dd;
  if (s < 0.0f || s > 1.0f) return false;
  t = hit;
  q = a + ab * s;
  return true;
}

// Closest point of triangle abc to p.
Vec3 closestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  const Vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  const Vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Nearest touch of the swept sphere over the triangles of one mesh, in the mesh's space.
// Triangles the sphere already overlaps at the start are skipped, as the casts promise.
struct SphereSweepTriangles : btTriangleCallback {
  Vec3 origin{0.0f}, dir{0.0f};
  float radius = 0.0f;
  float bestT = 0.0f;  // starts at the longest distance still wanted
  bool found = false;
  Vec3 point{0.0f}, normal{0.0f};

  void processTriangle(btVector3* tri, int /*partId*/, int /*triangleIndex*/) override {
    const Vec3 a = toVec(tri[0]), b = toVec(tri[1]), c = toVec(tri[2]);
    const Vec3 start = closestOnTriangle(origin, a, b, c);
    const Vec3 gap = origin - start;
    if (glm::dot(gap, gap) < radius * radius) return;
    float t = 0.0f;
    bool hit = false;
    Vec3 q{0.0f};
    // Face: the first touch of the plane pushed out by the radius, if inside the triangle.
    Vec3 n = glm::cross(b - a, c - a);
    const float nl = glm::length(n);
    if (nl > 1e-12f) {
      n /= nl;
      const Vec3 wound = n;  // the inside test below follows the winding, not the side
      float side = glm::dot(origin - a, n);
      if (side < 0.0f) {
        n = -n;
        side = -side;
      }
      const float approach = -glm::dot(dir, n);
      if (side >= radius && approach > 1e-9f) {
        const float tf = (side - radius) / approach;
        if (tf <= bestT) {
          const Vec3 onPlane = origin + dir * tf - n * radius;
          if (glm::dot(glm::cross(b - a, onPlane - a), wound) >= 0.0f &&
              glm::dot(glm::cross(c - b, onPlane - b), wound) >= 0.0f &&
              glm::dot(glm::cross(a - c, onPlane - c), wound) >= 0.0f) {
            t = tf;
            q = onPlane;
            hit = true;
          }
        }
      }
    }
    if (!hit) {
      float limit = bestT, te = 0.0f;
      Vec3 qe{0.0f};
      const Vec3* corners[3] = {&a, &b, &c};
      for (int i = 0; i < 3; ++i) {
        if (sweepEdge(origin, dir, radius, *corners[i], *corners[(i + 1) % 3], limit, te, qe)) {
          limit = t = te;
          q = qe;
          hit = true;
        }
        if (sweepPoint(origin, dir, radius, *corners[i], limit, te)) {
          limit = t = te;
          q = *corners[i];
          hit = true;
        }
      }
    }
    if (!hit || t > bestT) return;
    bestT = t;
    found = true;
    point = q;
    const Vec3 centre = origin + dir * t;
    normal = centre - q;
  }
};

// Runs one cast's candidates from the broadphase: meshes through the closed form above, other
// shapes through Bullet's single-object sweep, all into the same closest-hit callback.
struct SweepCandidates : btBroadphaseAabbCallback {
  SweepCallback* cb = nullptr;
  const btConvexShape* sphere = nullptr;
  btTransform from, to;
  Vec3 origin{0.0f}, dir{0.0f};
  float radius = 0.0f, maxDistance = 0.0f;

  bool process(const btBroadphaseProxy* proxy) override {
    auto* p = const_cast<btBroadphaseProxy*>(proxy);
    if (!cb->needsCollision(p)) return true;
    auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE &&
        o->getUserIndex() == kColliderObject && shape->getLocalScaling() == btVector3(1, 1, 1)) {
      meshSweep(*o, *static_cast<const btBvhTriangleMeshShape*>(shape));
    } else {
      btCollisionWorld::objectQuerySingle(sphere, from, to, o, shape, o->getWorldTransform(), *cb,
                                          0.0f);
    }
    return true;
  }

  void meshSweep(const btCollisionObject& o, const btBvhTriangleMeshShape& mesh) {
    const btTransform& pose = o.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    SphereSweepTriangles tris;
    tris.origin = toVec(pose.invXform(bt(origin)));
    tris.dir = toVec(basis.transpose() * bt(dir));
    tris.radius = radius;
    tris.bestT = cb->m_closestHitFraction * maxDistance;
    const Vec3 end = tris.origin + tris.dir * tris.bestT;
    const Vec3 pad(radius * 1.001f + 1e-4f);
    const Vec3 lo = glm::min(tris.origin, end) - pad, hi = glm::max(tris.origin, end) + pad;
    const_cast<btBvhTriangleMeshShape&>(mesh).processAllTriangles(&tris, bt(lo), bt(hi));
    if (!tris.found) return;
    btVector3 normal = basis * bt(tris.normal);
    if (normal.length2() > 0.0f) normal.normalize();
    btCollisionWorld::LocalConvexResult r(&o, nullptr, normal, pose * bt(tris.point),
                                          tris.bestT / maxDistance);
    if (r.m_hitFraction <= cb->m_closestHitFraction) cb->addSingleResult(r, true);
  }
};

bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Checks the cast's arguments; logs a bad one once per kind so that a per-frame probe does not
// flood the log.
bool castArgsOk(const char* what, const Vec3& origin, const Vec3& dir, float& maxDistance,
                Vec3& unitDir) {
  static bool loggedDir = false, loggedDist = false;
  DG_ASSERT(finite(origin) && finite(dir), "casts start at a finite point in a finite direction");
  const float len = glm::length(dir);
  if (!(len > 1e-12f)) {
    if (!loggedDir) Log::warning("physics: %s along a zero direction; no hit", what);
    loggedDir = true;
    return false;
  }
  if (std::isnan(maxDistance) || maxDistance < 0.0f) {
    if (!loggedDist) Log::warning("physics: %s with a negative or NaN distance; no hit", what);
    loggedDist = true;
    return false;
  }
  unitDir = dir / len;
  if (maxDistance > Physics::kMaxCastDistance) maxDistance = Physics::kMaxCastDistance;
  return true;
}

void fillHit(RaycastHit* hit, ColliderSlot* c, const Vec3& point, const Vec3& normal,
             float distance) {
  if (!hit) return;
  hit->point = point;
  const float nl = glm::length(normal);
  hit->normal = nl > 0.0f ? normal / nl : Vec3(0, 1, 0);
  hit->distance = distance;
  hit->collider = c->collider;
  hit->rigidbody = c->body ? c->body->body : nullptr;
}

}  // namespace

bool World::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, LayerMask mask,
                    RaycastHit* hit, const BodySlot* exclude, int layerForMatrix) {
  Vec3 d;
  if (!castArgsOk("raycast", origin, dir, maxDistance, d)) return false;
  if (maxDistance == 0.0f) return false;
  const btVector3 from = bt(origin), to = bt(origin + d * maxDistance);
  RayCallback cb(from, to);
  cb.filter = {mask.value, exclude, layerForMatrix};
  world_->rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hitSlot) return false;
  fillHit(hit, cb.hitSlot, toVec(cb.m_hitPointWorld), toVec(cb.m_hitNormalWorld),
          cb.m_closestHitFraction * maxDistance);
  return true;
}

bool World::sphereCast(const Vec3& origin, float radius, const Vec3& dir, float maxDistance,
                       LayerMask mask, RaycastHit* hit) {
  Vec3 d;
  if (!castArgsOk("sphere cast", origin, dir, maxDistance, d)) return false;
  if (!(radius > 0.0f) || !std::isfinite(radius)) {
    static bool logged = false;
    if (!logged)
      Log::warning("physics: sphere cast with radius %g; cast as a ray",
                   static_cast<double>(radius));
    logged = true;
    return raycast(origin, d, maxDistance, mask, hit);
  }
  if (maxDistance == 0.0f) return false;
  const btSphereShape sphere(radius);
  const Vec3 end = origin + d * maxDistance;
  SweepCandidates q;
  q.from = btTransform(btQuaternion::getIdentity(), bt(origin));
  q.to = btTransform(btQuaternion::getIdentity(), bt(end));
  SweepCallback cb(q.from.getOrigin(), q.to.getOrigin());
  cb.filter = {mask.value, nullptr, -1};
  q.cb = &cb;
  q.sphere = &sphere;
  q.origin = origin;
  q.dir = d;
  q.radius = radius;
  q.maxDistance = maxDistance;
  // Only what the swept sphere's box touches.
  const Vec3 pad(radius);
  world_->getBroadphase()->aabbTest(bt(glm::min(origin, end) - pad),
                                    bt(glm::max(origin, end) + pad), q);
  if (!cb.hasHit() || !cb.hitSlot) return false;
  fillHit(hit, cb.hitSlot, toVec(cb.m_hitPointWorld), toVec(cb.m_hitNormalWorld),
          cb.m_closestHitFraction * maxDistance);
  return true;
}

}  // namespace dg::physics_detail
