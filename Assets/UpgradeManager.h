#pragma once
// The chain of upgrade gates: one visible at a time; passing it shows the next and moves the
// player's respawn point to the gate just passed.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace dg {
class Material;
class Transform;
}  // namespace dg

class UpgradeManager : public dg::Component {
 public:
  /// The gates in driving order.
  std::vector<dg::Ref<dg::Transform>> upgrades;
  /// Index of the visible gate.
  int i = 0;
  /// The visible gate's renderer materials: 0 glows through "_Alpha", 1 fades by colour alpha.
  std::vector<std::shared_ptr<dg::Material>> mat;
  /// The gates stand across the road facing along it: a respawn at a gate then faces the way
  /// the road runs there, not the straight line to the next gate (which cuts every bend).
  bool gatesFaceTheRoad = false;

  void OnEnable() override;
  void ChangeUpgrade();

  /// The renderer materials (this renderer's own copies) of a gate, empty without a renderer.
  static std::vector<std::shared_ptr<dg::Material>> materialsOf(dg::Transform& gate);
  /// Fades the colour alpha of a material to a over d seconds.
  static void fadeColorAlpha(const std::shared_ptr<dg::Material>& m, float a, float d);
  /// Tweens the float "_Alpha" of a material to a over d seconds.
  static dg::TweenHandle fadeGlow(const std::shared_ptr<dg::Material>& m, float a, float d);
};
