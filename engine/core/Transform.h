#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace dg {

/// Position, rotation and scale of a GameObject, relative to its parent. Every GameObject has
/// exactly one, created with it. World values are computed on demand.
class Transform : public Component {
 public:
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(math::euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& e) { setRotation(math::euler(e)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 right() const { return rotation() * math::kRight; }
  Vec3 up() const { return rotation() * math::kUp; }

  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  /// Rotates by Euler degrees in local space (self) or world space.
  void rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void lookAt(const Vec3& worldPoint, const Vec3& up = math::kUp);

  Transform* parent() const { return parent_; }
  /// Reparents; with worldPositionStays the world pose is kept, otherwise the local one.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int i) const { return children_[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  /// Direct child by name, or a path "a/b/c"; nullptr when absent.
  Transform* find(const char* path) const;
  Transform* root();
  bool isChildOf(const Transform* other) const;

  /// Grows on every change of this transform or any ancestor; physics uses it to notice
  /// direct writes (which teleport a body).
  uint64_t worldStamp() const;
  uint64_t stamp() const { return stamp_; }

 private:
  friend class GameObject;
  void touch();
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t stamp_ = 0;
};

}  // namespace dg
