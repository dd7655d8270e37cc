// Ray and sphere casts against the world.
#include <cmath>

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
  ColliderSlot* accept(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) const {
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
  SweepCallback(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.objectOk(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderSlot* c = filter.accept(r.m_hitCollisionObject, r.m_localShapeInfo);
    if (!c) return m_closestHitFraction;
    hitSlot = c;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Checks the cast's arguments; logs a bad one once per kind so that a per-frame probe does not
// flood the log.
bool castArgsOk(const char* what, const Vec3& origin, const Vec3& dir, float& maxDistance, Vec3& unitDir) {
  static bool loggedOrigin = false, loggedDir = false, loggedDist = false;
  if (!finite(origin)) {
    if (!loggedOrigin) Log::warning("physics: %s from a non-finite origin; no hit", what);
    loggedOrigin = true;
    return false;
  }
  const float len = finite(dir) ? glm::length(dir) : 0.0f;
  if (!(len > 1e-12f)) {
    if (!loggedDir) Log::warning("physics: %s along a zero or non-finite direction; no hit", what);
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

void fillHit(RaycastHit* hit, ColliderSlot* c, const Vec3& point, const Vec3& normal, float distance) {
  if (!hit) return;
  hit->point = point;
  const float nl = glm::length(normal);
  hit->normal = nl > 0.0f ? normal / nl : Vec3(0, 1, 0);
  hit->distance = distance;
  hit->collider = c->collider;
  hit->rigidbody = c->body ? c->body->body : nullptr;
}

}  // namespace

bool World::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, LayerMask mask, RaycastHit* hit,
                    const BodySlot* exclude, int layerForMatrix) {
  Vec3 d;
  if (!castArgsOk("raycast", origin, dir, maxDistance, d)) return false;
  if (maxDistance == 0.0f) return false;
  const btVector3 from = bt(origin), to = bt(origin + d * maxDistance);
  RayCallback cb(from, to);
  cb.filter = {mask.value, exclude, layerForMatrix};
  world_->rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hitSlot) return false;
  fillHit(hit, cb.hitSlot, toVec(cb.m_hitPointWorld), toVec(cb.m_hitNormalWorld), cb.m_closestHitFraction * maxDistance);
  return true;
}

bool World::sphereCast(const Vec3& origin, float radius, const Vec3& dir, float maxDistance, LayerMask mask,
                       RaycastHit* hit) {
  Vec3 d;
  if (!castArgsOk("sphere cast", origin, dir, maxDistance, d)) return false;
  if (!(radius > 0.0f) || !std::isfinite(radius)) {
    static bool logged = false;
    if (!logged) Log::warning("physics: sphere cast with radius %g; cast as a ray", static_cast<double>(radius));
    logged = true;
    return raycast(origin, d, maxDistance, mask, hit);
  }
  if (maxDistance == 0.0f) return false;
  btSphereShape sphere(radius);
  const btTransform from(btQuaternion::getIdentity(), bt(origin));
  const btTransform to(btQuaternion::getIdentity(), bt(origin + d * maxDistance));
  SweepCallback cb(from.getOrigin(), to.getOrigin());
  cb.filter = {mask.value, nullptr, -1};
  world_->convexSweepTest(&sphere, from, to, cb, 0.0f);
  if (!cb.hasHit() || !cb.hitSlot) return false;
  fillHit(hit, cb.hitSlot, toVec(cb.m_hitPointWorld), toVec(cb.m_hitNormalWorld), cb.m_closestHitFraction * maxDistance);
  return true;
}

}  // namespace dg::physics_detail
