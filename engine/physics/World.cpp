/*
 * Runs a Bullet dynamics world beneath the game's Rigidbody, Collider, WheelCollider and Transform
 * components. Adding or removing a component edits the slot lists and marks the structure dirty;
 * sync() later decides which collider belongs to which body, rebuilds outdated shapes, then
 * bodies. step() calls sync(), applies move targets, wheels and gathered forces, simulates, writes
 * poses back to the Transforms, and then turns contacts into enter events. Transform stamps,
 * compared with those kept in the slots, tell a write by the game from one made here.
 * beginRender() and endRender() bracket drawing with interpolated poses that must be undone before
 * physics reads the Transforms again.
 */
#include "engine/physics/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/MeshCollider.h"

namespace dg::physics_detail {
namespace {

// Held through a pointer so that destroy() can empty it, peek() can report that there is no world,
// and a later get() can build a fresh one.
std::unique_ptr<World>& instance() {
  static std::unique_ptr<World> w;
  return w;
}

// Latest write to `from` or any ancestor below `stop` (exclusive).
uint64_t chainStamp(const Transform* from, const Transform* stop) {
  // Stays 0 when `from` is `stop` itself, so a collider on its body's own GameObject has a
  // constant stamp and the body's movement does not disturb its offset.
  uint64_t s = 0;
  for (const Transform* t = from; t && t != stop; t = t->parent()) s = std::max(s, t->stamp());
  return s;
}

btTransform poseOf(const Transform& t) {
  return btTransform(bt(t.rotation()), bt(t.position()));
}

// Mirrored objects have negative scale on some axis; the absolute value keeps box and sphere sizes
// positive.
Vec3 absScale(const Transform& t) {
  const Vec3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Bullet multiplies the two sides' friction and restitution; storing square roots makes the
// combined value their geometric mean (equal materials keep their value).
float combineRoot(float v) {
  // With frictions 0.25 and 1.0 the stored values are 0.5 and 1.0, and Bullet's product is 0.5.
  // Zero and negative input gives 0, which keeps NaN out of the solver.
  return v > 0.0f ? std::sqrt(v) : 0.0f;
}

// What the pair rules need to know about one side. A null body means scenery, including triggers
// that ride on no body.
struct SideInfo {
  BodySlot* body = nullptr;  // body the object moves with
  bool dynamic = false;
  bool trigger = false;
  bool solid = true;  // has something to touch with
  int layer = 0;
};

// The user index says which slot type the user pointer holds, and whatever is not kBodyObject is
// read as a ColliderSlot. Every object added to the world must therefore have both set beforehand.
SideInfo infoOf(const btCollisionObject* o) {
  SideInfo s;
  if (o->getUserIndex() == kBodyObject) {
    auto* b = static_cast<BodySlot*>(o->getUserPointer());
    s.body = b;
    s.dynamic = !b->body->isKinematic();
    // A body without solid colliders carries only an empty shape, so its pairs are dropped before
    // any narrow-phase work.
    s.solid = !b->children.empty();
    s.layer = b->body->gameObject().layer();
  } else {
    auto* c = static_cast<ColliderSlot*>(o->getUserPointer());
    s.body = c->body;
    // The flag the object was built with, not the collider's current one: a change made since the
    // last sync() has not reached Bullet yet.
    s.trigger = c->builtTrigger;
    s.layer = c->collider->gameObject().layer();
  }
  return s;
}

// Which pairs may touch: never two parts of one body, never two pieces of scenery, solid pairs
// only when one side is dynamic (nothing else would react), and the layer matrix. Kinematic
// bodies meet static triggers here, which Bullet's default filter would drop.
bool pairAllowed(const btCollisionObject* o0, const btCollisionObject* o1) {
  const SideInfo a = infoOf(o0), b = infoOf(o1);
  if (!a.solid || !b.solid) return false;
  // A trigger riding on a body is a separate object but reports the same body, so it does not fire
  // against the car it is mounted on.
  if (a.body && a.body == b.body) return false;
  if (!a.body && !b.body) return false;
  // A kinematic platform against a static wall is dropped here, while the same platform against a
  // static trigger passes on to the layer test.
  if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
  return Settings::get().layersCollide(a.layer, b.layer);
}

constexpr float kTouchSlop = 0.01f;  // metres of separation that still count as touching

// Calls the enter hook on the target's components. Hooks may add or remove components, so the loop
// goes by index and rereads the size: ones added during the loop lie past n and miss this event,
// and a shrunken list is not overrun.
void deliver(GameObject& target, bool trigger, Collider& other, Collision* col) {
  if (target.destroyed()) return;
  const auto& cs = target.components();
  const size_t n = cs.size();
  for (size_t i = 0; i < n && i < cs.size(); ++i) {
    Component* c = cs[i].get();
    if (!c->isActiveAndEnabled() || c->destroyed()) continue;
    if (trigger)
      c->OnTriggerEnter(other);
    else
      c->OnCollisionEnter(*col);
  }
}

// contacts: the world's scratch list, swapped into the Collision for the hooks and back out, so
// its storage is kept from step to step.
void sendSide(Collider& self, Rigidbody* selfBody, Collider& other, Rigidbody* otherBody,
              bool trigger, const Vec3& vSelf, const Vec3& vOther,
              std::vector<ContactPoint>& contacts, bool flip) {
  Collision col;
  // Swapped in for triggers too (empty then), so that the swap back below always returns the
  // storage it took instead of handing it to col to be freed.
  col.contacts.swap(contacts);
  // A trigger hook receives only the other collider, so the Collision stays unfilled. For solids
  // the velocity is the other's minus our own: at 10 along z against a wall, relativeVelocity is
  // -10 along z.
  if (!trigger) {
    col.collider = &other;
    col.rigidbody = otherBody;
    col.gameObject = &other.gameObject();
    col.transform = &other.transform();
    col.relativeVelocity = vOther - vSelf;
    // Stored normals point toward the pair's first collider; the second one's hooks get them
    // reversed, so that for both sides they point toward the receiver.
    if (flip)
      for (ContactPoint& p : col.contacts) p.normal = -p.normal;
  }
  // A destructor returns the storage however the function is left, even when a hook throws. It is
  // declared after col and so runs while col still exists.
  struct GiveBack {
    Collision& col;
    std::vector<ContactPoint>& to;
    ~GiveBack() { to.swap(col.contacts); }
  } giveBack{col, contacts};
  // The first round of hooks may destroy the other collider, so this handle is tested before the
  // second round.
  Ref<Collider> otherRef(&other);
  GameObject& own = self.gameObject();
  deliver(own, trigger, other, &col);
  // The collider's own GameObject hears first, then the body's when that is a different one.
  // Without the comparison, a collider sitting beside its Rigidbody would get the event twice.
  if (selfBody && &selfBody->gameObject() != &own && otherRef)
    deliver(selfBody->gameObject(), trigger, other, &col);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Settings::Settings() {
  layerNames[0] = "Default";
  layerNames[2] = "Ignore Raycast";
  collides.fill(0xFFFFFFFFu);
}

// Tests bit b of row a. Only one row is read, so the answer is the same for both argument orders
// only while the matrix is symmetric: clearing bit 5 in row 3 also needs bit 3 cleared in row 5.
// Layers outside 0 to 31 collide with everything, which also keeps the index and shift in range.
bool Settings::layersCollide(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (collides[static_cast<size_t>(a)] >> b) & 1u;
}

Settings& Settings::get() {
  static Settings s;
  return s;
}

class Dispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  // Bullet asks this for cached pairs on every step, so a body that turns kinematic or changes
  // layer is judged anew even if its pair was accepted earlier.
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return pairAllowed(a, b);
  }
};

// The solver's work lists are sized at set-up for a pile-up of cars, so that the first big one
// in a race does not grow them.
class Solver : public btSequentialImpulseConstraintSolver {
 public:
  Solver() {
    m_tmpSolverBodyPool.reserve(32);
    m_tmpSolverContactConstraintPool.reserve(128);
    m_tmpSolverContactFrictionConstraintPool.reserve(256);
    m_orderTmpConstraintPool.reserve(128);
    m_orderFrictionConstraintPool.reserve(256);
  }
};

class PairFilter : public btOverlapFilterCallback {
 public:
  // Asked when two bounding boxes start to overlap. Once installed it replaces Bullet's group and
  // mask test, so the 1 and -1 passed when objects are added filter nothing.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return pairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                       static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

World::World() {
  installBulletMemory();  // before Bullet allocates anything
  // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, built (and so
  // resident) up front: about 4 MB. A race has a few dozen pairs at once; past the pools Bullet
  // takes its memory from the free lists above, so a busier scene still never waits on the heap.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 512;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<Dispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  filter_ = std::make_unique<PairFilter>();
  // The pair cache keeps a raw pointer, which is why filter_ is a member rather than a local.
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  solver_ = std::make_unique<Solver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_.get());
  world_->setGravity(bt(Settings::get().gravity));
  // Scenery keeps its bounds until it is moved (we refresh those ourselves).
  world_->setForceUpdateAllAabbs(false);
  contacts_.reserve(256);
  touching_.reserve(128);
  touchingNext_.reserve(128);
  static uint64_t worlds = 0;
  // Gives each World its own number, so addCollider() can tell whether a collider's sequence
  // number came from this world or an earlier one.
  serial_ = ++worlds;
  events_.reserve(32);
  eventContacts_.reserve(256);
  sideContacts_.reserve(256);
  spareColliders_.reserve(64);
}

// Bullet holds raw pointers to our objects, so they leave the world before the slots that own them
// are freed. Components outlive the world: their slot pointers are cleared, which turns later
// remove calls into no-ops, and velocities are copied back so that a body registered again carries
// on at its old speed.
World::~World() {
  for (auto& c : colliders_) {
    if (c->inWorld) world_->removeCollisionObject(c->object.get());
    c->collider->slot_ = nullptr;
  }
  for (auto& b : bodies_) {
    if (b->inWorld) world_->removeRigidBody(b->rb.get());
    b->body->velocity_ = toVec(b->rb->getLinearVelocity());
    b->body->angularVelocity_ = toVec(b->rb->getAngularVelocity());
    b->body->slot_ = nullptr;
  }
  for (WheelCollider* w : wheels_) w->registered_ = false;
  colliders_.clear();
  bodies_.clear();
  world_.reset();
}

World& World::get() {
  auto& w = instance();
  if (!w) w = std::make_unique<World>();
  return *w;
}
// Unlike get() this does not create a world, so callers must handle null.
World* World::peek() {
  return instance().get();
}
void World::destroy() {
  instance().reset();
}

// --- registration ----------------------------------------------------------------------------

void World::addBody(Rigidbody* r) {
  // Registration is idempotent. The body is not placed in the Bullet world here; that happens when
  // sync() rebuilds it.
  if (r->slot_) return;
  auto s = std::make_unique<BodySlot>();
  s->body = r;
  s->id = r->id();
  // Bullet needs a shape from the start, and the colliders are only known after
  // resolveAttachments(). The same empty shape is put back whenever the compound is taken apart.
  s->empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(r->mass_, nullptr, s->empty.get());
  s->rb = std::make_unique<btRigidBody>(info);
  s->rb->setUserIndex(kBodyObject);
  s->rb->setUserPointer(s.get());
  // Bodies are kept from falling asleep, so one at rest is still simulated and reacts when its
  // support goes away.
  s->rb->setActivationState(DISABLE_DEACTIVATION);
  s->rb->setSleepingThresholds(0.0f, 0.0f);
  const btTransform pose = poseOf(r->transform());
  s->rb->setWorldTransform(pose);
  // Both poses start equal, because Bullet derives a kinematic body's velocity from the difference
  // between them.
  s->rb->setInterpolationWorldTransform(pose);
  s->rb->setLinearVelocity(bt(r->velocity_));
  s->rb->setAngularVelocity(bt(r->angularVelocity_));
  // Taking the stamp along with the pose keeps syncPoses() from treating the first step as a
  // teleport.
  s->stamp = r->transform().worldStamp();
  r->slot_ = s.get();
  bodies_.push_back(std::move(s));
  structureDirty_ = true;
}

void World::removeBody(Rigidbody* r) {
  BodySlot* s = r->slot_;
  if (!s) return;
  // Must come before the erase below, which frees the rigid body that Bullet points to.
  removeFromWorld(*s);
  r->velocity_ = toVec(s->rb->getLinearVelocity());
  r->angularVelocity_ = toVec(s->rb->getAngularVelocity());
  // The colliders outlive this slot. Until the next resolveAttachments() finds them another body
  // or makes them scenery, they must not point at freed memory.
  for (ColliderSlot* c : s->children) c->body = nullptr;
  for (ColliderSlot* c : s->triggers) c->body = nullptr;
  r->slot_ = nullptr;
  bodies_.erase(
      std::find_if(bodies_.begin(), bodies_.end(), [s](auto& p) { return p.get() == s; }));
  structureDirty_ = true;
}

void World::addCollider(Collider* c) {
  if (c->slot_) return;
  std::unique_ptr<ColliderSlot> s;
  if (!spareColliders_.empty()) {
    s = std::move(spareColliders_.back());
    spareColliders_.pop_back();
  } else {
    s = std::make_unique<ColliderSlot>();
  }
  s->collider = c;
  s->id = c->id();
  // A collider switched off and on again in the same world keeps its number. Contact order and the
  // touching pairs are keyed by it, so re-enabling between two steps does not make a lasting
  // contact look new.
  if (c->seqWorld_ != serial_) {
    c->seqWorld_ = serial_;
    c->seq_ = ++nextColliderSeq_;
  }
  s->seq = c->seq_;
  c->slot_ = s.get();
  colliders_.push_back(std::move(s));
  structureDirty_ = true;
}

void World::removeCollider(Collider* c) {
  ColliderSlot* s = c->slot_;
  if (!s) return;
  // The object leaves the world and the body's compound is emptied first, since both point at the
  // shape that resetting the slot destroys.
  removeOwnObject(*s);
  detachFromBody(*s);
  c->slot_ = nullptr;
  const auto it =
      std::find_if(colliders_.begin(), colliders_.end(), [s](auto& p) { return p.get() == s; });
  std::unique_ptr<ColliderSlot> freed = std::move(*it);
  colliders_.erase(it);
  *freed = ColliderSlot{};  // drops the shape and object now
  spareColliders_.push_back(std::move(freed));
  structureDirty_ = true;
}

void World::addWheel(WheelCollider* w) {
  if (w->registered_) return;
  w->registered_ = true;
  wheels_.push_back(w);
  structureDirty_ = true;
}

void World::removeWheel(WheelCollider* w) {
  if (!w->registered_) return;
  w->registered_ = false;
  wheels_.erase(std::remove(wheels_.begin(), wheels_.end(), w), wheels_.end());
  // The per-body lists hold raw pointers too; waiting for the next resolveAttachments() would
  // leave a dangling wheel in them until then.
  for (auto& b : bodies_)
    b->wheels.erase(std::remove(b->wheels.begin(), b->wheels.end(), w), b->wheels.end());
  structureDirty_ = true;
}

BodySlot* World::slotFor(const Rigidbody* rb) const {
  return rb ? rb->slot_ : nullptr;
}

// --- structure -------------------------------------------------------------------------------

void World::removeFromWorld(BodySlot& b) {
  if (!b.inWorld) return;
  world_->removeRigidBody(b.rb.get());
  b.inWorld = false;
}

void World::addToWorld(BodySlot& b) {
  if (b.inWorld) return;
  world_->addRigidBody(b.rb.get(), 1, -1);
  b.rb->forceActivationState(DISABLE_DEACTIVATION);
  b.inWorld = true;
}

void World::removeOwnObject(ColliderSlot& c) {
  if (!c.inWorld) return;
  world_->removeCollisionObject(c.object.get());
  c.inWorld = false;
}

// Undoes either kind of attachment: a solid collider is a child of the body's compound, a trigger
// is only listed. In the first case the body stays out of the world, marked dirty, until
// rebuildBody() puts it back.
void World::detachFromBody(ColliderSlot& c) {
  BodySlot* b = c.body;
  if (!b) return;
  auto it = std::find(b->children.begin(), b->children.end(), &c);
  if (it != b->children.end()) {
    // The compound still points at our shape: take the body out and empty it now, rebuild later.
    removeFromWorld(*b);
    if (b->compound) {
      while (b->compound->getNumChildShapes() > 0)
        b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
    }
    b->rb->setCollisionShape(b->empty.get());
    b->children.erase(it);
    b->dirty = true;
  }
  b->triggers.erase(std::remove(b->triggers.begin(), b->triggers.end(), &c), b->triggers.end());
  c.body = nullptr;
}

// Searches the object itself first, then its ancestors. Rigidbodies without a slot are passed
// over, so a collider under an unregistered body attaches to the next registered one above.
BodySlot* World::nearestBody(const Transform& from) {
  for (const Transform* t = &from; t; t = t->parent())
    for (auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->slot_ && !rb->destroyed())
        return rb->slot_;
  return nullptr;
}

void World::resolveAttachments() {
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    b.wheels.clear();
    b.triggers.clear();
  }
  // Who belongs where now.
  if (wanted_.size() < bodies_.size()) wanted_.resize(bodies_.size());
  for (size_t i = 0; i < bodies_.size(); ++i) wanted_[i].clear();
  std::vector<std::vector<ColliderSlot*>>& wanted = wanted_;
  for (auto& cp : colliders_) {
    ColliderSlot& c = *cp;
    Collider& col = *c.collider;
    BodySlot* body = nearestBody(col.transform());
    if (body && dynamic_cast<MeshCollider*>(&col)) {
      static bool logged = false;
      if (!logged) {
        logged = true;
        Log::warning(
            "physics: MeshCollider on '%s' sits under a Rigidbody; it stays static scenery",
            col.gameObject().name().c_str());
      }
      body = nullptr;
    }
    // Scenery and triggers each get a collision object of their own; a solid collider under a body
    // becomes part of that body's compound instead.
    const bool own = body == nullptr || col.isTrigger();
    if (c.body != body || own != c.ownObject()) {
      detachFromBody(c);
      removeOwnObject(c);
      c.object.reset();
      c.body = body;
      c.builtVersion = 0;  // shape, offset and object are built anew
    }
    // A parent between collider and body may have changed, so this impossible stamp makes sync()
    // work out the offset again even if nothing was written.
    c.stamp = ~0ull;
    if (body) {
      const size_t bi =
          static_cast<size_t>(std::find_if(bodies_.begin(), bodies_.end(),
                                           [body](auto& p) { return p.get() == body; }) -
                              bodies_.begin());
      if (own)
        body->triggers.push_back(&c);
      else
        wanted[bi].push_back(&c);
    }
  }
  for (size_t i = 0; i < bodies_.size(); ++i) {
    BodySlot& b = *bodies_[i];
    // Order counts as well as membership: a contact's child index is looked up in children, so
    // that list and the compound must line up one to one.
    if (wanted[i] != b.children) {
      removeFromWorld(b);
      if (b.compound)
        while (b.compound->getNumChildShapes() > 0)
          b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
      b.rb->setCollisionShape(b.empty.get());
      b.children.swap(wanted[i]);  // the old list's storage serves the next pass
      b.dirty = true;
    }
  }
  for (WheelCollider* w : wheels_)
    if (BodySlot* b = nearestBody(w->transform())) b->wheels.push_back(w);
  structureDirty_ = false;
}

// Replaces the collider's shape. A compound child only gets its shape and offset here, and its
// body is marked dirty for rebuildBody(); a collider with its own object is back in the world on
// return.
void World::rebuildShape(ColliderSlot& c) {
  Collider& col = *c.collider;
  const ShapeDesc d = col.shape();
  const Vec3 scale = absScale(col.transform());
  if (c.body && !c.ownObject() && !col.isTrigger()) {
    // Compound child: empty the compound before the old shape goes.
    BodySlot& b = *c.body;
    removeFromWorld(b);
    if (b.compound)
      while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    b.rb->setCollisionShape(b.empty.get());
    b.dirty = true;
  }
  // Freed from the outside in: the object uses the shape, the shape reads the index arrays, and
  // those point into the mesh data.
  removeOwnObject(c);
  c.shape.reset();
  c.meshArrays.reset();
  c.mesh.reset();
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      // Flat boxes keep at least a millimetre of half size on each axis, so no axis degenerates to
      // zero.
      Vec3 half = glm::max(d.size * scale * 0.5f, Vec3(0.001f));
      auto box = std::make_unique<btBoxShape>(bt(half));
      // The margin must stay well inside the thinnest side. Half sizes 1, 0.5 and 0.1 give
      // min(0.04, 0.02) = 0.02, while a cube with half size 1 gets the full 0.04.
      box->setMargin(std::min(0.04f, 0.2f * std::min(half.x, std::min(half.y, half.z))));
      c.shape = std::move(box);
      break;
    }
    case ShapeDesc::Kind::Sphere: {
      // A sphere cannot be stretched, so the largest axis wins: radius 0.5 under scale (1, 2, 1)
      // becomes 1.0.
      const float s = std::max(scale.x, std::max(scale.y, scale.z));
      c.shape = std::make_unique<btSphereShape>(std::max(0.001f, d.radius * s));
      break;
    }
    case ShapeDesc::Kind::Mesh: {
      // An empty shape rather than none: sync() rebuilds a collider whose shape is null, so a
      // missing mesh would otherwise be rebuilt on every step.
      if (!d.mesh || d.mesh->indices.size() < 3) {
        c.shape = std::make_unique<btEmptyShape>();
        break;
      }
      // Bullet reads vertices and indices in place, so the slot holds on to the mesh for as long
      // as the shape exists. Indices beyond the last full triangle are ignored: 8 indices make 2
      // triangles.
      c.mesh = d.mesh;
      btIndexedMesh im;
      im.m_numTriangles = static_cast<int>(d.mesh->indices.size() / 3);
      im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d.mesh->indices.data());
      im.m_triangleIndexStride = 3 * sizeof(uint32_t);
      im.m_numVertices = static_cast<int>(d.mesh->vertices.size());
      im.m_vertexBase = reinterpret_cast<const unsigned char*>(d.mesh->vertices.data());
      im.m_vertexStride = sizeof(Vec3);
      im.m_indexType = PHY_INTEGER;
      im.m_vertexType = PHY_FLOAT;
      c.meshArrays = std::make_unique<btTriangleIndexVertexArray>();
      c.meshArrays->addIndexedMesh(im, PHY_INTEGER);
      auto shape = std::make_unique<btBvhTriangleMeshShape>(c.meshArrays.get(), true, true);
      // Scaling makes Bullet build its bounding tree a second time, so it is skipped for unscaled
      // meshes.
      if (scale != Vec3(1.0f)) shape->setLocalScaling(bt(scale));
      c.shape = std::move(shape);
      break;
    }
  }
  c.builtVersion = col.version();
  c.builtScale = scale;
  c.builtTrigger = col.isTrigger();
  c.stamp = ~0ull;
  const btTransform centre(btQuaternion::getIdentity(), bt(d.center * scale));
  if (c.body && !col.isTrigger()) {
    // The collider's pose as seen from the body. With no rotation, a body at x = 10 and a collider
    // at x = 12 give an offset of 2. Scale needs no extra factor, because both positions are
    // already in world space.
    const btTransform rel = poseOf(c.body->body->transform()).inverse() * poseOf(col.transform());
    c.local = rel * centre;
    return;
  }
  // Own object: scenery, or a trigger (following its body when it has one).
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  // Index and pointer must be set before addCollisionObject(), since the pair filter reads them as
  // soon as overlaps are found.
  c.object->setUserIndex(kColliderObject);
  c.object->setUserPointer(&c);
  c.object->setFriction(combineRoot(col.material().friction));
  c.object->setRestitution(combineRoot(col.material().bounciness));
  // Bullet still produces contact points for such an object but does not push anything apart, and
  // those points are what collectContacts() reads.
  int flags = col.isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  if (c.body) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    c.object->setActivationState(DISABLE_DEACTIVATION);
    c.local = poseOf(c.body->body->transform()).inverse() * poseOf(col.transform()) * centre;
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    c.local = centre;
  }
  c.object->setCollisionFlags(flags);
  c.object->setWorldTransform(poseOf(col.transform()) * centre);
  world_->addCollisionObject(c.object.get(), 1, -1);
  // Bullet's per-step bounds update passes over sleeping objects, so scenery costs nothing there;
  // sync() refreshes its bounds when it moves.
  if (!c.body) c.object->setActivationState(ISLAND_SLEEPING);
  world_->updateSingleAabb(c.object.get());
  c.inWorld = true;
}

void World::rebuildBody(BodySlot& b) {
  removeFromWorld(b);
  if (!b.children.empty()) {
    if (!b.compound)
      b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    while (b.compound->getNumChildShapes() > 0)
      b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    // Added in list order, so child index i in a contact means children[i].
    for (ColliderSlot* c : b.children) b.compound->addChildShape(c->local, c->shape.get());
    b.rb->setCollisionShape(b.compound.get());
    // A body has a single friction and restitution in Bullet, so the first collider's material
    // stands for the whole compound.
    const PhysicsMaterial& m = b.children.front()->collider->material();
    b.rb->setFriction(combineRoot(m.friction));
    b.rb->setRestitution(combineRoot(m.bounciness));
  } else {
    b.rb->setCollisionShape(b.empty.get());
  }
  applyMass(b);
  applyKinematic(b);
  applyGravity(b);
  applyConstraints(b);
  b.dirty = false;
  addToWorld(b);
}

void World::applyMass(BodySlot& b) {
  Rigidbody& r = *b.body;
  if (r.isKinematic()) {
    b.rb->setMassProps(0.0f, btVector3(0, 0, 0));
    // Zero mass makes Bullet flag the body as static; a kinematic body must lose that flag to be
    // treated as moving.
    b.rb->setCollisionFlags(b.rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
  } else {
    // The inertia of a solid cube with side 1, used when there is no collider to compute it from:
    // mass 12 gives 2 about each axis.
    btVector3 inertia(r.mass_ / 6.0f, r.mass_ / 6.0f, r.mass_ / 6.0f);
    if (!b.children.empty()) b.compound->calculateLocalInertia(r.mass_, inertia);
    b.rb->setMassProps(r.mass_, inertia);
  }
  b.rb->updateInertiaTensor();
}

void World::applyKinematic(BodySlot& b) {
  // Bullet sorts bodies into static and moving ones when they are added, so the flags are changed
  // while the body is out.
  const bool wasIn = b.inWorld;
  removeFromWorld(b);
  const btVector3 v = b.rb->getLinearVelocity(), w = b.rb->getAngularVelocity();
  applyMass(b);
  int flags = b.rb->getCollisionFlags();
  if (b.body->isKinematic()) {
    // Kinematic but not static: Bullet then keeps deriving its velocity from the moves.
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
  } else {
    flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  }
  if (b.children.empty())
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.rb->setCollisionFlags(flags);
  // Starting from rest, a kinematic body is seen as still until it is moved.
  b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
  b.rb->setLinearVelocity(v);
  b.rb->setAngularVelocity(w);
  b.rb->setActivationState(DISABLE_DEACTIVATION);
  applyGravity(b);
  // A dirty body stays out, because its shape is not ready; rebuildBody() adds it once it is.
  if (wasIn && !b.dirty) addToWorld(b);
}

void World::applyGravity(BodySlot& b) {
  int flags = b.rb->getFlags();
  if (b.body->useGravity()) {
    // This flag also governs what Bullet does itself: when a body is added or world gravity
    // changes, Bullet assigns the world's value unless the flag is set.
    b.rb->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
    b.rb->setGravity(bt(Settings::get().gravity));
  } else {
    b.rb->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
    b.rb->setGravity(btVector3(0, 0, 0));
  }
}

void World::applyConstraints(BodySlot& b) {
  const uint32_t f = b.body->constraints();
  // One factor per world axis. FreezePositionY alone gives (1, 0, 1), so neither gravity nor
  // contacts can change the vertical velocity.
  b.rb->setLinearFactor(btVector3(f & FreezePositionX ? 0 : 1, f & FreezePositionY ? 0 : 1,
                                  f & FreezePositionZ ? 0 : 1));
  b.rb->setAngularFactor(btVector3(f & FreezeRotationX ? 0 : 1, f & FreezeRotationY ? 0 : 1,
                                   f & FreezeRotationZ ? 0 : 1));
}

void World::setGravity(const Vec3& g) {
  // Stored in the settings as well, so a World created later starts with the same value.
  Settings::get().gravity = g;
  world_->setGravity(bt(g));
  for (auto& b : bodies_) applyGravity(*b);
}

// --- per step --------------------------------------------------------------------------------

void World::sync() {
  if (structureDirty_) resolveAttachments();
  for (auto& cp : colliders_) {
    ColliderSlot& c = *cp;
    Collider& col = *c.collider;
    bool rebuild = c.builtVersion != col.version() || c.builtTrigger != col.isTrigger() || !c.shape;
    const Transform* stop = c.body ? &c.body->body->transform() : nullptr;
    // A collider on a body watches only the transforms below that body, since the body's own
    // motion leaves the offset unchanged. Scenery watches its whole world pose.
    const uint64_t s = c.body ? chainStamp(&col.transform(), stop) : col.transform().worldStamp();
    if (s != c.stamp) {
      // Scale is baked into the shape, so a new scale needs a rebuild, whereas movement only needs
      // a new offset or pose.
      if (absScale(col.transform()) != c.builtScale) rebuild = true;
      if (!rebuild) {
        const ShapeDesc d = col.shape();
        const btTransform centre(btQuaternion::getIdentity(), bt(d.center * c.builtScale));
        if (c.body) {
          // Offsets inside the body changed: take the new relative pose.
          const btTransform rel =
              poseOf(c.body->body->transform()).inverse() * poseOf(col.transform()) * centre;
          c.local = rel;
          if (!c.ownObject()) {
            const auto it = std::find(c.body->children.begin(), c.body->children.end(), &c);
            // A dirty compound is refilled from c.local anyway, and its child indices may not
            // match the list yet.
            if (it != c.body->children.end() && c.body->compound && !c.body->dirty) {
              c.body->compound->updateChildTransform(
                  static_cast<int>(it - c.body->children.begin()), rel, true);
            }
          }
        } else if (c.object) {
          c.object->setWorldTransform(poseOf(col.transform()) * centre);
          if (c.inWorld) world_->updateSingleAabb(c.object.get());
        }
      }
      c.stamp = s;
    }
    if (rebuild) {
      rebuildShape(c);
      c.stamp = s;
    }
  }
  // Comes after the collider loop because rebuildBody() reads the shapes and offsets produced
  // there.
  for (auto& b : bodies_)
    if (b->dirty) rebuildBody(*b);
  // During rendering the Transforms hold interpolated poses, and copying those into Bullet would
  // set the simulation back.
  if (!rendering_) syncPoses();
}

void World::syncPoses() {
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    const Transform& t = b.body->transform();
    const uint64_t ws = t.worldStamp();
    // A stamp that differs from the one we left means somebody else wrote the Transform. The body
    // is teleported with its velocity kept, and dropping hasPrev stops rendering from sweeping it
    // across the gap.
    if (ws != b.stamp) {
      const btTransform pose = poseOf(t);
      b.rb->setWorldTransform(pose);
      b.rb->setInterpolationWorldTransform(pose);
      if (b.inWorld) world_->updateSingleAabb(b.rb.get());
      b.stamp = ws;
      b.hasPrev = false;
    }
  }
}

void World::applyForces(float dt) {
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    Rigidbody& r = *b.body;
    const bool dyn = !r.isKinematic() && b.inWorld;
    if (dyn) {
      const float invMass = 1.0f / r.mass_;
      Vec3 v = toVec(b.rb->getLinearVelocity());
      // Force and acceleration act over dt, impulse and velocity change at once. With mass 2 and
      // dt 0.02, a force of 10 adds 0.1 and an impulse of 4 adds 2.
      v += (b.force * invMass + b.accel) * dt + b.impulse * invMass + b.dv;
      Vec3 w = toVec(b.rb->getAngularVelocity());
      const btMatrix3x3& invI = b.rb->getInvInertiaTensorWorld();
      // Torque and angular impulse pass through the world-space inverse inertia; angular
      // acceleration and velocity change skip it, so mass distribution does not affect them.
      w += toVec(invI * bt(b.torque * dt + b.angImpulse)) + b.angAccel * dt + b.dw;
      // Drag the way the game tunes it: v / (1 + drag * dt).
      v /= 1.0f + r.drag_ * dt;
      w /= 1.0f + r.angularDrag_ * dt;
      const uint32_t f = r.constraints();
      // Bullet's axis factors only scale changes of velocity; motion already present on a frozen
      // axis has to be cleared here.
      if (f & FreezePositionX) v.x = 0;
      if (f & FreezePositionY) v.y = 0;
      if (f & FreezePositionZ) v.z = 0;
      if (f & FreezeRotationX) w.x = 0;
      if (f & FreezeRotationY) w.y = 0;
      if (f & FreezeRotationZ) w.z = 0;
      b.rb->setLinearVelocity(bt(v));
      b.rb->setAngularVelocity(bt(w));
    }
    // Cleared for kinematic bodies and those outside the world too, so that forces do not pile up
    // and burst out when such a body becomes dynamic.
    b.force = b.accel = b.impulse = b.dv = Vec3(0.0f);
    b.torque = b.angAccel = b.angImpulse = b.dw = Vec3(0.0f);
  }
}

void World::step(float dt) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<float, std::milli>(b - a).count();
  };
  const Clock::time_point t0 = Clock::now();
  sync();
  // Kinematic targets: the body jumps there for collision tests, Bullet derives its velocity
  // from the move so that what it pushes sees the motion.
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    if (!b.hasMovePos && !b.hasMoveRot) continue;
    // Starts from the current pose, so a target with only a position keeps the rotation, and the
    // reverse.
    btTransform target = b.rb->getWorldTransform();
    if (b.hasMovePos) target.setOrigin(bt(b.movePos));
    if (b.hasMoveRot) target.setRotation(bt(glm::normalize(b.moveRot)));
    b.rb->setWorldTransform(target);
    // A kinematic body keeps its old interpolation pose, and that difference becomes its velocity:
    // 0.1 m in a 0.02 s step reads as 5 m/s. Other bodies get both poses, leaving no gap.
    if (!b.body->isKinematic()) b.rb->setInterpolationWorldTransform(target);
    if (b.inWorld) world_->updateSingleAabb(b.rb.get());
  }
  // Triggers that ride on a body follow its pose for this step.
  for (auto& bp : bodies_)
    for (ColliderSlot* c : bp->triggers)
      if (c->object) c->object->setWorldTransform(bp->rb->getWorldTransform() * c->local);
  const Clock::time_point t1 = Clock::now();
  updateWheels(dt);
  applyForces(dt);
  const Clock::time_point t2 = Clock::now();
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    // Kept for the collision hooks: after the solver has run, the impact speed is already gone
    // from the body's velocity.
    b.preStepVelocity = toVec(b.rb->getLinearVelocity());
    const btTransform& t = b.rb->getWorldTransform();
    b.prevPos = toVec(t.getOrigin());
    b.prevRot = toQuat(t.getRotation());
  }
  // With zero substeps allowed, Bullet takes one step of exactly dt and carries no remainder over,
  // so choosing a steady step length is up to the caller.
  world_->stepSimulation(dt, 0, dt);
  ++steps_;
  if constexpr (kValidate) validateBodies();
  // Runs before the events go out, so hooks see the Transforms as they are after the step.
  writeBack();
  const Clock::time_point t3 = Clock::now();
  collectContacts();
  dispatchEvents();
  profile_ = {ms(t0, t1), ms(t1, t2), ms(t2, t3), ms(t3, Clock::now())};
}

void World::validateBodies() const {
  for (const auto& bp : bodies_) {
    const btTransform& t = bp->rb->getWorldTransform();
    const btVector3 v = bp->rb->getLinearVelocity();
    const btVector3 w = bp->rb->getAngularVelocity();
    const btQuaternion q = t.getRotation();
    // One squared length covers all its components, since a NaN or infinity in any of them carries
    // into the sum.
    DG_ASSERT(std::isfinite(t.getOrigin().length2()) && std::isfinite(v.length2()) &&
                  std::isfinite(w.length2()) && std::isfinite(q.length2()),
              "a body's pose and velocity stay finite through a step");
  }
}

void World::writeBack() {
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    const bool moved = b.hasMovePos || b.hasMoveRot;
    // Targets last for one step, and are dropped even when the body is outside the world.
    b.hasMovePos = b.hasMoveRot = false;
    if (!b.inWorld) continue;
    const btTransform& t = b.rb->getWorldTransform();
    b.curPos = toVec(t.getOrigin());
    b.curRot = glm::normalize(toQuat(t.getRotation()));
    b.hasPrev = true;
    // A kinematic body that was given no target is left alone, because the game places it through
    // its Transform.
    if (!b.body->isKinematic() || moved)
      b.body->transform().setPositionAndRotation(b.curPos, b.curRot);
  }
  // Stamps after all writes, so a body under another body is not taken for teleported.
  for (auto& bp : bodies_) bp->stamp = bp->body->transform().worldStamp();
}

// Finds the collider behind one side of a contact. For a body, the child index selects it; an
// index out of range is resolved only when there is a single child, and otherwise the result is
// null and the contact is skipped. An object of its own ignores the index.
ColliderSlot* World::colliderOf(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kBodyObject) {
    auto* b = static_cast<BodySlot*>(o->getUserPointer());
    if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size()))
      return b->children[static_cast<size_t>(childIndex)];
    return b->children.size() == 1 ? b->children.front() : nullptr;
  }
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderSlot*>(o->getUserPointer());
  return nullptr;
}

void World::collectContacts() {
  contacts_.clear();
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      // Bullet keeps points for a while after surfaces part, with a positive distance. A gap of
      // 0.005 still counts for solids, but the test below demands real overlap for triggers.
      if (p.getDistance() > kTouchSlop) continue;
      ColliderSlot* a = colliderOf(m->getBody0(), p.m_index0);
      ColliderSlot* b = colliderOf(m->getBody1(), p.m_index1);
      if (!a || !b || a == b) continue;
      ContactEntry e;
      e.trigger = a->builtTrigger || b->builtTrigger;
      if (e.trigger && p.getDistance() > 0.0f) continue;
      e.a = a->seq;
      e.b = b->seq;
      e.sa = a;
      e.sb = b;
      e.point = toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      e.normalTowardA = toVec(p.m_normalWorldOnB);
      e.distance = p.getDistance();
      // The lower sequence number goes first, so a pair has one key whichever way round Bullet
      // reports it. The normal is reversed along with the swap to keep pointing toward a.
      if (e.a > e.b) {
        std::swap(e.a, e.b);
        std::swap(e.sa, e.sb);
        e.normalTowardA = -e.normalTowardA;
      }
      contacts_.push_back(e);
    }
  }
  std::sort(contacts_.begin(), contacts_.end(), [](const ContactEntry& x, const ContactEntry& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  });
}

// Sends an enter event for each pair that touches now but did not after the previous step. All
// events are gathered first, and hooks run only once the slots are no longer needed.
void World::dispatchEvents() {
  touchingNext_.clear();
  events_.clear();
  eventContacts_.clear();
  for (size_t i = 0; i < contacts_.size();) {
    // Sorting placed a pair's points side by side, so i to j spans one whole pair.
    size_t j = i;
    while (j < contacts_.size() && contacts_[j].a == contacts_[i].a &&
           contacts_[j].b == contacts_[i].b)
      ++j;
    const PairKey key{contacts_[i].a, contacts_[i].b};
    // Keys are appended in sorted order, which the binary search relies on in the next step. If
    // (1, 4) touched before and (1, 4) and (2, 3) touch now, only (2, 3) raises an event.
    touchingNext_.push_back(key);
    if (!std::binary_search(touching_.begin(), touching_.end(), key)) {
      const ContactEntry& e = contacts_[i];
      PendingEvent ev;
      ev.trigger = e.trigger;
      ev.a = Ref<Collider>(e.sa->collider);
      ev.b = Ref<Collider>(e.sb->collider);
      ev.ra = Ref<Rigidbody>(e.sa->body ? e.sa->body->body : nullptr);
      ev.rb = Ref<Rigidbody>(e.sb->body ? e.sb->body->body : nullptr);
      ev.va = e.sa->body ? e.sa->body->preStepVelocity : Vec3(0.0f);
      ev.vb = e.sb->body ? e.sb->body->preStepVelocity : Vec3(0.0f);
      // An index rather than a pointer, because eventContacts_ may move its storage as it grows.
      ev.firstContact = eventContacts_.size();
      if (!e.trigger)
        for (size_t k = i; k < j; ++k)
          eventContacts_.push_back(
              {contacts_[k].point, contacts_[k].normalTowardA, contacts_[k].distance});
      ev.contactCount = eventContacts_.size() - ev.firstContact;
      events_.push_back(ev);
    }
    i = j;
  }
  touching_.swap(touchingNext_);
  // Hooks may add, remove or disable anything; everything below goes through handles. They do
  // not step the world, so the event lists stay put while they run.
  for (size_t n = 0; n < events_.size(); ++n) {
    const PendingEvent& ev = events_[n];
    // Each side gets a fresh copy: sendSide() reverses normals in place and hands the list to
    // hooks, which could change it.
    const auto fill = [&] {
      const auto first = eventContacts_.begin() + static_cast<std::ptrdiff_t>(ev.firstContact);
      sideContacts_.assign(first, first + static_cast<std::ptrdiff_t>(ev.contactCount));
    };
    if (!ev.a || !ev.b) continue;
    fill();
    sendSide(*ev.a, ev.ra.get(), *ev.b, ev.rb.get(), ev.trigger, ev.va, ev.vb, sideContacts_,
             false);
    // Checked again because the hooks just run may have destroyed either collider.
    if (!ev.a || !ev.b) continue;
    fill();
    sendSide(*ev.b, ev.rb.get(), *ev.a, ev.ra.get(), ev.trigger, ev.vb, ev.va, sideContacts_, true);
  }
}

// --- render interpolation --------------------------------------------------------------------

void World::beginRender(float alpha) {
  if (rendering_) return;
  rendering_ = true;
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    b.renderMoved = false;
    Transform& t = b.body->transform();
    // A body whose Transform was written since the last step is shown where the game put it, not
    // pulled back onto the interpolated path.
    if (!b.body->interpolate() || !b.hasPrev || !b.inWorld || t.worldStamp() != b.stamp) continue;
    // Alpha 0 shows the pose before the last step and 1 the pose after it: from x = 1 to x = 2,
    // alpha 0.25 draws at 1.25.
    t.setPositionAndRotation(glm::mix(b.prevPos, b.curPos, alpha),
                             math::slerp(b.prevRot, b.curRot, alpha));
    b.renderStamp = t.worldStamp();
    b.renderMoved = true;
  }
}

void World::endRender() {
  if (!rendering_) return;
  rendering_ = false;
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    if (!b.renderMoved) continue;
    b.renderMoved = false;
    Transform& t = b.body->transform();
    // Leaving b.stamp as it was makes the next syncPoses() notice the write and move the body
    // there.
    if (t.worldStamp() != b.renderStamp) continue;  // written during rendering: a teleport
    t.setPositionAndRotation(b.curPos, b.curRot);
    // Restoring the pose is a write as well, so the stamp is renewed; otherwise the next sync
    // would take it for a teleport and drop interpolation.
    b.stamp = t.worldStamp();
  }
}

}  // namespace dg::physics_detail
