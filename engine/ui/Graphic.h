#pragma once
// Base of everything the UI draws (Image, Text). Needs a RectTransform on the same object.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace dg {

struct UiDrawList;
class RectTransform;
class Texture;

/// What a graphic needs to draw itself this frame. Filled by the UI system.
struct UiDrawContext {
  RectTransform* rect = nullptr;
  /// The rect in local units, current for this frame.
  UiRect localRect{};
  /// Local (reference px, y up) -> UI pixels (y up).
  Mat4 localToUi{1.0f};
  /// Screen height in pixels, to flip into the draw list's top-left origin.
  float screenHeight = 0.0f;
  /// Screen pixels per local unit (canvas scale times the Transform scales), for crisp text.
  float pixelScale = 1.0f;
  /// Product of the panel group alphas above.
  float alpha = 1.0f;
};

class Graphic : public Component {
 public:
  Graphic();
  ~Graphic() override;
  Color color{1, 1, 1, 1};
  /// Whether pointers hit this graphic. Texts default to false so labels don't eat touches.
  bool raycastTarget = true;

  /// Colour multiplier set by a button or slider (press tint); not part of color.
  void setTint(const Color& tint) { tint_ = tint; }
  Color tint() const { return tint_; }
  RectTransform* rectTransform() const;

  /// Appends this graphic's quads. Called by the UI system in draw order.
  virtual void draw(UiDrawList& out, const UiDrawContext& ctx) = 0;
  /// Hit test of a UI point against the graphic's rect.
  virtual bool raycast(Vec2 uiPoint);

 protected:
  /// Final vertex colour: color * tint * alpha, packed for the draw list.
  uint32_t packedColor(const Color& c, float alpha) const;
  /// Appends one quad from local corners (top left, top right, bottom right, bottom left)
  /// and their uvs.
  static void emitQuad(UiDrawList& out, const UiDrawContext& ctx, const Texture* texture,
                       bool alphaFromRed, const Vec2 (&local)[4], const Vec2 (&uv)[4],
                       uint32_t rgba);

 private:
  Color tint_{1, 1, 1, 1};
};

}  // namespace dg
