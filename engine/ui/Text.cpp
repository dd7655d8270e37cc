#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace dg {

Text::Text() {
  raycastTarget = false;
}

Text::Text(std::string text, float fontSize, TextAlign align)
    : text_(std::move(text)), align_(align) {
  raycastTarget = false;
  setFontSize(fontSize);
}

void Text::setText(std::string_view t) {
  if (t == text_) return;
  text_.assign(t);
  invalidate();
}

void Text::setFontSize(float px) {
  // Sizes are our own numbers (styles, a scale worked out for a widget): the test build stops
  // at the first one out of range, a player's build clamps it.
  DG_VALIDATE_ASSERT(std::isfinite(px) && px >= 1.0f && px <= 512.0f,
                     "Text: font size outside 1..512 px");
  if (!std::isfinite(px) || px < 1.0f || px > 512.0f)
    px = std::isfinite(px) ? std::clamp(px, 1.0f, 512.0f) : 36.0f;
  if (px == fontSize_) return;
  fontSize_ = px;
  invalidate();
}

void Text::setAlignment(TextAlign a) {
  if (a != align_) invalidate();
  align_ = a;
}
void Text::setWrap(bool on) {
  if (on != wrap_) invalidate();
  wrap_ = on;
}
void Text::setBold(bool on) {
  if (on != bold_) invalidate();
  bold_ = on;
}

namespace {
struct Line {
  size_t begin, end;  // glyph index range [begin, end)
  float width;
};
// Scratch reused by every layout: no allocation once it has grown.
struct Scratch {
  std::vector<uint32_t> cps;
  std::vector<Glyph> glyphs;
  std::vector<Line> lines;
};
Scratch& scratch() {
  static Scratch s = [] {
    Scratch k;
    k.cps.reserve(256);
    k.glyphs.reserve(256);
    k.lines.reserve(16);
    return k;
  }();
  return s;
}
bool isSpace(uint32_t c) {
  return c == ' ' || c == '\t';
}
}  // namespace

const std::vector<Text::Quad>& Text::layout(float pixelScale) {
  Font* font = Font::get(bold_);
  RectTransform* rt = rectTransform();
  if (!font || !rt) {
    quads_.clear();
    return quads_;
  }
  if (!std::isfinite(pixelScale) || pixelScale <= 0.0f) pixelScale = 1.0f;
  const int px = Font::bakedSize(static_cast<int>(std::lround(fontSize_ * pixelScale)));
  FontAtlas& atlas = font->atlas(px);
  const UiRect r = rt->rect();
  const uint32_t epoch = Font::epoch();
  // The atlas generation is part of the key because the quads store atlas uvs, which go stale when
  // the atlas grows.
  if (cacheValid_ && cachedPixelSize_ == px && cachedAtlas_ == &atlas &&
      cachedGeneration_ == atlas.generation() && cachedRectSize_ == r.size() &&
      cachedRectMin_ == r.min() && cachedEpoch_ == epoch)
    return quads_;

  Scratch& s = scratch();
  // Baking a glyph may grow the atlas and move every uv: lay out again until it holds still.
  for (int pass = 0; pass < 3; ++pass) {
    // Read before any glyph is fetched, so the check at the end of the pass notices growth caused
    // by the pass itself.
    const uint32_t gen = atlas.generation();
    // px per local unit at the baked size; local sizes stay exactly fontSize apart from rounding
    const float k = static_cast<float>(px) / fontSize_;
    s.cps.clear();
    s.glyphs.clear();
    for (size_t i = 0; i < text_.size();) s.cps.push_back(decodeUtf8(text_, i));
    missing_ = 0;
    for (uint32_t c : s.cps) {
      // A newline gets an empty glyph so that cps and glyphs keep the same indices.
      s.glyphs.push_back(c == '\n' ? Glyph{} : atlas.glyph(c));
      missing_ += s.glyphs.back().missing ? 1 : 0;
    }

    // Greedy word wrap in pixels.
    const float maxW = wrap_ && r.width > 0 ? r.width * k : INFINITY;
    s.lines.clear();
    brokeWord_ = false;
    size_t begin = 0, lastSpace = SIZE_MAX;
    float w = 0, wAtSpace = 0;
    // Width that glyph i adds to the current line. Kerning with the previous glyph is left out at
    // the start of a line, so the result depends on begin and must be asked for again once begin
    // moves.
    auto advance = [&](size_t i) {
      float a = s.glyphs[i].advance;
      if (i > begin && !isSpace(s.cps[i]) && s.cps[i - 1] != '\n')
        a += atlas.kerning(s.cps[i - 1], s.cps[i]);
      return a;
    };
    for (size_t i = 0; i < s.cps.size(); ++i) {
      const uint32_t c = s.cps[i];
      if (c == '\n') {
        s.lines.push_back({begin, i, w});
        begin = i + 1;
        w = 0;
        lastSpace = SIZE_MAX;
        continue;
      }
      const float a = advance(i);
      // Spaces never force a break, and i > begin guarantees at least one glyph per line. With 10
      // px glyphs, no kerning and maxW 60, "aaa bbb" overflows at the last b: the line [0, 3) is
      // stored with width 30, begin becomes 4 and w is rebuilt as 20, then 30 with that b.
      if (!isSpace(c) && w + a > maxW && i > begin) {
        // A space that opens the line is no break point, as breaking there would store an empty
        // line; the word is split instead.
        if (lastSpace != SIZE_MAX && lastSpace > begin) {
          s.lines.push_back({begin, lastSpace, wAtSpace});
          begin = lastSpace + 1;
          w = 0;
          for (size_t j = begin; j < i; ++j) w += advance(j);
        } else {
          s.lines.push_back({begin, i, w});
          brokeWord_ = true;
          begin = i;
          w = 0;
        }
        lastSpace = SIZE_MAX;
        w += advance(i);
        continue;
      }
      if (isSpace(c)) {
        lastSpace = i;
        wAtSpace = w;
      }
      w += a;
    }
    s.lines.push_back({begin, s.cps.size(), w});
    // Trailing spaces do not count for alignment.
    for (Line& l : s.lines) {
      // Runs of spaces before a break or at the end of the text would otherwise push centred and
      // right-aligned lines to the left.
      while (l.end > l.begin && isSpace(s.cps[l.end - 1])) {
        l.width -= s.glyphs[l.end - 1].advance;
        --l.end;
      }
    }

    // Place lines: y up, pixels at the baked size, then divide by k into local units.
    const float lineH = atlas.lineHeight();
    const float blockH = lineH * static_cast<float>(s.lines.size());
    const float top = r.y * k + r.height * k;
    // Relies on TextAlign listing its values row by row, three to a row: MiddleRight is 5, giving
    // row 1 and col 2.
    const int row = static_cast<int>(align_) / 3, col = static_cast<int>(align_) % 3;
    // y is the top edge of the current line and moves down by lineH. For the middle row, a 60 px
    // block centred on 0 starts at 30.
    float y = row == 0   ? top
              : row == 1 ? (r.y + r.height * 0.5f) * k + blockH * 0.5f
                         : r.y * k + blockH;
    float blockW = 0;
    quads_.clear();
    // Room for a short label's longer values from the first layout on (a count, a time, a rank
    // gaining a digit in the race), so they need no heap.
    quads_.reserve(std::max<size_t>(32, s.cps.size()));
    for (const Line& l : s.lines) {
      blockW = std::max(blockW, l.width);
      // Baseline and line start are snapped to whole pixels at the baked size, before the division
      // by k.
      const float baseline = std::round(y - atlas.ascent());
      float x = col == 0   ? r.x * k
                : col == 1 ? (r.x + r.width * 0.5f) * k - l.width * 0.5f
                           : (r.x + r.width) * k - l.width;
      x = std::round(x);
      for (size_t i = l.begin; i < l.end; ++i) {
        const Glyph& g = s.glyphs[i];
        // Must apply kerning under the same conditions as advance(), or the drawn line would not
        // match the width used to align it.
        if (i > l.begin && !isSpace(s.cps[i])) x += atlas.kerning(s.cps[i - 1], s.cps[i]);
        // Glyphs with no area, such as a blank, emit no quad but still move the pen.
        if (g.x1 > g.x0) {
          Quad q;
          // Glyph boxes measure y downwards from the baseline, so y1 gives the bottom edge and y0
          // the top.
          q.min = Vec2(x + g.x0, baseline - g.y1) / k;
          q.max = Vec2(x + g.x1, baseline - g.y0) / k;
          q.uv = Vec4(g.u0, g.v0, g.u1, g.v1);
          quads_.push_back(q);
        }
        x += g.advance;
      }
      y -= lineH;
    }
    blockSize_ = Vec2(blockW, blockH) / k;
    // An unchanged generation means that all uvs of this pass belong to the same atlas state.
    // Otherwise the next pass fetches them again, with the glyphs already baked.
    if (atlas.generation() == gen) break;
  }
  cacheValid_ = true;
  cachedPixelSize_ = px;
  cachedAtlas_ = &atlas;
  cachedGeneration_ = atlas.generation();
  cachedRectSize_ = r.size();
  cachedRectMin_ = r.min();
  cachedEpoch_ = epoch;
  return quads_;
}

void Text::draw(UiDrawList& out, const UiDrawContext& ctx) {
  if (text_.empty()) return;
  const std::vector<Quad>& quads = layout(ctx.pixelScale);
  if (quads.empty()) return;
  const Texture* tex = cachedAtlas_->texture();
  auto emit = [&](Vec2 offset, uint32_t rgba) {
    for (const Quad& q : quads) {
      const Vec2 a = q.min + offset, b = q.max + offset;
      const Vec2 local[4] = {{a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}};
      const Vec2 uv[4] = {{q.uv.x, q.uv.y}, {q.uv.z, q.uv.y}, {q.uv.z, q.uv.w}, {q.uv.x, q.uv.w}};
      emitQuad(out, ctx, tex, true, local, uv, rgba);
    }
  };
  const uint32_t main = packedColor(color, ctx.alpha);
  // A main colour whose top byte packs to zero skips the shadow or outline too.
  if ((main >> 24) == 0) return;
  if (effect != TextEffect::None) {
    Color ec = effectColor;
    ec.a *= color.a;  // a fading label takes its shadow with it
    const uint32_t fx = packedColor(ec, ctx.alpha);
    const Vec2 d = effectDistance;
    if (effect == TextEffect::Shadow) {
      emit(d, fx);
    } else {
      // The outline is four copies at the diagonal offsets: a distance of (2, -2) gives (2, -2),
      // (-2, -2), (2, 2) and (-2, 2).
      for (Vec2 o : {Vec2(d.x, d.y), Vec2(-d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, -d.y)})
        emit(o, fx);
    }
  }
  // Emitted last so that the label lies over its own shadow or outline.
  emit(Vec2(0.0f), main);
}

}  // namespace dg
