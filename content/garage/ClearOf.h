#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace content {

/// Keeps a rect at its own place unless that puts its left edge within `gap` of `other`'s
/// right edge; then it moves right just enough. The locked car's strip stays centred over the
/// car where the screen is wide, and steps aside for the car's card where it is not (4:3).
class ClearOf : public dg::Component {
 public:
  dg::Ref<dg::RectTransform> other;
  float gap = 16.0f;  ///< reference px
  void Start() override;
  void LateUpdate() override { place(); }

 private:
  void place();
  float homeX_ = 0.0f;
};

}  // namespace content
