#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace content {

/// Holds a rect's centre a share of `area`'s height below its top, whatever its parent: the
/// lock of a car sits above the car on the turntable, and the car stands at the same height
/// share of the screen at every shape (the view keeps its vertical field of view).
class HoldBelowTop : public dg::Component {
 public:
  dg::Ref<dg::RectTransform> area;
  float share = 0.22f;
  void Start() override { place(); }
  void LateUpdate() override { place(); }

 private:
  void place();
};

}  // namespace content

namespace content {

/// Holds a rect's x `share` of its parent's height from its anchor: beside something in the 3D
/// view (the computer's picture), which spans the same share of the screen's height at every
/// shape, as the view keeps its vertical field of view.
class HoldBeside : public dg::Component {
 public:
  float share = 0.0f;
  void Start() override { place(); }
  void LateUpdate() override { place(); }

 private:
  void place();
};

}  // namespace content
