/*
 * Fits a canvas's root object to the current Screen size and keeps the canvas in the UI registry
 * while it is enabled. One log-space formula gives both the instance scale and the fixed default
 * scale that the safe margin uses. applyScreen reads the Screen afresh on each call, so a resize
 * takes effect at the next one.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistry.h"

namespace dg {
namespace {
// Blending logs lets opposite ratios cancel: 3840x540 against 1920x1080 gives logs 1 and -1, so
// match 0.5 yields scale 1, where averaging the ratios would give 1.25.
float scaleFor(Vec2 reference, float match) {
  // At least 1, since log2(0) is minus infinity.
  const float w = static_cast<float>(std::max(1, Screen::width));
  const float h = static_cast<float>(std::max(1, Screen::height));
  // Written as a negated test so that NaN also ends here.
  if (!(reference.x > 0.0f) || !(reference.y > 0.0f)) return 1.0f;
  const float m = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.5f;
  const float lw = std::log2(w / reference.x);
  const float lh = std::log2(h / reference.y);
  return std::exp2(lw + (lh - lw) * m);
}
}  // namespace

Canvas::Canvas(int sortOrder) : sortOrder(sortOrder) {
  ui_detail::registerKind(this, ui_detail::kCanvas);
}

Canvas::~Canvas() {
  // Repeats OnDisable's call, so no registry entry depends on OnDisable having run.
  ui_detail::unregisterCanvas(this);
  ui_detail::unregisterKind(this);
}

Canvas* Canvas::create(Scene& scene, std::string name, int sortOrder) {
  GameObject* go = scene.createObject(std::move(name));
  go->addComponent<RectTransform>(RectDesc::stretch());
  return go->addComponent<Canvas>(sortOrder);
}

float Canvas::scaleFactor() const {
  return scaleFor(referenceResolution, matchWidthOrHeight);
}
float Canvas::referenceScale() {
  return scaleFor({1920.0f, 1080.0f}, 0.5f);
}

float Canvas::safeMarginPixels(int w, int h) {
  return std::ceil(kSafeMargin * static_cast<float>(std::max(0, std::min(w, h))));
}

float Canvas::safeMarginReference() {
  const float scale = referenceScale();
  return scale > 0.0f ? safeMarginPixels(Screen::width, Screen::height) / scale : 0.0f;
}

RectTransform* Canvas::rectTransform() const {
  return gameObject().getComponent<RectTransform>();
}

void Canvas::applyScreen() {
  RectTransform* rt = rectTransform();
  DG_ASSERT(rt, "Canvas: its object needs a RectTransform (Canvas::create adds one)");
  const float s = scaleFactor();
  const Vec2 screen(static_cast<float>(std::max(1, Screen::width)),
                    static_cast<float>(std::max(1, Screen::height)));
  rt->isCanvasRoot_ = true;
  // Size in reference units: 1920x2160 has scale 1.414, so about 1358x1527.
  rt->canvasSize_ = screen / s;
  Transform& t = transform();
  const Vec3 pos(rt->pivot_ * screen, 0.0f);
  // Each setter runs only on a difference, so an unchanged screen leaves the Transform alone.
  if (t.localPosition() != pos) t.setLocalPosition(pos);
  const Vec3 scl(s, s, 1.0f);
  if (t.localScale() != scl) t.setLocalScale(scl);
  if (t.localRotation() != Quat(1, 0, 0, 0)) t.setLocalRotation(Quat(1, 0, 0, 0));
}

void Canvas::Awake() {
  if (order_ == 0) order_ = ui_detail::nextCanvasOrder();
}
void Canvas::OnEnable() {
  // 0 means no number taken yet; a canvas enabled again keeps its first one, and so its place
  // among equals.
  if (order_ == 0) order_ = ui_detail::nextCanvasOrder();
  ui_detail::registerCanvas(this);
}
void Canvas::OnDisable() {
  ui_detail::unregisterCanvas(this);
}

}  // namespace dg
