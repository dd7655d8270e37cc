#pragma once
// Internal to the physics module: the Bullet side of bodies and colliders. Not for game code.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace dg::physics_detail {

struct BodySlot;

inline btVector3 bt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion bt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vec3 toVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quat toQuat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

/// Tells the collision objects' user index apart.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

struct ColliderSlot {
  Collider* collider = nullptr;
  ObjectId id{};
  // Place of the collider in its world's creation order: orders the events of one step, the
  // same in every world built the same way (registry ids depend on what lived before).
  uint64_t seq = 0;
  BodySlot* body = nullptr;  // body it moves with (compound child or following trigger)
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
  std::shared_ptr<const MeshData> mesh;            // keeps the arrays alive for Bullet
  std::unique_ptr<btCollisionObject> object;       // own object: static, trigger, mesh
  btTransform local = btTransform::getIdentity();  // pose relative to the body
  uint32_t builtVersion = 0;
  Vec3 builtScale{1.0f};
  bool builtTrigger = false;
  uint64_t stamp = ~0ull;  // world stamp the pose was taken at
  bool inWorld = false;
  bool ownObject() const { return object != nullptr; }
};

struct BodySlot {
  Rigidbody* body = nullptr;
  ObjectId id{};
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<ColliderSlot*> children;  // compound child i
  std::vector<ColliderSlot*> triggers;  // triggers that follow the body
  std::vector<WheelCollider*> wheels;
  bool dirty = true;  // compound or mass to rebuild
  bool inWorld = false;
  uint64_t stamp = ~0ull;
  // Accumulated until the next step.
  Vec3 force{0.0f}, accel{0.0f}, impulse{0.0f}, dv{0.0f};
  Vec3 torque{0.0f}, angAccel{0.0f}, angImpulse{0.0f}, dw{0.0f};
  bool hasMovePos = false, hasMoveRot = false;
  Vec3 movePos{0.0f};
  Quat moveRot{1, 0, 0, 0};
  Vec3 preStepVelocity{0.0f};
  // Render interpolation.
  Vec3 prevPos{0.0f}, curPos{0.0f};
  Quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
  bool hasPrev = false;
  bool renderMoved = false;
  uint64_t renderStamp = 0;
};

/// One touching point between two colliders found after a step.
struct ContactEntry {
  uint64_t a = 0, b = 0;  // collider keys, a < b
  ColliderSlot* sa = nullptr;
  ColliderSlot* sb = nullptr;
  Vec3 point{0.0f};
  Vec3 normalTowardA{0.0f};
  float distance = 0.0f;
  bool trigger = false;
};

// An enter event gathered after a step, sent once the touching pairs are updated. Its contact
// points (normals toward a) sit in World::eventContacts_.
struct PendingEvent {
  bool trigger = false;
  Ref<Collider> a, b;
  Ref<Rigidbody> ra, rb;
  Vec3 va{0.0f}, vb{0.0f};
  size_t firstContact = 0, contactCount = 0;
};

struct PairKey {
  uint64_t a = 0, b = 0;
  bool operator==(const PairKey&) const = default;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};

/// Settings that outlive reset(): layer names, the collision matrix, gravity.
struct Settings {
  std::array<std::string, 32> layerNames{};
  std::array<uint32_t, 32> collides{};  // bit j of row i: layers i and j touch
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  Settings();
  bool layersCollide(int a, int b) const;
  static Settings& get();
};

class Dispatcher;
class PairFilter;

/// The one world. Created on first use, dropped by Physics::reset().
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& get();
  static World* peek();  // nullptr when none exists
  static void destroy();

  void addBody(Rigidbody* rb);
  void removeBody(Rigidbody* rb);
  void addCollider(Collider* c);
  void removeCollider(Collider* c);
  void addWheel(WheelCollider* w);
  void removeWheel(WheelCollider* w);

  // Body settings while in the world.
  void applyKinematic(BodySlot& s);
  void applyGravity(BodySlot& s);
  void applyMass(BodySlot& s);
  void applyConstraints(BodySlot& s);
  void setGravity(const Vec3& g);

  /// Brings Bullet up to date with the components: attachments, shapes, transform writes.
  void sync();
  void step(float dt);
  void beginRender(float alpha);
  void endRender();

  bool raycast(const Vec3& origin, const Vec3& dir, float maxDistance, LayerMask mask,
               RaycastHit* hit, const BodySlot* exclude = nullptr, int layerForMatrix = -1);
  bool sphereCast(const Vec3& origin, float radius, const Vec3& dir, float maxDistance,
                  LayerMask mask, RaycastHit* hit);

  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  uint64_t steps() const { return steps_; }
  const PhysicsProfile& profile() const { return profile_; }

  /// The collider a collision object (and compound child index) stands for.
  static ColliderSlot* colliderOf(const btCollisionObject* o, int childIndex);

 private:
  void resolveAttachments();
  void rebuildShape(ColliderSlot& c);
  void rebuildBody(BodySlot& b);
  void removeOwnObject(ColliderSlot& c);
  void detachFromBody(ColliderSlot& c);
  void removeFromWorld(BodySlot& b);
  void addToWorld(BodySlot& b);
  void syncPoses();
  void applyForces(float dt);
  void updateWheels(float dt);
  void writeBack();
  /// Validation tier: every body's pose and velocity are finite after a step.
  void validateBodies() const;
  void collectContacts();
  void dispatchEvents();
  BodySlot* slotFor(const Rigidbody* rb) const;
  static BodySlot* nearestBody(const Transform& from);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<PairFilter> filter_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<std::unique_ptr<BodySlot>> bodies_;
  std::vector<std::unique_ptr<ColliderSlot>> colliders_;
  std::vector<WheelCollider*> wheels_;
  bool structureDirty_ = true;
  bool rendering_ = false;
  uint64_t steps_ = 0;
  PhysicsProfile profile_;

  // Scratch storage kept across steps so that a running game does not allocate here.
  std::vector<std::vector<ColliderSlot*>> wanted_;  // resolveAttachments: children per body
  std::vector<std::unique_ptr<ColliderSlot>> spareColliders_;
  std::vector<PendingEvent> events_;
  std::vector<ContactPoint> eventContacts_;
  std::vector<ContactPoint> sideContacts_;
  uint64_t serial_ = 0;  // this world among the worlds of the process
  uint64_t nextColliderSeq_ = 0;

  std::vector<ContactEntry> contacts_;
  std::vector<PairKey> touching_;  // pairs touching after the last step, sorted
  std::vector<PairKey> touchingNext_;
};

}  // namespace dg::physics_detail
