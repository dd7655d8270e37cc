/*
 * Keeps each graphic in the UI registry for its lifetime and gives subclasses shared drawing and
 * hit-testing help: colours are multiplied and packed, local quads become draw-list vertices, and
 * a pointer is tested against the freshly laid-out rect.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistry.h"

namespace dg {

Graphic::Graphic() {
  ui_detail::registerKind(this, ui_detail::kGraphic);
}
Graphic::~Graphic() {
  ui_detail::unregisterKind(this);
}

RectTransform* Graphic::rectTransform() const {
  return gameObject().getComponent<RectTransform>();
}

bool Graphic::raycast(Vec2 uiPoint) {
  RectTransform* rt = rectTransform();
  return rt && rt->containsScreenPoint(uiPoint);
}

uint32_t Graphic::packedColor(const Color& c, float alpha) const {
  return packRgba(c.r * tint_.r, c.g * tint_.g, c.b * tint_.b, c.a * tint_.a * alpha);
}

void Graphic::emitQuad(UiDrawList& out, const UiDrawContext& ctx, const Texture* texture,
                       bool alphaFromRed, const Vec2 (&local)[4], const Vec2 (&uv)[4],
                       uint32_t rgba) {
  UiVertex v[4];
  for (int i = 0; i < 4; ++i) {
    const Vec4 p = ctx.localToUi * Vec4(local[i], 0.0f, 1.0f);
    // localToUi gives pixels with y up; the draw list counts down from the top, so on a 1080 px
    // screen y = 1000 becomes 80.
    v[i] = {p.x, ctx.screenHeight - p.y, uv[i].x, uv[i].y, rgba};
  }
  out.addQuad(texture, alphaFromRed, v);
}

}  // namespace dg
