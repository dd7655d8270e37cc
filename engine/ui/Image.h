#pragma once
// A coloured quad, optionally textured by a Sprite, optionally partly filled (gauges, timers).
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace dg {

enum class FillMethod : uint8_t { None, Horizontal, Radial360 };
/// Horizontal: Left or Right. Radial360: where the sweep starts (Bottom, Right, Top, Left).
enum class FillOrigin : uint8_t { Left = 0, Right = 1, Bottom = 2, Top = 3 };

class Image : public Graphic {
 public:
  Image() = default;
  explicit Image(const Color& c) { color = c; }
  Image(const Sprite& s, const Color& c = {}) : sprite(s) { color = c; }

  Sprite sprite;
  FillMethod fillMethod = FillMethod::None;
  FillOrigin fillOrigin = FillOrigin::Left;
  /// Radial fills sweep clockwise by default.
  bool fillClockwise = true;
  /// Stretch the sprite's border pixels only along their edge (rounded panels).
  bool sliced = false;
  /// Shrink the drawn quad to the sprite's aspect ratio, centred in the rect.
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  /// Clamped to [0, 1]; NaN is a failed check in the test build and ignored in a player's.
  void setFillAmount(float v);

  void draw(UiDrawList& out, const UiDrawContext& ctx) override;

 private:
  void drawSliced(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, uint32_t rgba);
  void drawRadial(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, uint32_t rgba);
  float fillAmount_ = 1.0f;
};

}  // namespace dg
