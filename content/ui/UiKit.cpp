#include "content/ui/UiKit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "Assets/SoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace content::ui {
namespace {

// Moves its rect the safe margin in from the edges its anchors hold it to, on top of the place
// it was built at.
class SafeInset : public dg::Component {
 public:
  void Awake() override {
    rect_ = gameObject().getComponent<dg::RectTransform>();
    if (auto* rt = rect_.get()) {
      basePosition_ = rt->anchoredPosition();
      baseSize_ = rt->sizeDelta();
    }
    fit();
  }
  void LateUpdate() override {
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

 private:
  void fit() {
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
  void fitRect(dg::RectTransform* rt) {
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
  dg::Ref<dg::RectTransform> rect_;
  dg::Vec2 basePosition_{0.0f}, baseSize_{0.0f};
  // What the last fit saw (a NaN margin: never fitted).
  float seenMargin_ = std::numeric_limits<float>::quiet_NaN();
  dg::Vec2 seenMin_{0.0f}, seenMax_{0.0f}, seenPivot_{0.0f}, seenSize_{0.0f};
  dg::Vec3 seenLocal_{0.0f};
};

}  // namespace

TextStyle TextStyle::plain(float size, const dg::Color& color) {
  TextStyle s;
  s.size = size;
  s.color = color;
  return s;
}

TextStyle TextStyle::shadowed(float size, float shadowAlpha, dg::Vec2 distance) {
  TextStyle s;
  s.size = size;
  s.effect = dg::TextEffect::Shadow;
  s.effectColor = dg::Color{0, 0, 0, shadowAlpha};
  s.effectDistance = distance;
  return s;
}

TextStyle TextStyle::outlined(float size, float outlineAlpha) {
  TextStyle s;
  s.size = size;
  s.effect = dg::TextEffect::Outline;
  s.effectColor = dg::Color{0, 0, 0, outlineAlpha};
  return s;
}

TextStyle TextStyle::sized(float px) const {
  TextStyle s = *this;
  s.size = px;
  return s;
}

TextStyle TextStyle::tinted(const dg::Color& c) const {
  TextStyle s = *this;
  s.color = c;
  return s;
}

TextStyle TextStyle::aligned(dg::TextAlign a) const {
  TextStyle s = *this;
  s.align = a;
  return s;
}

TextStyle TextStyle::regular() const {
  TextStyle s = *this;
  s.bold = false;
  return s;
}

TextStyle TextStyle::singleLine() const {
  TextStyle s = *this;
  s.wrap = false;
  return s;
}

void CoverPicture::fit() {
  auto* img = gameObject().getComponent<dg::Image>();
  auto* rt = gameObject().getComponent<dg::RectTransform>();
  const dg::Transform* parent = transform().parent();
  auto* box = parent ? parent->gameObject().getComponent<dg::RectTransform>() : nullptr;
  if (!img || !rt || !box) return;
  const dg::Vec2 px = img->sprite.pixelSize();
  const dg::UiRect r = box->rect();
  if (px.x <= 0.0f || px.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
  const float s = std::max(r.width / px.x, r.height / px.y);
  const dg::Vec2 size = px * s;
  if (rt->anchorMin() != dg::Vec2(0.5f) || rt->anchorMax() != dg::Vec2(0.5f))
    rt->setAnchors(dg::Vec2(0.5f), dg::Vec2(0.5f));
  if (rt->sizeDelta() != size) rt->setSizeDelta(size);
  if (rt->anchoredPosition() != dg::Vec2(0.0f)) rt->setAnchoredPosition(dg::Vec2(0.0f));
}

dg::RectTransform* keepSafe(dg::RectTransform* rect) {
  if (rect && !rect->gameObject().getComponent<SafeInset>())
    rect->gameObject().addComponent<SafeInset>();
  return rect;
}

dg::RectTransform* box(dg::Scene& scene, const char* name, dg::Transform* parent,
                       const dg::RectDesc& rect) {
  return dg::RectTransform::create(scene, name, parent, rect);
}

dg::Text* label(dg::Scene& scene, const char* name, dg::Transform* parent, const dg::RectDesc& rect,
                std::string_view text, const TextStyle& style) {
  dg::RectTransform* rt = box(scene, name, parent, rect);
  auto* t = rt->gameObject().addComponent<dg::Text>(std::string(text), style.size, style.align);
  t->setBold(style.bold);
  t->setWrap(style.wrap);
  t->color = style.color;
  t->raycastTarget = false;
  t->effect = style.effect;
  t->effectColor = style.effectColor;
  t->effectDistance = style.effectDistance;
  return t;
}

dg::Image* panel(dg::Scene& scene, const char* name, dg::Transform* parent,
                 const dg::RectDesc& rect, const dg::Color& color, int radius) {
  dg::RectTransform* rt = box(scene, name, parent, rect);
  if (radius <= 0) return rt->gameObject().addComponent<dg::Image>(color);
  auto* img = rt->gameObject().addComponent<dg::Image>(dg::Sprite::roundedRect(radius), color);
  img->sliced = true;
  return img;
}

dg::Image* image(dg::Scene& scene, const char* name, dg::Transform* parent,
                 const dg::RectDesc& rect, const dg::Sprite& sprite, const dg::Color& color,
                 Fit fit) {
  dg::RectTransform* rt = box(scene, name, parent, rect);
  auto* img = rt->gameObject().addComponent<dg::Image>(sprite, color);
  img->raycastTarget = false;
  img->sliced = fit == Fit::Sliced;
  img->preserveAspect = fit == Fit::Aspect;
  return img;
}

dg::Button* button(dg::Scene& scene, const char* name, dg::Transform* parent,
                   const dg::RectDesc& rect, const dg::Color& face, int radius,
                   std::string_view text, const TextStyle& style, std::function<void()> onClick) {
  dg::Image* img = panel(scene, name, parent, rect, face, radius);
  auto* b = img->gameObject().addComponent<dg::Button>();
  if (!text.empty()) label(scene, "Label", &img->transform(), dg::RectDesc::stretch(), text, style);
  if (onClick) b->addListener(std::move(onClick), true);
  return b;
}

dg::Button* clicks(dg::Button* button) {
  if (!button) return button;
  button->onClick.addListener(
      [] {
        if (SoundManager* sm = SoundManager::instance.get()) sm->PlaySound(sm->Button.get());
      },
      true);
  return button;
}

}  // namespace content::ui
