#pragma once
#include "engine/physics/Collider.h"

namespace dg {

/// Sphere of `radius` metres centred at `center`; scaled by the largest axis of the scale.
class SphereCollider : public Collider {
 public:
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& c);
  float radius() const { return radius_; }
  /// Negative radii are taken as their absolute value.
  void setRadius(float r);

  Collider* copyTo(GameObject& target) const override;
  ShapeDesc shape() const override;

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
};

}  // namespace dg
