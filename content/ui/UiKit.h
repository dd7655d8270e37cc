#pragma once
// The one way the game's screens build their widgets. Every builder takes the same leading
// arguments as RectTransform::create (scene, name, parent, rect) and then what it shows; how a
// text looks travels in a TextStyle, so each screen keeps its own look in one place.
#include <functional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace dg {
class Button;
class Image;
class Scene;
class Transform;
}  // namespace dg

namespace content::ui {

/// How a label looks. Defaults: bold white, centred, wrapping at spaces, no shadow.
struct TextStyle {
  float size = 36.0f;  ///< reference px
  dg::Color color{1, 1, 1, 1};
  dg::TextAlign align = dg::TextAlign::MiddleCenter;
  bool bold = true;
  bool wrap = true;
  dg::TextEffect effect = dg::TextEffect::None;
  dg::Color effectColor{0, 0, 0, 0.5f};
  dg::Vec2 effectDistance{2.0f, -2.0f};

  /// Bold, no effect.
  static TextStyle plain(float size, const dg::Color& color = {1, 1, 1, 1});
  /// Bold with a black drop shadow of the given opacity.
  static TextStyle shadowed(float size, float shadowAlpha, dg::Vec2 distance = {2.0f, -2.0f});
  /// Bold with a black outline of the given opacity.
  static TextStyle outlined(float size, float outlineAlpha);

  TextStyle sized(float px) const;
  TextStyle tinted(const dg::Color& c) const;
  TextStyle aligned(dg::TextAlign a) const;
  TextStyle regular() const;     ///< not bold
  TextStyle singleLine() const;  ///< never wraps
};

/// How a picture fills its rect.
enum class Fit : uint8_t {
  Stretch,  ///< to the rect's shape
  Sliced,   ///< corners kept at their size (rounded rects)
  Aspect,   ///< the sprite's own shape, centred in the rect: never distorted
};

/// Keeps `rect` the safe margin (dg::Canvas::kSafeMargin) in from each screen edge its anchors
/// hold it to (a stretched axis is inset on both sides), kept current when the screen changes
/// shape: phones have notches and rounded corners. For rects placed against the canvas's edges.
dg::RectTransform* keepSafe(dg::RectTransform* rect);
template <class G>
G* keepSafe(G* widget) {
  keepSafe(widget->gameObject().template getComponent<dg::RectTransform>());
  return widget;
}

/// An empty rect: a group to lay children out in.
dg::RectTransform* box(dg::Scene& scene, const char* name, dg::Transform* parent,
                       const dg::RectDesc& rect);

/// A label. Labels never take touches.
dg::Text* label(dg::Scene& scene, const char* name, dg::Transform* parent, const dg::RectDesc& rect,
                std::string_view text, const TextStyle& style);

/// A coloured panel that takes touches (it stops them reaching what is under it): a plain
/// quad, or with radius > 0 a rounded rect of that corner radius (texture px).
dg::Image* panel(dg::Scene& scene, const char* name, dg::Transform* parent,
                 const dg::RectDesc& rect, const dg::Color& color, int radius = 0);

/// A picture or shape that takes no touches.
dg::Image* image(dg::Scene& scene, const char* name, dg::Transform* parent,
                 const dg::RectDesc& rect, const dg::Sprite& sprite,
                 const dg::Color& color = {1, 1, 1, 1}, Fit fit = Fit::Stretch);

/// A push button: a rounded panel of `face` colour with the text (if any) filling it as a
/// child named "Label". A non-empty onClick is added as a persistent listener.
dg::Button* button(dg::Scene& scene, const char* name, dg::Transform* parent,
                   const dg::RectDesc& rect, const dg::Color& face, int radius,
                   std::string_view text, const TextStyle& style,
                   std::function<void()> onClick = {});

/// Makes a button play the scene's Button clip when pressed, for buttons whose action plays no
/// sound of its own (an action that plays one cuts the click off on the same channel).
dg::Button* clicks(dg::Button* button);

}  // namespace content::ui
