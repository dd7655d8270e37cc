/*
 * Holds a box's centre and edge lengths and hands them out as a shape description; each setter
 * raises the collider's version, even for an equal value, so the world notices the edit.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace dg {

void BoxCollider::setCenter(const Vec3& c) {
  center_ = c;
  changed();
}

void BoxCollider::setSize(const Vec3& s) {
  size_ = Vec3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
  changed();
}

Collider* BoxCollider::copyTo(GameObject& target) const {
  auto* box = target.addComponent<BoxCollider>();
  box->setCenter(center_);
  box->setSize(size_);
  copyBaseTo(*box);
  return box;
}

ShapeDesc BoxCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Box;
  d.center = center_;
  d.size = size_;
  return d;
}

}  // namespace dg
