#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"

namespace dg {

void Image::setFillAmount(float v) {
  // Fill amounts are worked out each frame (gauges, timers): the test build stops at the first
  // NaN, a player's build keeps the fill it had.
  DG_VALIDATE_ASSERT(!std::isnan(v), "Image: fill amount is not a number");
  if (std::isnan(v)) return;
  fillAmount_ = std::clamp(v, 0.0f, 1.0f);
}

void Image::draw(UiDrawList& out, const UiDrawContext& ctx) {
  const uint32_t rgba = packedColor(color, ctx.alpha);
  // The top byte of the packed colour is its alpha.
  if ((rgba >> 24) == 0) return;  // fully transparent: nothing to draw
  UiRect r = ctx.localRect;
  if (preserveAspect && sprite) {
    const Vec2 px = sprite.pixelSize();
    if (px.x > 0 && px.y > 0 && r.width > 0 && r.height > 0) {
      const float aspect = px.x / px.y;
      // A rect wider than the sprite keeps its height, otherwise it keeps its width. A square
      // sprite in a 200 x 100 rect gives w = 100 and moves x by 50 to stay centred.
      if (r.width / r.height > aspect) {
        const float w = r.height * aspect;
        r.x += (r.width - w) * 0.5f;
        r.width = w;
      } else {
        const float h = r.width / aspect;
        r.y += (r.height - h) * 0.5f;
        r.height = h;
      }
    }
  }
  const Vec4 uv = sprite ? sprite.uv : Vec4(0, 0, 1, 1);
  const Texture* tex = sprite.texture.get();
  float x0 = r.x, x1 = r.x + r.width, u0 = uv.x, u1 = uv.z;
  switch (fillMethod) {
    case FillMethod::None:
      if (sliced && sprite && sprite.border != Vec4(0.0f)) {
        drawSliced(out, ctx, r, rgba);
        return;
      }
      break;
    case FillMethod::Horizontal: {
      if (fillAmount_ <= 0.0f) return;
      const float f = fillAmount_;
      // The quad and its uvs are cut by the same fraction, so the picture is cropped rather than
      // squeezed. Any origin but Right fills from the left.
      if (fillOrigin == FillOrigin::Right) {
        x0 = x1 - r.width * f;
        u0 = u1 - (u1 - u0) * f;
      } else {
        x1 = x0 + r.width * f;
        u1 = u0 + (u1 - u0) * f;
      }
      break;
    }
    case FillMethod::Radial360:
      if (fillAmount_ <= 0.0f) return;
      // A full circle is the whole rect, so it falls through to the plain quad.
      if (fillAmount_ < 1.0f) {
        drawRadial(out, ctx, r, rgba);
        return;
      }
      break;
  }
  const float y0 = r.y, y1 = r.y + r.height;
  const Vec2 local[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  const Vec2 uvs[4] = {{u0, uv.y}, {u1, uv.y}, {u1, uv.w}, {u0, uv.w}};
  emitQuad(out, ctx, tex, false, local, uvs, rgba);
}

void Image::drawSliced(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, uint32_t rgba) {
  const Texture* tex = sprite.texture.get();
  const Vec4 uv = sprite.uv;
  const float tw = static_cast<float>(std::max(1, tex->width()));
  const float th = static_cast<float>(std::max(1, tex->height()));
  Vec4 b = glm::max(sprite.border, Vec4(0.0f));  // left, bottom, right, top
  // Borders larger than the rect shrink together so the corners still meet.
  const float sx = b.x + b.z > r.width && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1.0f;
  const float sy = b.y + b.w > r.height && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1.0f;
  const float xs[4] = {r.x, r.x + b.x * sx, r.x + r.width - b.z * sx, r.x + r.width};
  const float ys[4] = {r.y, r.y + b.y * sy, r.y + r.height - b.w * sy, r.y + r.height};
  const float us[4] = {uv.x, uv.x + b.x / tw, uv.z - b.z / tw, uv.z};
  const float vs[4] = {uv.w, uv.w - b.y / th, uv.y + b.w / th, uv.y};  // bottom to top
  // The middle of a panel is usually one colour: drawn as a plain quad of that colour it looks
  // the same and costs a software rasteriser far less than reading the texture at every pixel
  // of the panel's largest part.
  const uint32_t middle =
      uniformMiddle(sprite.texture, us[1], us[2], vs[2], vs[1], xs[2] - xs[1], ys[2] - ys[1]);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      const Vec2 local[4] = {
          {xs[i], ys[j + 1]}, {xs[i + 1], ys[j + 1]}, {xs[i + 1], ys[j]}, {xs[i], ys[j]}};
      const Vec2 uvs[4] = {
          {us[i], vs[j + 1]}, {us[i + 1], vs[j + 1]}, {us[i + 1], vs[j]}, {us[i], vs[j]}};
      if (i == 1 && j == 1 && middle != 0)
        emitQuad(out, ctx, nullptr, false, local, uvs, modulate(rgba, middle));
      else
        emitQuad(out, ctx, tex, false, local, uvs, rgba);
    }
  }
}

uint32_t Image::modulate(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t x = (a >> shift) & 0xffu, y = (b >> shift) & 0xffu;
    out |= ((x * y + 127u) / 255u) << shift;
  }
  return out;
}

uint32_t Image::uniformMiddle(const std::shared_ptr<Texture>& texture, float u0, float u1, float v0,
                              float v1, float width, float height) {
  const Texture& tex = *texture;
  const int tw = tex.width(), th = tex.height();
  // The texels the filter reads for the middle: one more on each side, which its edges blend
  // with. Drawn smaller than its texels (minified, mipmaps averaging in the border) it stays
  // textured.
  const int x0 = std::max(0, static_cast<int>(std::floor(u0 * static_cast<float>(tw))) - 1);
  const int x1 = std::min(tw - 1, static_cast<int>(std::ceil(u1 * static_cast<float>(tw))));
  const int y0 = std::max(0, static_cast<int>(std::floor(v0 * static_cast<float>(th))) - 1);
  const int y1 = std::min(th - 1, static_cast<int>(std::ceil(v1 * static_cast<float>(th))));
  if (x1 < x0 || y1 < y0 || width < static_cast<float>(x1 - x0 + 1) ||
      height < static_cast<float>(y1 - y0 + 1))
    return 0;
  // Worked out once per sprite and texture version; a panel's middle does not change.
  const Vec4 key(u0, u1, v0, v1);
  // The same texture object, not just the same address: a sprite swapped for another whose
  // texture was made where the old one was freed must be looked at again.
  const bool same =
      !middleOf_.expired() && !middleOf_.owner_before(texture) && !texture.owner_before(middleOf_);
  if (same && middleVersion_ == tex.version() && middleKey_ == key) return middleColor_;
  middleOf_ = texture;
  middleVersion_ = tex.version();
  middleKey_ = key;
  middleColor_ = 0;
  if (tex.format() != TextureFormat::Rgba8 ||
      tex.pixels().size() < static_cast<size_t>(tw) * static_cast<size_t>(th) * 4)
    return 0;
  const uint8_t* px = tex.pixels().data();
  uint32_t first = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const uint8_t* p =
          px + (static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x)) * 4;
      const uint32_t c = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
      if (x == x0 && y == y0)
        first = c;
      else if (c != first)
        return 0;
    }
  // 0 doubles as "not one colour": a transparent middle stays textured, which draws nothing.
  middleColor_ = first;
  return first;
}

// A fan of triangles from the centre over the swept part of the rect. The edge points are the
// sweep's start and end plus every rect corner in between, so each triangle's outer edge lies
// on the rect's border. Angles are in the unit square around the centre.
void Image::drawRadial(UiDrawList& out, const UiDrawContext& ctx, const UiRect& r, uint32_t rgba) {
  const Texture* tex = sprite.texture.get();
  const Vec4 uv = sprite ? sprite.uv : Vec4(0, 0, 1, 1);
  float start = 0.0f;
  switch (fillOrigin) {
    case FillOrigin::Bottom:
      start = -90.0f;
      break;
    case FillOrigin::Right:
      start = 0.0f;
      break;
    case FillOrigin::Top:
      start = 90.0f;
      break;
    case FillOrigin::Left:
      start = 180.0f;
      break;
  }
  const float dir = fillClockwise ? -1.0f : 1.0f;
  const float sweep = fillAmount_ * 360.0f;
  const Vec2 c = r.center();
  const Vec2 half(r.width * 0.5f, r.height * 0.5f);
  auto edge = [&](float deg, Vec2& local, Vec2& t) {
    const float a = deg * math::kDeg2Rad;
    Vec2 n(std::cos(a), std::sin(a));
    // Dividing by the larger component pushes the direction from the unit circle out to the unit
    // square: 45 degrees becomes (1, 1), exactly a corner. Scaling by half then fits it to the
    // rect, so angles are stretched when the rect is not square.
    n /= std::max(std::fabs(n.x), std::fabs(n.y));
    local = c + n * half;
    t = {uv.x + (n.x * 0.5f + 0.5f) * (uv.z - uv.x), uv.y + (0.5f - n.y * 0.5f) * (uv.w - uv.y)};
  };
  const Vec2 cuv((uv.x + uv.z) * 0.5f, (uv.y + uv.w) * 0.5f);
  // Swept distances of the breakpoints: 0, each corner passed, sweep.
  float marks[8];
  int n = 0;
  marks[n++] = 0.0f;
  // Distance from the start to the first corner (corners sit at 45 + 90k degrees).
  const float rel = std::fmod((dir > 0 ? 45.0f - start : start - 45.0f) + 720.0f, 90.0f);
  // Starting at Top and going clockwise, rel is 45; half a fill sweeps 180 and gives the marks 0,
  // 45, 135, 180, so three triangles. The limit of 7 keeps a slot free for the closing sweep mark.
  for (float d = rel == 0.0f ? 90.0f : rel; d < sweep && n < 7; d += 90.0f) marks[n++] = d;
  marks[n++] = sweep;
  for (int i = 0; i + 1 < n; ++i) {
    Vec2 p1, p2, t1, t2;
    edge(start + dir * marks[i], p1, t1);
    edge(start + dir * marks[i + 1], p2, t2);
    // The last corner is repeated, which collapses the quad into a single triangle.
    const Vec2 local[4] = {c, p1, p2, p2};
    const Vec2 uvs[4] = {cuv, t1, t2, t2};
    emitQuad(out, ctx, tex, false, local, uvs, rgba);
  }
}

}  // namespace dg
