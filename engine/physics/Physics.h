#pragma once
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

#include "engine/core/Math.h"

namespace dg {

class Collider;
class Rigidbody;

/// A set of layers (bit i = layer i). Layers are 0..31.
struct LayerMask {
  uint32_t value = 0xFFFFFFFFu;
  /// Mask of the named layers; unknown names are logged and skipped.
  static LayerMask get(std::initializer_list<const char*> names);
  static LayerMask all() { return {0xFFFFFFFFu}; }
  static LayerMask none() { return {0u}; }
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  bool operator==(const LayerMask&) const = default;
};

/// Nearest hit of a ray or sphere cast.
struct RaycastHit {
  Vec3 point{0.0f};       ///< world point of contact
  Vec3 normal{0.0f};      ///< surface normal at the point, unit length
  float distance = 0.0f;  ///< metres from the origin along the direction
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  ///< body the collider belongs to, nullptr for scenery
};

/// Where the last physics step spent its time, milliseconds of wall clock (the F3 overlay).
struct PhysicsProfile {
  float sync = 0.0f;        ///< components to Bullet: attachments, teleports, kinematic moves
  float forces = 0.0f;      ///< wheels and the forces gathered since the last step
  float simulation = 0.0f;  ///< Bullet's step and the write-back to the transforms
  float contacts = 0.0f;    ///< touching pairs, trigger and collision events with their hooks
  float total() const { return sync + forces + simulation + contacts; }
};

/// The physics world (Bullet underneath). Fixed steps of Time::fixedDeltaTime, y up, metres,
/// kilograms, seconds. Main thread only.
class Physics {
 public:
  /// Syncs transform writes (teleports) and kinematic moves, runs one simulation step of
  /// exactly dt seconds (no substeps), writes poses back to the transforms, then sends trigger
  /// and collision enter events. dt is a finite time above 0 (checked).
  static void step(float dt);
  /// Puts the transforms of interpolating bodies at their render pose between the last two
  /// steps (alpha in [0, 1], clamped). Not counted as a teleport.
  static void beginRenderInterpolation(float alpha);
  /// Restores the simulated poses after rendering. A transform written in between wins.
  static void endRenderInterpolation();
  /// Drops every body, collider and contact (scene unload, tests). Layer names, the layer
  /// collision matrix and gravity stay.
  static void reset();
  /// Layer names, the layer collision matrix and gravity back to their defaults (the engine's
  /// start and shutdown, through resetProcessState).
  static void resetSettings();

  /// Bodies and colliders currently in the world.
  static int bodyCount();
  static int colliderCount();
  /// Steps run since the last reset.
  static uint64_t stepCount();
  /// Timings of the last step; zero before the first.
  static PhysicsProfile lastStepProfile();

  /// World gravity, m/s^2. Default (0, -9.81, 0).
  static void setGravity(const Vec3& g);
  static Vec3 gravity();

  /// Casts maxDistance metres along direction (normalised for you) from origin against the
  /// colliders of layerMask; triggers never hit. Infinity means "as far as the world goes"
  /// (capped at kMaxCastDistance). Returns the nearest hit.
  static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      LayerMask layerMask = defaultRaycastLayers());
  static bool raycast(const Vec3& origin, const Vec3& direction,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      LayerMask layerMask = defaultRaycastLayers());
  /// Sweeps a sphere of radius metres along direction; colliders the sphere starts inside of
  /// (for a mesh: the triangles it starts touching) are not reported. Returns the nearest hit;
  /// hit.point lies on the surface that was hit.
  static bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance = std::numeric_limits<float>::infinity(),
                         LayerMask layerMask = defaultRaycastLayers());

  static constexpr float kMaxCastDistance = 100000.0f;

  /// Layers: 0 "Default" and 2 "Ignore Raycast" are named from the start.
  static void setLayerName(int layer, const std::string& name);
  static const std::string& layerToName(int layer);
  /// Layer index of a name, -1 when no layer has it.
  static int nameToLayer(const std::string& name);
  /// Every layer but "Ignore Raycast".
  static LayerMask defaultRaycastLayers() { return {~(1u << 2)}; }

  /// Layer collision matrix: ignored layer pairs neither touch nor raise events. Takes effect
  /// for pairs that start touching after the call.
  static void ignoreLayerCollision(int a, int b, bool ignore = true);
  static bool getIgnoreLayerCollision(int a, int b);
};

}  // namespace dg
