#pragma once
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace dg {
class RectTransform;
}

namespace content::ui {

/// Moves its rect the safe margin in from the edges its anchors hold it to, on top of the place
/// it was built at (ui::keepSafe adds it).
class SafeInset : public dg::Component {
 public:
  void Awake() override;
  void LateUpdate() override;

 private:
  void fit();
  void fitRect(dg::RectTransform* rt);
  dg::Ref<dg::RectTransform> rect_;
  dg::Vec2 basePosition_{0.0f}, baseSize_{0.0f};
  // What the last fit saw (a NaN margin: never fitted).
  float seenMargin_ = std::numeric_limits<float>::quiet_NaN();
  dg::Vec2 seenMin_{0.0f}, seenMax_{0.0f}, seenPivot_{0.0f}, seenSize_{0.0f};
  dg::Vec3 seenLocal_{0.0f};
};

}  // namespace content::ui
