#include "content/ui/SafeInset.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace content::ui {

void SafeInset::Awake() {
  if (auto* rt = gameObject().getComponent<dg::RectTransform>()) {
    basePosition_ = rt->anchoredPosition();
    baseSize_ = rt->sizeDelta();
  }
  fit();
}

void SafeInset::fit() {
  auto* rt = gameObject().getComponent<dg::RectTransform>();
  if (!rt) return;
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
