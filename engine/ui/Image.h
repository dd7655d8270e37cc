#pragma once
// A coloured quad, optionally textured by a Sprite, optionally partly filled (gauges, timers).
#include <memory>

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
  /// The one colour (0xAABBGGRR) of the texels a sliced sprite's middle reads, 0 when they are
  /// not all one colour.
  uint32_t uniformMiddle(const std::shared_ptr<Texture>& texture, float u0, float u1, float v0,
                         float v1, float width, float height);
  /// Per channel a x b / 255, as the UI program multiplies a texel by the vertex colour.
  static uint32_t modulate(uint32_t a, uint32_t b);
  float fillAmount_ = 1.0f;
  std::weak_ptr<Texture> middleOf_;
  uint32_t middleVersion_ = 0;
  Vec4 middleKey_{-1.0f};
  uint32_t middleColor_ = 0;
};

}  // namespace dg
