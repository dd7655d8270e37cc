#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define DG_FONT_MMAP 1
#endif

#ifndef DG_UI_FONT_DIR
#define DG_UI_FONT_DIR "content/fonts"
#endif

namespace dg {

// The face keeps its whole file for as long as it lives. Where it can, it maps the file instead
// of reading it: only the tables and glyphs in use are ever paged in (about a third of it), and
// those pages are the system's to drop and read again, unlike heap.
struct Font::Impl {
  std::vector<unsigned char> data;  // the file, when read
  const unsigned char* bytes = nullptr;
  size_t size = 0;
#ifdef DG_FONT_MMAP
  void* mapped = nullptr;
  ~Impl() {
    if (mapped) munmap(mapped, size);
  }
#endif
  stbtt_fontinfo info{};
  static constexpr std::streamoff kMaxFontBytes = 64 << 20;

  bool open(const std::string& path) {
#ifdef DG_FONT_MMAP
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* m = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (m != MAP_FAILED) {
        mapped = m;
        bytes = static_cast<const unsigned char*>(m);
        size = static_cast<size_t>(st.st_size);
      }
    }
    ::close(fd);
    if (bytes) return true;
#endif
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // Read at its exact size (a folder opens too, with a nonsense size: it reads as nothing).
    const std::streamoff n = in.tellg();
    std::error_code ec;
    if (n > 0 && n <= kMaxFontBytes && std::filesystem::is_regular_file(path, ec)) {
      data.resize(static_cast<size_t>(n));
      in.seekg(0);
      if (!in.read(reinterpret_cast<char*>(data.data()), n)) data.clear();
    }
    bytes = data.data();
    size = data.size();
    return true;
  }
};

namespace {
// The page starts at 512x256 (128 KB) and doubles, height first, up to 4096x4096.
constexpr int kStartWidth = 512, kStartHeight = 256, kMaxPageSide = 4096;
// Sizes up to this bake the letters the game's texts use up front; bigger ones (titles, the
// countdown) bake only the letters they show, which keeps the page small.
constexpr int kPrebakeMaxSize = 48;
const char* const kSystemDir = "/usr/share/fonts/truetype/dejavu";
}  // namespace

/// The coverage page glyphs are baked into: one R8 texture packed bottom-left along a skyline
/// (the top edge of what is placed), so glyphs of every size pack together with little waste.
class FontPage {
 public:
  FontPage() {
    skyline_.reserve(256);
    skyline_.push_back({0, 0, width_});
    replaceTexture(std::vector<uint8_t>(static_cast<size_t>(width_) * height_, 0));
  }
  const Texture* texture() const { return texture_.get(); }
  Texture& pixels() { return *texture_; }
  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t generation() const { return generation_; }
  void add(FontAtlas* a) { atlases_.push_back(a); }
  void remove(FontAtlas* a) { std::erase(atlases_, a); }

  /// Finds room for a w x h bitmap with a texel of gap around it, growing the page when it is
  /// full. At the largest size it starts over: every atlas forgets its glyphs (they bake again
  /// on their next use) and the generation bumps. False only for a bitmap no page can hold.
  bool place(int w, int h, int& x, int& y) {
    while (!tryPlace(w, h, x, y)) {
      if (width_ < kMaxPageSide || height_ < kMaxPageSide) {
        grow();
        continue;
      }
      if (skyline_.size() == 1 && skyline_[0].y == 0) return false;  // empty, and still too big
      for (FontAtlas* a : atlases_) a->glyphs_.clear();
      skyline_.assign(1, {0, 0, width_});
      replaceTexture(std::vector<uint8_t>(static_cast<size_t>(width_) * height_, 0));
      ++generation_;
    }
    return true;
  }

  /// Drops the pages replaced before this frame (their draw lists are rendered by now).
  void dropRetired() {
    std::erase_if(retired_, [](const auto& r) { return r.first < Time::frameCount; });
  }

 private:
  struct Span {
    int x, y, w;  // columns x..x+w-1 are filled down to row y
  };
  /// The row a w x h box would sit on starting at span i, or -1 when it does not fit.
  int fitAt(size_t i, int w, int h) const {
    const int x = skyline_[i].x;
    if (x + w > width_ - 1) return -1;  // the last column stays empty
    int y = 0;
    for (int left = w; left > 0; left -= skyline_[i].w, ++i) {
      if (i == skyline_.size()) return -1;
      y = std::max(y, skyline_[i].y);
      if (y + h > height_ - 1) return -1;  // and so does the last row
    }
    return y;
  }
  // Each glyph takes a box a texel wider and taller than its bitmap and sits in its lower right,
  // so neighbours keep a texel of empty coverage between them, and so do the page's edges
  // (filtering clamps there, which would smear a glyph touching one).
  bool tryPlace(int w, int h, int& x, int& y) {
    const int bw = w + 1, bh = h + 1;
    size_t best = SIZE_MAX;
    int bestBottom = INT32_MAX, bestWidth = INT32_MAX, bestY = 0;
    for (size_t i = 0; i < skyline_.size(); ++i) {
      const int top = fitAt(i, bw, bh);
      if (top < 0) continue;
      if (top + bh < bestBottom || (top + bh == bestBottom && skyline_[i].w < bestWidth)) {
        best = i;
        bestBottom = top + bh;
        bestWidth = skyline_[i].w;
        bestY = top;
      }
    }
    if (best == SIZE_MAX) return false;
    const int bx = skyline_[best].x;
    skyline_.insert(skyline_.begin() + static_cast<std::ptrdiff_t>(best), {bx, bestY + bh, bw});
    // The spans the box now covers shrink or go.
    for (size_t i = best + 1; i < skyline_.size();) {
      const int end = skyline_[i - 1].x + skyline_[i - 1].w;
      if (skyline_[i].x >= end) break;
      const int cut = end - skyline_[i].x;
      skyline_[i].x += cut;
      skyline_[i].w -= cut;
      if (skyline_[i].w > 0) break;
      skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (size_t i = 0; i + 1 < skyline_.size();) {
      if (skyline_[i].y == skyline_[i + 1].y) {
        skyline_[i].w += skyline_[i + 1].w;
        skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(i + 1));
      } else {
        ++i;
      }
    }
    x = bx + 1;
    y = bestY + 1;
    return true;
  }
  void grow() {
    const int w = height_ < width_ ? width_ : std::min(width_ * 2, kMaxPageSide);
    const int h = height_ < width_ ? height_ * 2 : height_;
    const std::vector<uint8_t>& old = texture_->pixels();
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h, 0);
    for (int row = 0; row < height_; ++row)
      std::copy_n(old.data() + static_cast<size_t>(row) * width_, width_,
                  coverage.data() + static_cast<size_t>(row) * w);
    if (w > width_) {
      if (skyline_.back().y == 0)
        skyline_.back().w += w - width_;
      else
        skyline_.push_back({width_, 0, w - width_});
    }
    width_ = w;
    height_ = h;
    replaceTexture(std::move(coverage));
    for (FontAtlas* a : atlases_) a->rescale(width_, height_);
    ++generation_;
  }
  void replaceTexture(std::vector<uint8_t> coverage) {
    dropRetired();
    if (texture_) retired_.emplace_back(Time::frameCount, std::move(texture_));
    // Drawn near 1:1 (one bake per pixel size): no mipmaps, linear filtering for fractional
    // scales.
    texture_ = std::make_shared<Texture>(width_, height_, std::move(coverage), false, true,
                                         TextureFormat::R8, false);
  }

  int width_ = kStartWidth, height_ = kStartHeight;
  std::vector<Span> skyline_;         // left to right, covering the page's width
  std::shared_ptr<Texture> texture_;  // its pixels are the coverage, one byte a texel
  // Pages replaced by a grow stay alive for the frame: its draw list may still point at them.
  std::vector<std::pair<uint64_t, std::shared_ptr<Texture>>> retired_;
  uint32_t generation_ = 1;
  std::vector<FontAtlas*> atlases_;
};

namespace {
struct Fonts {
  std::string searchPath = DG_UI_FONT_DIR;
  std::unique_ptr<Font> faces[2];
  bool failed[2] = {false, false};
  std::shared_ptr<FontPage> page;  // the faces' shared page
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
  f.page.reset();
  f.failed[0] = f.failed[1] = false;
  ++f.epoch;
}

Result<std::unique_ptr<Font>> Font::load(const std::string& path) {
  using Loaded = Result<std::unique_ptr<Font>>;
  auto impl = std::make_unique<Impl>();
  if (!impl->open(path)) return Loaded::failure("font '" + path + "' cannot be opened");
  const int offset = impl->size < 12 ? -1 : stbtt_GetFontOffsetForIndex(impl->bytes, 0);
  if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes, offset))
    return Loaded::failure("font '" + path + "' is not a TrueType font");
  std::unique_ptr<Font> font(new Font());
  font->impl_ = std::move(impl);
  font->path_ = path;
  return Loaded(std::move(font));
}

Font* Font::get(bool bold) {
  Fonts& f = fonts();
  const int k = bold ? 1 : 0;
  if (f.faces[k]) return f.faces[k].get();
  if (f.failed[k]) return bold ? get(false) : nullptr;
  const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  // A face missing from the game's folder is looked for in the system's without a word; one
  // that is there but broken is worth a line.
  std::string broken;
  for (const std::string& dir : {f.searchPath, std::string(kSystemDir)}) {
    const std::string path = dir + "/" + file;
    Result<std::unique_ptr<Font>> loaded = load(path);
    if (loaded) {
      if (!broken.empty()) Log::error("%s; using '%s' instead", broken.c_str(), path.c_str());
      f.faces[k] = std::move(loaded.value());
      if (!f.page) f.page = std::make_shared<FontPage>();
      f.faces[k]->page_ = f.page;
      return f.faces[k].get();
    }
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) broken += (broken.empty() ? "" : "; ") + loaded.error();
  }
  f.failed[k] = true;
  Log::error("Font: no usable %s in '%s' or '%s'%s%s%s; %s", file, f.searchPath.c_str(), kSystemDir,
             broken.empty() ? "" : " (", broken.c_str(), broken.empty() ? "" : ")",
             bold ? "bold text uses the regular face" : "text will not be drawn");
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
  if (!page_) page_ = std::make_shared<FontPage>();
  page_->dropRetired();
  for (auto& a : atlases_)
    if (a->pixelSize_ == pixelSize) return *a;
  auto a = std::make_unique<FontAtlas>();
  a->font_ = this;
  a->page_ = page_;
  a->pixelSize_ = pixelSize;
  a->scale_ = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
  a->ascent_ = asc * a->scale_;
  a->descent_ = desc * a->scale_;
  a->lineHeight_ = (asc - desc + gap) * a->scale_;
  a->glyphs_.reserve(pixelSize <= kPrebakeMaxSize ? 128 : 32);
  page_->add(a.get());
  FontAtlas& ref = *a;
  atlases_.push_back(std::move(a));
  if (pixelSize <= kPrebakeMaxSize) {
    // The letters the game's texts use, baked up front.
    for (uint32_t c = 32; c < 127; ++c) ref.glyph(c);
    for (uint32_t c :
         {0xE7u, 0xC7u, 0x11Fu, 0x11Eu, 0x131u, 0x130u, 0xF6u, 0xD6u, 0x15Fu, 0x15Eu, 0xFCu, 0xDCu})
      ref.glyph(c);
  }
  return ref;
}

FontAtlas::~FontAtlas() {
  if (page_) page_->remove(this);
}

const Texture* FontAtlas::texture() const {
  return page_->texture();
}

uint32_t FontAtlas::generation() const {
  return page_->generation();
}

float FontAtlas::kerning(uint32_t a, uint32_t b) const {
  return stbtt_GetCodepointKernAdvance(&font_->impl_->info, static_cast<int>(a),
                                       static_cast<int>(b)) *
         scale_;
}

void FontAtlas::rescale(int pageWidth, int pageHeight) {
  const float w = static_cast<float>(pageWidth), h = static_cast<float>(pageHeight);
  for (Entry& e : glyphs_) {
    if (e.w == 0) continue;
    e.glyph.u0 = static_cast<float>(e.x) / w;
    e.glyph.v0 = static_cast<float>(e.y) / h;
    e.glyph.u1 = static_cast<float>(e.x + e.w) / w;
    e.glyph.v1 = static_cast<float>(e.y + e.h) / h;
  }
}

const Glyph& FontAtlas::glyph(uint32_t codepoint) {
  const auto byCodepoint = [](const Entry& e, uint32_t c) { return e.codepoint < c; };
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint, byCodepoint);
  if (it != glyphs_.end() && it->codepoint == codepoint) return it->glyph;

  const stbtt_fontinfo& info = font_->impl_->info;
  Entry e{codepoint, {}};
  Glyph& g = e.glyph;
  int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
  g.missing = index == 0 && codepoint >= 32;
  if (codepoint < 32) index = stbtt_FindGlyphIndex(&info, ' ');  // control characters take no ink
  // Outside data: the text or the font file lacks the letter (said once, at one size).
  if (g.missing && pixelSize_ == font_->atlases_.front()->pixelSize_)
    Log::warning("Font: no glyph for U+%04X in %s; drawn as a box", codepoint,
                 font_->path_.c_str());
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
  g.advance = adv * scale_;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&info, index, scale_, scale_, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  // (A bitmap bigger than the largest page cannot come from the sizes atlas() allows; it would
  // draw as nothing.)
  if (w > 0 && h > 0 && page_->place(w, h, e.x, e.y)) {  // may grow the page or start it over
    Texture& page = page_->pixels();
    uint8_t* dst = page.editPixels().data() + static_cast<size_t>(e.y) * page.width() + e.x;
    stbtt_MakeGlyphBitmap(&info, dst, w, h, page.width(), scale_, scale_, index);
    page.markDirty();
    e.w = w;
    e.h = h;
    g.x0 = static_cast<float>(x0);
    g.y0 = static_cast<float>(y0);
    g.x1 = static_cast<float>(x1);
    g.y1 = static_cast<float>(y1);
    g.u0 = static_cast<float>(e.x) / page.width();
    g.v0 = static_cast<float>(e.y) / page.height();
    g.u1 = static_cast<float>(e.x + w) / page.width();
    g.v1 = static_cast<float>(e.y + h) / page.height();
  }
  it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint, byCodepoint);
  return glyphs_.insert(it, e)->glyph;
}

}  // namespace dg
