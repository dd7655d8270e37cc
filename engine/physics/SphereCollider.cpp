/*
 * Holds a sphere's centre and radius and hands them over as a ShapeDesc, calling changed() after
 * each write.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace dg {

void SphereCollider::setCenter(const Vec3& c) {
  center_ = c;
  changed();
}

void SphereCollider::setRadius(float r) {
  radius_ = std::fabs(r);
  changed();
}

Collider* SphereCollider::copyTo(GameObject& target) const {
  auto* s = target.addComponent<SphereCollider>();
  // Copying through the setters makes the new collider report its changes too.
  s->setCenter(center_);
  s->setRadius(radius_);
  copyBaseTo(*s);
  return s;
}

ShapeDesc SphereCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Sphere;
  d.center = center_;
  d.radius = radius_;
  return d;
}

}  // namespace dg
