#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/World.h"

namespace dg {
using physics_detail::World;

namespace {
// Made at start-up, not at the first collision: a function's static registers its destructor
// when first reached, and once the C library's first block of exit handlers is full that
// registration allocates, in the middle of a race.
const std::string kNoTag;
}  // namespace

const std::string& Collision::tag() const {
  return gameObject ? gameObject->tag() : kNoTag;
}

Collider::~Collider() {
  // A slot means the world still refers to this collider, so it has to be removed before its
  // memory goes.
  if (slot_)
    if (World* w = World::peek()) w->removeCollider(this);
}

void Collider::OnEnable() {
  World::get().addCollider(this);
}

void Collider::OnDisable() {
  if (World* w = World::peek()) w->removeCollider(this);
}

void Collider::setTrigger(bool on) {
  if (trigger_ == on) return;
  trigger_ = on;
  changed();
}

void Collider::setMaterial(const PhysicsMaterial& m) {
  DG_ASSERT(std::isfinite(m.friction) && std::isfinite(m.bounciness),
            "friction and bounciness are finite");
  PhysicsMaterial clean = m;
  if (clean.friction < 0.0f) {
    Log::warning("physics: friction %g on '%s' taken as 0", static_cast<double>(m.friction),
                 gameObject().name().c_str());
    clean.friction = 0.0f;
  }
  if (clean.bounciness < 0.0f || clean.bounciness > 1.0f) {
    Log::warning("physics: bounciness %g on '%s' clamped to 0..1",
                 static_cast<double>(m.bounciness), gameObject().name().c_str());
    clean.bounciness = math::clamp01(clean.bounciness);
  }
  // Compares the corrected values: setting bounciness 1.5 twice stores 1 and raises the version at
  // most once, though it warns both times.
  if (clean == material_) return;
  material_ = clean;
  changed();
}

Rigidbody* Collider::attachedRigidbody() const {
  return slot_ && slot_->body ? slot_->body->body : nullptr;
}

const std::string& Collider::tag() const {
  return gameObject().tag();
}

void Collider::copyBaseTo(Collider& other) const {
  other.setTrigger(trigger_);
  other.material_ = material_;
  other.changed();
}

}  // namespace dg
