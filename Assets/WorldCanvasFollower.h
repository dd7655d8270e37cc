#pragma once
// A label over a followed object: it keeps its first-frame offset to the object and is re-aimed
// every frame from the camera. The label itself is drawn on the screen at the projected point
// of this object (screenLabel), hidden when behind the camera or too far away.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>
#include <vector>

namespace dg {
class RectTransform;
class Transform;
}  // namespace dg

class WorldCanvasFollower : public dg::Component {
 public:
  dg::Vec3 fark{0.0f};
  dg::Ref<dg::Transform> cam;
  dg::Ref<dg::Transform> track;
  /// Screen-space stand-in for the label, anchored at the bottom left of its canvas.
  dg::Ref<dg::RectTransform> screenLabel;
  /// Metres beyond which the screen label is hidden.
  float maxLabelDistance = 90.0f;
  /// On-screen controls the label never covers: it is hidden while it would.
  std::vector<dg::Ref<dg::RectTransform>> keepClearOf;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  /// Forgets the labels placed so far (a new run's frame numbers start again).
  static void forgetPlacedLabels() {
    placedFrame_ = 0;
    placed_.clear();
  }

 private:
  bool started_ = false;
  // The screen boxes of the labels placed this frame, shared by every label.
  static inline uint64_t placedFrame_ = 0;
  static inline std::vector<dg::UiRect> placed_;
};
