#include "content/garage/HugLeftOf.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content {

void HugLeftOf::LateUpdate() {
  dg::Text* t = text.get();
  auto* rt = gameObject().getComponent<dg::RectTransform>();
  if (!t || !rt) return;
  const float x = -width(*t) - gap;
  if (std::fabs(rt->anchoredPosition().x - x) > 0.01f)
    rt->setAnchoredPosition({x, rt->anchoredPosition().y});
  auto* own = gameObject().getComponent<dg::Text>();
  if (dg::RectTransform* p = pill.get(); p && own) {
    const float w = std::max(minWidth, pad + width(*own) - x + pad);
    if (std::fabs(p->sizeDelta().x - w) > 0.01f) p->setSizeDelta({w, p->sizeDelta().y});
  }
}

// Laid out at the scale it is drawn at (a cached layout, redone only when the text changes).
float HugLeftOf::width(dg::Text& t) {
  const dg::Vec3 s = t.transform().lossyScale();
  t.layout(std::max(std::fabs(s.x), std::fabs(s.y)));
  return t.preferredSize().x;
}

}  // namespace content
