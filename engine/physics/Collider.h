#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace dg {

class GameObject;
class Rigidbody;
struct MeshData;

namespace physics_detail {
struct ColliderSlot;
class World;
}  // namespace physics_detail

/// Surface response of a collider. Friction 0..1+ (Coulomb), bounciness 0..1.
struct PhysicsMaterial {
  float friction = 0.6f;
  float bounciness = 0.0f;
  bool operator==(const PhysicsMaterial&) const = default;
};

/// One point of a contact, in world space. The normal points toward the collider that receives
/// the event (away from the other one).
struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float separation = 0.0f;  ///< negative when penetrating, metres
};

/// What OnCollisionEnter receives: the other side of the contact. Valid during the call only.
struct Collision {
  Collider* collider = nullptr;      ///< the other collider
  Rigidbody* rigidbody = nullptr;    ///< the other collider's body, nullptr for scenery
  GameObject* gameObject = nullptr;  ///< the other collider's object
  Transform* transform = nullptr;    ///< the other collider's transform
  /// Velocity of the other body minus the receiver's, just before the step that made the
  /// contact (m/s).
  Vec3 relativeVelocity{0.0f};
  std::vector<ContactPoint> contacts;
  const std::string& tag() const;
};

/// Shape of a collider as the world needs it (no physics library types in here).
struct ShapeDesc {
  enum class Kind { Box, Sphere, Mesh } kind = Kind::Box;
  Vec3 center{0.0f};
  Vec3 size{1.0f};      ///< box edge lengths
  float radius = 0.5f;  ///< sphere
  std::shared_ptr<const MeshData> mesh;
};

/// Base of the colliders. A collider belongs to the nearest Rigidbody on its object or up the
/// hierarchy (several colliders of one body form one compound shape); without one it is static
/// scenery. Triggers never push anything: they only raise OnTriggerEnter on both sides.
class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return trigger_; }
  void setTrigger(bool on);
  const PhysicsMaterial& material() const { return material_; }
  void setMaterial(const PhysicsMaterial& m);
  /// The body this collider moves with, nullptr for static colliders. Valid once the world
  /// has seen the collider (after a step or a query).
  Rigidbody* attachedRigidbody() const;
  const std::string& tag() const;

  /// Adds a collider of the same type to another object and copies the settings into it
  /// (centre, size, trigger flag, material). Returns the new collider.
  virtual Collider* copyTo(GameObject& target) const = 0;

  /// The shape in the collider's own space (before the transform's scale).
  virtual ShapeDesc shape() const = 0;
  /// Grows on every shape or material change; the world rebuilds what it must.
  uint32_t version() const { return version_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void changed() { ++version_; }
  void copyBaseTo(Collider& other) const;

 private:
  friend class physics_detail::World;
  bool trigger_ = false;
  PhysicsMaterial material_{};
  uint32_t version_ = 1;
  physics_detail::ColliderSlot* slot_ = nullptr;  // owned by the world while registered
  // Creation order in the world that first saw this collider (kept when it is re-enabled).
  uint64_t seq_ = 0;
  uint64_t seqWorld_ = 0;
};

}  // namespace dg
