#pragma once
// A UTF-8 label laid out in its rect: size in reference px, alignment, word wrap, an optional
// shadow or outline for reading over the 3D scene. Layout is cached until the text, the size,
// the rect or the on-screen pixel size changes.
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"

namespace dg {

class FontAtlas;

enum class TextAlign : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class TextEffect : uint8_t { None, Shadow, Outline };

class Text : public Graphic {
 public:
  Text();
  explicit Text(std::string text, float fontSize = 36.0f,
                TextAlign align = TextAlign::MiddleCenter);

  const std::string& text() const { return text_; }
  void setText(std::string_view t);
  /// Keeps room for n laid-out glyphs, so a label that will later show a longer text than its
  /// first (a hint, a message) lays it out without the heap.
  void reserveGlyphs(size_t n) { quads_.reserve(n); }
  float fontSize() const { return fontSize_; }
  /// Reference px, 1..512: outside it a failed check in the test build, clamped in a player's.
  void setFontSize(float px);
  TextAlign alignment() const { return align_; }
  void setAlignment(TextAlign a);
  bool wrap() const { return wrap_; }
  /// Break lines at spaces (or inside over-long words) to fit the rect's width.
  void setWrap(bool on);
  bool bold() const { return bold_; }
  void setBold(bool on);

  TextEffect effect = TextEffect::None;
  Color effectColor{0, 0, 0, 0.5f};
  /// Offset of the shadow / outline, reference px (x right, y up).
  Vec2 effectDistance{2.0f, -2.0f};

  void draw(UiDrawList& out, const UiDrawContext& ctx) override;

  /// One laid-out glyph, local units (reference px, y up, relative to the rect's pivot).
  struct Quad {
    Vec2 min, max;  // bottom left, top right
    Vec4 uv;        // u0, v0 (top), u1, v1 (bottom)
  };
  /// Lays out for a pixel scale (screen px per reference px) and returns the quads; what draw
  /// uses, exposed for tests and tools.
  const std::vector<Quad>& layout(float pixelScale);
  /// Glyphs the font had no shape for in the last layout (drawn as boxes).
  int missingGlyphs() const { return missing_; }
  /// Size of the laid-out text block, local units.
  Vec2 preferredSize() const { return blockSize_; }
  /// The last layout broke a word inside it because the word alone is wider than the rect.
  bool brokeWord() const { return brokeWord_; }

 private:
  void invalidate() { cacheValid_ = false; }
  std::string text_;
  float fontSize_ = 36.0f;
  TextAlign align_ = TextAlign::MiddleCenter;
  bool wrap_ = true;
  bool bold_ = false;

  // layout cache
  bool cacheValid_ = false;
  int cachedPixelSize_ = 0;
  uint32_t cachedGeneration_ = 0;
  Vec2 cachedRectSize_{-1.0f};
  Vec2 cachedRectMin_{0.0f};
  uint32_t cachedEpoch_ = 0;
  const FontAtlas* cachedAtlas_ = nullptr;
  std::vector<Quad> quads_;
  int missing_ = 0;
  Vec2 blockSize_{0.0f};
  bool brokeWord_ = false;
};

}  // namespace dg
