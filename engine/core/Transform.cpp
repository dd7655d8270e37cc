/*
 * Keeps a tree of local poses and works out world values on demand by walking up the parent links,
 * with nothing cached. World setters convert their argument into the parent's space and end in the
 * local setters, which store it and take a fresh stamp. Stamps come from one counter shared by all
 * transforms, so the largest one between a node and its root shows whether its world pose may have
 * changed.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"

namespace dg {
namespace {
uint64_t gStamp = 0;

[[maybe_unused]] bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
[[maybe_unused]] bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

void Transform::touch() {
  stamp_ = ++gStamp;
}

void Transform::setLocalPosition(const Vec3& p) {
  DG_VALIDATE_ASSERT(finite(p), "a transform's position is finite");
  localPosition_ = p;
  touch();
}
void Transform::setLocalRotation(const Quat& q) {
  // The bound is on the squared length, so a quaternion shorter than about 1e-6 fails; an accepted
  // one of length 2 is stored with length 1.
  DG_VALIDATE_ASSERT(finite(q) && glm::dot(q, q) > 1e-12f, "a transform's rotation is a rotation");
  localRotation_ = glm::normalize(q);
  touch();
}
void Transform::setLocalScale(const Vec3& s) {
  DG_VALIDATE_ASSERT(finite(s), "a transform's scale is finite");
  localScale_ = s;
  touch();
}

Mat4 Transform::localToWorld() const {
  // Read right to left: a point is scaled, then rotated, then moved.
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
           glm::scale(Mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorld() * m : m;
}

Mat4 Transform::worldToLocal() const {
  return glm::inverse(localToWorld());
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  // A transform's own rotation and scale leave its origin in place, so the parent's matrix is
  // enough.
  return Vec3(parent_->localToWorld() * Vec4(localPosition_, 1.0f));
}

Quat Transform::rotation() const {
  // Normalising at each level keeps rounding errors from building up in deep hierarchies.
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// Multiplies scales axis by axis and ignores rotations between levels, so it is only approximate
// when a rotated child sits under an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const Vec3& p) {
  if (!parent_) {
    setLocalPosition(p);
    return;
  }
  setLocalPosition(Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)));
}

void Transform::setRotation(const Quat& q) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

Vec3 Transform::transformPoint(const Vec3& p) const {
  return Vec3(localToWorld() * Vec4(p, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  return Vec3(worldToLocal() * Vec4(p, 1.0f));
}

void Transform::rotate(const Vec3& e, bool worldSpace) {
  const Quat r = math::euler(e);
  // Multiplying on the left turns about the world axes, on the right about the transform's own.
  if (worldSpace)
    setRotation(r * rotation());
  else
    setLocalRotation(localRotation_ * r);
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& up) {
  const Vec3 d = worldPoint - position();
  if (glm::length(d) < 1e-6f) return;
  setRotation(math::lookRotation(d, up));
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  // A cycle would keep the walks up the parent links from ever ending.
  DG_ASSERT(!parent || !parent->isChildOf(this), "setParent would make a cycle");
  // The world pose must be read before parent_ changes, since it is computed through the old
  // parent.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis takes the world
    // value unchanged to avoid dividing by zero.
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z));
  } else {
    // The local values stay, but the world pose may not, so the stamp has to rise here too.
    touch();
  }
  gameObject().updateActiveInHierarchy(parent_ ? parent_->gameObject().activeInHierarchy() : true);
}

Transform* Transform::find(const char* path) const {
  const char* slash = std::strchr(path, '/');
  const size_t len = slash ? static_cast<size_t>(slash - path) : std::strlen(path);
  for (Transform* c : children_) {
    const std::string& n = c->gameObject().name();
    if (n.size() == len && n.compare(0, len, path, len) == 0) {
      if (!slash) return c;
      // Siblings may share a name: when the first "a" has no "b", the search for "a/b" goes on to
      // the next "a".
      if (Transform* t = c->find(slash + 1)) return t;
    }
  }
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::isChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

uint64_t Transform::worldStamp() const {
  uint64_t s = stamp_;
  for (const Transform* t = parent_; t; t = t->parent_) s = std::max(s, t->stamp_);
  return s;
}

}  // namespace dg
