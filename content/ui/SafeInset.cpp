#include "content/ui/SafeInset.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace content::ui {

void SafeInset::Awake() {
  rect_ = gameObject().getComponent<dg::RectTransform>();
  if (auto* rt = rect_.get()) {
    basePosition_ = rt->anchoredPosition();
    baseSize_ = rt->sizeDelta();
  }
  fit();
}

void SafeInset::LateUpdate() {
  // Every inset panel asks this each frame: the layout walk (the parent chain, the canvas)
  // only runs when something it reads has moved. Another writer of the position lays out at
  // once, so the Transform moves with it; a direct move of the Transform shows there too.
  auto* rt = rect_.get();
  if (!rt) return;
  if (dg::Canvas::safeMarginReference() == seenMargin_ && rt->anchorMin() == seenMin_ &&
      rt->anchorMax() == seenMax_ && rt->pivot() == seenPivot_ && rt->sizeDelta() == seenSize_ &&
      transform().localPosition() == seenLocal_)
    return;
  fit();
}

void SafeInset::fit() {
  auto* rt = rect_.get();
  if (!rt) return;
  fitRect(rt);
  seenMargin_ = dg::Canvas::safeMarginReference();
  seenMin_ = rt->anchorMin();
  seenMax_ = rt->anchorMax();
  seenPivot_ = rt->pivot();
  seenSize_ = rt->sizeDelta();
  seenLocal_ = transform().localPosition();
}

void SafeInset::fitRect(dg::RectTransform* rt) {
  const float m = dg::Canvas::safeMarginReference();
  // Only the axes held to an edge are written: sizes tweened on a free axis stay the tween's.
  dg::Vec2 pos = rt->anchoredPosition(), size = rt->sizeDelta();
  for (int a = 0; a < 2; ++a) {
    const float lo = rt->anchorMin()[a], hi = rt->anchorMax()[a];
    if (lo == 0.0f && hi == 0.0f) {
      pos[a] = basePosition_[a] + m;
    } else if (lo == 1.0f && hi == 1.0f) {
      pos[a] = basePosition_[a] - m;
    } else if (lo == 0.0f && hi == 1.0f) {
      size[a] = baseSize_[a] - 2.0f * m;
      pos[a] = basePosition_[a] + m * (1.0f - 2.0f * rt->pivot()[a]);
    }
  }
  if (rt->anchoredPosition() != pos) rt->setAnchoredPosition(pos);
  if (rt->sizeDelta() != size) rt->setSizeDelta(size);
}

}  // namespace content::ui
