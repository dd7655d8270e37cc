#pragma once
// TrueType fonts through stb_truetype, with one glyph atlas per pixel size. Glyphs are baked
// into the atlas the first time they are asked for, so text stays crisp at any canvas scale.
// The atlas is a single-channel (R8) page of coverage (draw with alphaFromRed). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

class Texture;

struct Glyph {
  /// Quad relative to the pen on the baseline, pixels, y down.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  /// Atlas uvs (v = 0 first row).
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float advance = 0;
  /// The font has no glyph for the codepoint; the quad is the font's missing-glyph box.
  bool missing = false;
};

class FontAtlas {
 public:
  int pixelSize() const { return pixelSize_; }
  const Texture* texture() const { return texture_.get(); }
  /// Bumps whenever the atlas texture is replaced (grown); cached layouts rebuild then.
  uint32_t generation() const { return generation_; }
  /// The glyph of a codepoint, baking it on first use.
  const Glyph& glyph(uint32_t codepoint);
  float ascent() const { return ascent_; }
  float lineHeight() const { return lineHeight_; }
  float kerning(uint32_t a, uint32_t b) const;

 private:
  friend class Font;
  bool place(int w, int h, int& x, int& y);
  void grow();
  class Font* font_ = nullptr;
  int pixelSize_ = 0;
  float scale_ = 1;
  float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
  /// Drops the pages replaced before this frame (their draw lists are rendered by now).
  void dropRetired();
  void replaceTexture(std::vector<uint8_t> coverage);
  int width_ = 512, height_ = 256;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  std::shared_ptr<Texture> texture_;  // its pixels are the coverage, one byte a texel
  // Pages replaced by a grow stay alive for the frame: its draw list may still point at them.
  std::vector<std::pair<uint64_t, std::shared_ptr<Texture>>> retired_;
  uint32_t generation_ = 1;
  std::vector<std::pair<uint32_t, Glyph>> glyphs_;  // sorted by codepoint
};

class Font {
 public:
  ~Font();
  /// Folder the fonts are loaded from (DejaVuSans.ttf, DejaVuSans-Bold.ttf). Defaults to the
  /// game's content/fonts; the system DejaVu folder is tried after it.
  static void setSearchPath(std::string folder);
  static const std::string& searchPath();
  /// The shared regular or bold face; nullptr (one logged error) when it cannot be loaded.
  /// The bold face falls back to the regular one.
  static Font* get(bool bold = false);
  /// Loads a font file; nullptr (one logged error) when missing or not a TrueType font.
  static std::unique_ptr<Font> load(const std::string& path);
  /// Drops every loaded font and atlas (tests, shutdown).
  static void releaseAll();
  /// Bumps on releaseAll, so cached layouts know their atlas is gone.
  static uint32_t epoch();

  /// The atlas for a pixel size, clamped to 4..256 px.
  FontAtlas& atlas(int pixelSize);
  /// The size text of pixelSize px is baked at: exact up to 24 px, then rounded up to steps of
  /// 4, 8 and 16 px, so text whose size animates shares a few pages instead of one per pixel.
  static int bakedSize(int pixelSize);
  bool hasGlyph(uint32_t codepoint) const;
  const std::string& path() const { return path_; }

 private:
  friend class FontAtlas;
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  std::vector<std::unique_ptr<FontAtlas>> atlases_;
};

/// Decodes one UTF-8 sequence at s[i], advancing i. Malformed bytes give U+FFFD and advance one.
uint32_t decodeUtf8(std::string_view s, size_t& i);

}  // namespace dg
