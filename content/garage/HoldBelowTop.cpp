/*
 * Recomputes a rect's anchored position from the live size of another rect, at start and again in
 * each LateUpdate, so a change of screen shape is followed. One component sets y from a point
 * inside a given area, the other sets x from the parent's height. Each keeps the other axis as it
 * finds it.
 */
#include "content/garage/HoldBelowTop.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace content {

void HoldBelowTop::place() {
  auto* rt = gameObject().getComponent<dg::RectTransform>();
  dg::Transform* up = transform().parent();
  auto* parent = up ? up->gameObject().getComponent<dg::RectTransform>() : nullptr;
  dg::RectTransform* a = area.get();
  if (!rt || !parent || !a) return;
  const dg::UiRect ar = a->rect();
  const dg::Vec2 target = a->localToScreen({ar.center().x, ar.y + ar.height * (1.0f - share)});
  dg::Vec2 local;
  if (!parent->screenToLocal(target, local)) return;
  const dg::UiRect pr = parent->rect();
  const float anchorY = pr.y + rt->anchorMin().y * pr.height;
  // The target is for the centre but the position is the pivot's: a bottom pivot (0) on a 100 px
  // tall rect goes 50 px lower.
  const float y = local.y - anchorY + (rt->pivot().y - 0.5f) * rt->rect().height;
  const dg::Vec2 pos = rt->anchoredPosition();
  if (std::fabs(pos.y - y) > 0.01f) rt->setAnchoredPosition({pos.x, y});
}

}  // namespace content

namespace content {

void HoldBeside::place() {
  auto* rt = gameObject().getComponent<dg::RectTransform>();
  dg::Transform* up = transform().parent();
  auto* parent = up ? up->gameObject().getComponent<dg::RectTransform>() : nullptr;
  if (!rt || !parent) return;
  const float x = share * parent->rect().height;
  const dg::Vec2 pos = rt->anchoredPosition();
  if (std::fabs(pos.x - x) > 0.01f) rt->setAnchoredPosition({x, pos.y});
}

}  // namespace content
