/*
 * Compares the two rects in screen pixels, as their parents may differ, then converts the shift
 * back to reference px.
 */
#include "content/garage/ClearOf.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace content {

void ClearOf::Start() {
  if (auto* rt = gameObject().getComponent<dg::RectTransform>()) homeX_ = rt->anchoredPosition().x;
  place();
}

void ClearOf::place() {
  auto* rt = gameObject().getComponent<dg::RectTransform>();
  dg::RectTransform* o = other.get();
  if (!rt || !o || !o->gameObject().activeInHierarchy()) return;
  const dg::UiRect r = rt->rect(), orr = o->rect();
  const float left = rt->localToScreen({r.x, r.center().y}).x;
  const float right = rt->localToScreen({r.x + r.width, r.center().y}).x;
  // Guards the divisions by width and scale below.
  if (r.width <= 0.0f || right - left <= 0.0f) return;
  const float scale = (right - left) / r.width;  // screen px per reference px
  const float limit = o->localToScreen({orr.x + orr.width, orr.center().y}).x + gap * scale;
  const dg::Vec2 pos = rt->anchoredPosition();
  // With left 100, limit 130 and scale 2 the rect moves 15 to the right. Spare room gives a
  // negative shift, which stops at homeX_.
  const float x = std::max(homeX_, pos.x + (limit - left) / scale);
  if (std::fabs(pos.x - x) > 0.01f) rt->setAnchoredPosition({x, pos.y});
}

}  // namespace content
