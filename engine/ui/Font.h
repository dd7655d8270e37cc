#pragma once
// TrueType fonts through stb_truetype. Every pixel size has its own glyph metrics and is baked
// on first use, so text stays crisp at any canvas scale; the glyphs of all sizes and of both of
// the game's faces share one single-channel (R8) page of coverage (draw with alphaFromRed),
// which starts small and grows as glyphs arrive. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace dg {

class Texture;
class FontPage;

struct Glyph {
  /// Quad relative to the pen on the baseline, pixels, y down.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  /// Atlas uvs (v = 0 first row).
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float advance = 0;
  /// The font has no glyph for the codepoint; the quad is the font's missing-glyph box.
  bool missing = false;
};

/// One pixel size of a font: its metrics and its glyphs, which live on the font's page.
class FontAtlas {
 public:
  ~FontAtlas();
  int pixelSize() const { return pixelSize_; }
  /// The page the glyphs are on (shared with the other sizes and faces).
  const Texture* texture() const;
  /// Bumps whenever the page is replaced (grown, or started over); cached layouts rebuild then.
  uint32_t generation() const;
  /// The glyph of a codepoint, baking it on first use. The reference lasts until the next call.
  const Glyph& glyph(uint32_t codepoint);
  float ascent() const { return ascent_; }
  float lineHeight() const { return lineHeight_; }
  float kerning(uint32_t a, uint32_t b) const;

 private:
  friend class Font;
  friend class FontPage;
  struct Entry {
    uint32_t codepoint;
    Glyph glyph;
    int x = 0, y = 0, w = 0, h = 0;  // texels on the page; w = 0 for glyphs without ink
  };
  /// Recomputes the uvs from the texel rects after the page changed size.
  void rescale(int pageWidth, int pageHeight);
  class Font* font_ = nullptr;
  std::shared_ptr<FontPage> page_;
  int pixelSize_ = 0;
  float scale_ = 1;
  float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
  std::vector<Entry> glyphs_;  // sorted by codepoint
};

class Font {
 public:
  ~Font();
  /// Folder the fonts are loaded from (DejaVuSans.ttf, DejaVuSans-Bold.ttf). Defaults to the
  /// game's content/fonts; the system DejaVu folder is tried after it.
  static void setSearchPath(std::string folder);
  static const std::string& searchPath();
  /// The shared regular or bold face; nullptr (one logged error) when it cannot be loaded.
  /// The bold face falls back to the regular one. Both put their glyphs on one page.
  static Font* get(bool bold = false);
  /// Loads a font file with a glyph page of its own. A missing file or one that is not a
  /// TrueType font says why; the loader does not log (its caller says what it uses instead).
  [[nodiscard]] static Result<std::unique_ptr<Font>> load(const std::string& path);
  /// Drops every loaded font, atlas and the shared page (tests, shutdown).
  static void releaseAll();
  /// Bumps on releaseAll, so cached layouts know their atlas is gone.
  static uint32_t epoch();

  /// The atlas for a pixel size, clamped to 4..256 px.
  FontAtlas& atlas(int pixelSize);
  /// The size text of pixelSize px is baked at: exact up to 24 px, then rounded up to steps of
  /// 4, 8 and 16 px, so text whose size animates shares a few sizes instead of one per pixel.
  static int bakedSize(int pixelSize);
  bool hasGlyph(uint32_t codepoint) const;
  const std::string& path() const { return path_; }

 private:
  friend class FontAtlas;
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  std::shared_ptr<FontPage> page_;  // before atlases_: they unregister from it as they go
  std::vector<std::unique_ptr<FontAtlas>> atlases_;
};

/// Decodes one UTF-8 sequence at s[i], advancing i. Malformed bytes give U+FFFD and advance one.
uint32_t decodeUtf8(std::string_view s, size_t& i);

}  // namespace dg
