#pragma once
// A ribbon through world-space points (tyre marks, arrows). Points grow without reallocating on
// every append (capacity doubles). Drawn flat facing up (lying on the road, lifted a little) or
// turned toward the camera.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace dg {

enum class LineAlignment {
  FlatUp,  ///< lies in the horizontal plane (tyre marks)
  View,    ///< faces the camera
};

class LineRenderer : public Component {
 public:
  LineRenderer();
  ~LineRenderer() override;

  void setPositionCount(int n);  ///< negative counts read as 0
  int positionCount() const { return static_cast<int>(points_.size()); }
  void setPosition(int i, const Vec3& p);  ///< i in 0..positionCount()-1
  Vec3 getPosition(int i) const;
  /// Appends a point (the usual way tyre marks grow).
  void addPosition(const Vec3& p);
  const std::vector<Vec3>& positions() const { return points_; }
  size_t capacity() const { return points_.capacity(); }

  float startWidth = 0.3f;  ///< metres
  float endWidth = 0.3f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 1};
  LineAlignment alignment = LineAlignment::FlatUp;
  /// Metres a flat ribbon is raised above its points (keeps it over the road surface).
  float lift = 0.02f;
  /// Defaults to a Line material; "_Color" and "_Alpha" tint it.
  std::shared_ptr<Material> material;
  Material* sharedMaterial() const { return material.get(); }

  uint32_t version() const { return version_; }
  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<LineRenderer*>& all();

 private:
  std::vector<Vec3> points_;
  uint32_t version_ = 1;
};

}  // namespace dg
