/*
 * Builds the widgets of the screens from a rect, a colour and a TextStyle. Each builder makes its
 * object through box and adds components to it; button stacks a label on a panel, so changes to
 * those two reach buttons as well. Styles are plain values, read once when a label is built, so
 * changing one later leaves existing texts alone.
 */
#include "content/ui/UiKit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "Assets/SoundManager.h"
#include "content/ui/SafeInset.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace content::ui {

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

// This and the modifiers below change a copy and return it, so calls chain and a shared style
// stays as it was.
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

// Adds the inset at most once and passes null through. SafeInset takes the rect's position and
// size in its Awake as the base it insets from, so place the rect before calling this.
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
  // Text takes no pointer hits, so a press on a button's caption is left to the face beneath it.
  t->raycastTarget = false;
  t->effect = style.effect;
  t->effectColor = style.effectColor;
  t->effectDistance = style.effectDistance;
  return t;
}

dg::Image* panel(dg::Scene& scene, const char* name, dg::Transform* parent,
                 const dg::RectDesc& rect, const dg::Color& color, int radius) {
  dg::RectTransform* rt = box(scene, name, parent, rect);
  // A radius of zero or less gives a plain coloured rectangle, with no sprite to slice.
  if (radius <= 0) return rt->gameObject().addComponent<dg::Image>(color);
  auto* img = rt->gameObject().addComponent<dg::Image>(dg::Sprite::roundedRect(radius), color);
  // Slicing keeps the rounded corners at their own size while the middle stretches to the rect.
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
  // The label is a child stretched over the face, so it follows the button's size; empty text
  // creates no child.
  if (!text.empty()) label(scene, "Label", &img->transform(), dg::RectDesc::stretch(), text, style);
  if (onClick) b->addListener(std::move(onClick), true);
  return b;
}

dg::Button* clicks(dg::Button* button) {
  if (!button) return button;
  // Each call adds another listener, so call this once per button. The sound manager is looked up
  // at the click, not here: a button may be built before it exists, and clicks stay silent without
  // one.
  button->onClick.addListener(
      [] {
        if (SoundManager* sm = SoundManager::instance.get()) sm->PlaySound(sm->Button.get());
      },
      true);
  return button;
}

}  // namespace content::ui
