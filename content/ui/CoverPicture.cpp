/*
 * Scales an image to cover its parent rect, doing nothing until the image, both rects and non-zero
 * sizes are there.
 */
#include "content/ui/CoverPicture.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace content::ui {

void CoverPicture::fit() {
  auto* img = gameObject().getComponent<dg::Image>();
  auto* rt = gameObject().getComponent<dg::RectTransform>();
  const dg::Transform* parent = transform().parent();
  auto* box = parent ? parent->gameObject().getComponent<dg::RectTransform>() : nullptr;
  if (!img || !rt || !box) return;
  const dg::Vec2 px = img->sprite.pixelSize();
  const dg::UiRect r = box->rect();
  if (px.x <= 0.0f || px.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
  // The larger ratio leaves no gap: a 200x100 sprite in a 300x300 box gives max(1.5, 3) = 3, so
  // 600x300.
  const float s = std::max(r.width / px.x, r.height / px.y);
  const dg::Vec2 size = px * s;
  // With both anchors on one point, sizeDelta is the full size rather than an offset from the
  // parent's.
  if (rt->anchorMin() != dg::Vec2(0.5f) || rt->anchorMax() != dg::Vec2(0.5f))
    rt->setAnchors(dg::Vec2(0.5f), dg::Vec2(0.5f));
  if (rt->sizeDelta() != size) rt->setSizeDelta(size);
  if (rt->anchoredPosition() != dg::Vec2(0.0f)) rt->setAnchoredPosition(dg::Vec2(0.0f));
}

}  // namespace content::ui
