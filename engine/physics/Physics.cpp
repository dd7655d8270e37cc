/*
 * Static front door to two pieces of shared state: the World, which simulates and answers casts,
 * and Settings, which holds gravity, layer names and the layer matrix and outlives it. Stepping
 * and casting go through World::get() because they need a world; counters, render interpolation
 * and the setters use World::peek() and cope with null, so asking for a count gives 0. Casts sync
 * the world before they query it.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Assert.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/World.h"

namespace dg {
using physics_detail::Settings;
using physics_detail::World;

LayerMask LayerMask::get(std::initializer_list<const char*> names) {
  LayerMask m{0u};
  for (const char* n : names) {
    // The null test comes first because nameToLayer takes a std::string, which must not be built
    // from a null pointer.
    const int layer = n ? Physics::nameToLayer(n) : -1;
    if (layer < 0) {
      Log::warning("physics: no layer named '%s'", n ? n : "(null)");
      continue;
    }
    // Names on layers 0 and 2 give 1 | 4 = 5; a repeated name changes nothing.
    m.value |= 1u << layer;
  }
  return m;
}

void Physics::step(float dt) {
  DG_ASSERT(dt > 0.0f && std::isfinite(dt), "a physics step is a finite time above 0");
  World::get().step(dt);
}

void Physics::beginRenderInterpolation(float alpha) {
  // Clamping would not remove a NaN, so a non-finite alpha becomes 1, the pose of the latest step.
  if (World* w = World::peek()) w->beginRender(std::isfinite(alpha) ? math::clamp01(alpha) : 1.0f);
}

void Physics::endRenderInterpolation() {
  if (World* w = World::peek()) w->endRender();
}

void Physics::reset() {
  World::destroy();
}

void Physics::resetSettings() {
  Settings::get() = Settings();
  // A living world has to be told about gravity separately; assigning Settings alone does not
  // notify it.
  if (World* w = World::peek()) w->setGravity(Settings::get().gravity);
}

int Physics::bodyCount() {
  return World::peek() ? World::peek()->bodyCount() : 0;
}
int Physics::colliderCount() {
  return World::peek() ? World::peek()->colliderCount() : 0;
}
uint64_t Physics::stepCount() {
  return World::peek() ? World::peek()->steps() : 0;
}
PhysicsProfile Physics::lastStepProfile() {
  return World::peek() ? World::peek()->profile() : PhysicsProfile{};
}

void Physics::setGravity(const Vec3& g) {
  DG_ASSERT(std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z), "gravity is finite");
  if (World* w = World::peek())
    w->setGravity(g);
  else
    Settings::get().gravity = g;
}

Vec3 Physics::gravity() {
  return Settings::get().gravity;
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask) {
  World& w = World::get();
  // Brings in transform writes and new colliders since the last step, so the ray meets the scene
  // as it is now.
  w.sync();
  return w.raycast(origin, direction, maxDistance, mask, &hit);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                      LayerMask mask) {
  World& w = World::get();
  w.sync();
  return w.raycast(origin, direction, maxDistance, mask, nullptr);
}

bool Physics::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask mask) {
  World& w = World::get();
  w.sync();
  return w.sphereCast(origin, radius, direction, maxDistance, mask, &hit);
}

static bool layerOk(int layer, const char* what) {
  if (layer >= 0 && layer < 32) return true;
  Log::warning("physics: %s: layer %d is outside 0..31", what, layer);
  return false;
}

void Physics::setLayerName(int layer, const std::string& name) {
  if (!layerOk(layer, "setLayerName")) return;
  Settings::get().layerNames[static_cast<size_t>(layer)] = name;
}

const std::string& Physics::layerToName(int layer) {
  static const std::string none;
  if (layer < 0 || layer >= 32) return none;
  return Settings::get().layerNames[static_cast<size_t>(layer)];
}

int Physics::nameToLayer(const std::string& name) {
  // An empty name would otherwise match the first layer whose name is empty.
  if (name.empty()) return -1;
  const auto& names = Settings::get().layerNames;
  // If two layers share a name, the lowest index wins.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
  if (!layerOk(a, "ignoreLayerCollision") || !layerOk(b, "ignoreLayerCollision")) return;
  auto& rows = Settings::get().collides;
  const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
  // Both rows change so the matrix stays symmetric: ignoring 3 and 5 clears bit 5 of row 3 and bit
  // 3 of row 5.
  if (ignore) {
    rows[ua] &= ~(1u << b);
    rows[ub] &= ~(1u << a);
  } else {
    rows[ua] |= 1u << b;
    rows[ub] |= 1u << a;
  }
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
  return !Settings::get().layersCollide(a, b);
}

}  // namespace dg
