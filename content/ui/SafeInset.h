#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace content::ui {

/// Moves its rect the safe margin in from the edges its anchors hold it to, on top of the place
/// it was built at (ui::keepSafe adds it).
class SafeInset : public dg::Component {
 public:
  void Awake() override;
  void LateUpdate() override { fit(); }

 private:
  void fit();
  dg::Vec2 basePosition_{0.0f}, baseSize_{0.0f};
};

}  // namespace content::ui
