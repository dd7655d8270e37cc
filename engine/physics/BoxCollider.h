#pragma once
#include "engine/physics/Collider.h"

namespace dg {

/// Box of `size` metres (edge lengths, before scale) centred at `center` in local space.
class BoxCollider : public Collider {
 public:
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& c);
  Vec3 size() const { return size_; }
  /// Negative edges are taken as their absolute value.
  void setSize(const Vec3& s);

  Collider* copyTo(GameObject& target) const override;
  ShapeDesc shape() const override;

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
};

}  // namespace dg
