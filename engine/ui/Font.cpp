#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"

#ifndef DG_UI_FONT_DIR
#define DG_UI_FONT_DIR "content/fonts"
#endif

namespace dg {

struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

namespace {
constexpr int kMaxAtlasHeight = 4096;
const char* const kSystemDir = "/usr/share/fonts/truetype/dejavu";

struct Fonts {
  std::string searchPath = DG_UI_FONT_DIR;
  std::unique_ptr<Font> faces[2];
  bool failed[2] = {false, false};
  uint32_t epoch = 1;
};
Fonts& fonts() {
  (void)Object::liveCount();  // the object registry must outlive the atlases' textures
  static Fonts f;
  return f;
}
}  // namespace

uint32_t decodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  uint32_t cp = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

Font::~Font() = default;

void Font::setSearchPath(std::string folder) {
  Fonts& f = fonts();
  f.searchPath = std::move(folder);
  f.failed[0] = f.failed[1] = false;
}

const std::string& Font::searchPath() {
  return fonts().searchPath;
}

uint32_t Font::epoch() {
  return fonts().epoch;
}

void Font::releaseAll() {
  Fonts& f = fonts();
  f.faces[0].reset();
  f.faces[1].reset();
  f.failed[0] = f.failed[1] = false;
  ++f.epoch;
}

std::unique_ptr<Font> Font::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const int offset = impl->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
    Log::error("Font: '%s' is not a TrueType font", path.c_str());
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font());
  font->impl_ = std::move(impl);
  font->path_ = path;
  return font;
}

Font* Font::get(bool bold) {
  Fonts& f = fonts();
  const int k = bold ? 1 : 0;
  if (f.faces[k]) return f.faces[k].get();
  if (f.failed[k]) return bold ? get(false) : nullptr;
  const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  for (const std::string& dir : {f.searchPath, std::string(kSystemDir)}) {
    if ((f.faces[k] = load(dir + "/" + file))) return f.faces[k].get();
  }
  f.failed[k] = true;
  Log::error("Font: %s not found in '%s' or '%s'%s", file, f.searchPath.c_str(), kSystemDir,
             bold ? "; using the regular face" : "; text will not be drawn");
  return bold ? get(false) : nullptr;
}

bool Font::hasGlyph(uint32_t codepoint) const {
  return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint)) != 0;
}

int Font::bakedSize(int pixelSize) {
  const int p = std::clamp(pixelSize, 4, 256);
  const int step = p <= 24 ? 1 : p <= 48 ? 4 : p <= 96 ? 8 : 16;
  return std::min(256, (p + step - 1) / step * step);
}

FontAtlas& Font::atlas(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 4, 256);
  for (auto& a : atlases_)
    if (a->pixelSize_ == pixelSize) {
      a->dropRetired();
      return *a;
    }
  auto a = std::make_unique<FontAtlas>();
  a->font_ = this;
  a->pixelSize_ = pixelSize;
  a->scale_ = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
  a->ascent_ = asc * a->scale_;
  a->descent_ = desc * a->scale_;
  a->lineHeight_ = (asc - desc + gap) * a->scale_;
  // Big sizes start with a bigger page so the common letters fit without growing.
  // (The pre-baked letters take about 60 px^2 per pixel size, shelf waste included.)
  while (a->height_ < kMaxAtlasHeight && a->height_ * a->width_ < pixelSize * pixelSize * 64)
    a->height_ *= 2;
  a->replaceTexture(std::vector<uint8_t>(static_cast<size_t>(a->width_) * a->height_, 0));
  FontAtlas& ref = *a;
  atlases_.push_back(std::move(a));
  // The letters the game's texts use, baked up front.
  for (uint32_t c = 32; c < 127; ++c) ref.glyph(c);
  for (uint32_t c :
       {0xE7u, 0xC7u, 0x11Fu, 0x11Eu, 0x131u, 0x130u, 0xF6u, 0xD6u, 0x15Fu, 0x15Eu, 0xFCu, 0xDCu})
    ref.glyph(c);
  return ref;
}

float FontAtlas::kerning(uint32_t a, uint32_t b) const {
  return stbtt_GetCodepointKernAdvance(&font_->impl_->info, static_cast<int>(a),
                                       static_cast<int>(b)) *
         scale_;
}

bool FontAtlas::place(int w, int h, int& x, int& y) {
  if (w + 2 > width_) return false;
  if (shelfX_ + w + 1 > width_) {
    shelfY_ += shelfH_ + 1;
    shelfX_ = 1;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 1 > height_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

void FontAtlas::dropRetired() {
  std::erase_if(retired_, [](const auto& r) { return r.first < Time::frameCount; });
}

void FontAtlas::replaceTexture(std::vector<uint8_t> coverage) {
  dropRetired();
  if (texture_) retired_.emplace_back(Time::frameCount, std::move(texture_));
  // Drawn near 1:1 (one page per pixel size): no mipmaps, linear filtering for fractional scales.
  texture_ = std::make_shared<Texture>(width_, height_, std::move(coverage), false, true,
                                       TextureFormat::R8, false);
}

void FontAtlas::grow() {
  const int oldH = height_;
  height_ *= 2;
  std::vector<uint8_t> coverage = texture_->pixels();
  coverage.resize(static_cast<size_t>(width_) * height_, 0);
  replaceTexture(std::move(coverage));
  const float k = static_cast<float>(oldH) / static_cast<float>(height_);
  for (auto& [cp, g] : glyphs_) {
    g.v0 *= k;
    g.v1 *= k;
  }
  ++generation_;
}

const Glyph& FontAtlas::glyph(uint32_t codepoint) {
  auto it =
      std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                       [](const std::pair<uint32_t, Glyph>& e, uint32_t c) { return e.first < c; });
  if (it != glyphs_.end() && it->first == codepoint) return it->second;

  const stbtt_fontinfo& info = font_->impl_->info;
  Glyph g;
  int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
  g.missing = index == 0 && codepoint >= 32;
  if (codepoint < 32) index = stbtt_FindGlyphIndex(&info, ' ');  // control characters take no ink
  if (g.missing && pixelSize_ == font_->atlases_.front()->pixelSize_)
    Log::warning("Font: no glyph for U+%04X in %s; drawn as a box", codepoint,
                 font_->path_.c_str());
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
  g.advance = adv * scale_;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&info, index, scale_, scale_, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  if (w > 0 && h > 0) {
    int px = 0, py = 0;
    while (!place(w, h, px, py)) {
      if (height_ >= kMaxAtlasHeight) {
        // Full: start the page over. Layouts notice the new generation and bake again.
        glyphs_.clear();
        shelfX_ = shelfY_ = 1;
        shelfH_ = 0;
        replaceTexture(std::vector<uint8_t>(static_cast<size_t>(width_) * height_, 0));
        ++generation_;
        it = glyphs_.begin();
        continue;
      }
      grow();
    }
    uint8_t* dst = texture_->editPixels().data() + static_cast<size_t>(py) * width_ + px;
    stbtt_MakeGlyphBitmap(&info, dst, w, h, width_, scale_, scale_, index);
    texture_->markDirty();
    g.x0 = static_cast<float>(x0);
    g.y0 = static_cast<float>(y0);
    g.x1 = static_cast<float>(x1);
    g.y1 = static_cast<float>(y1);
    g.u0 = static_cast<float>(px) / width_;
    g.v0 = static_cast<float>(py) / height_;
    g.u1 = static_cast<float>(px + w) / width_;
    g.v1 = static_cast<float>(py + h) / height_;
  }
  it =
      std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                       [](const std::pair<uint32_t, Glyph>& e, uint32_t c) { return e.first < c; });
  return glyphs_.insert(it, {codepoint, g})->second;
}

}  // namespace dg
