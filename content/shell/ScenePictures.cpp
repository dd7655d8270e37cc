#include "content/shell/ScenePictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace content {
namespace {

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
  t = dg::math::clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A picture drawn from shapes given in design units (a kPictureWidth x kPictureHeight space),
// at whatever pixel size it is made: every edge is anti-aliased from the shape's distance to the
// pixel centre, so the same drawing is sharp at a thumbnail's size and at a screen's.
class Canvas {
 public:
  Canvas(int w, int h)
      : w_(w),
        h_(h),
        s_(static_cast<float>(w) / kPictureWidth),
        px_(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255) {}
  float scale() const { return s_; }
  int width() const { return w_; }
  int height() const { return h_; }
  // Pixel row / column -> design units at the pixel's centre.
  float dy(int py) const { return (static_cast<float>(py) + 0.5f) / s_; }
  float dx(int px) const { return (static_cast<float>(px) + 0.5f) / s_; }

  void blend(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0.0f) return;
    a = std::min(a, 1.0f);
    uint8_t* p =
        &px_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
    const float in[3] = {c.r, c.g, c.b};
    if (a >= 1.0f) {  // most pixels: inside a shape, nothing to mix
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<uint8_t>(dg::math::clamp01(in[k]) * 255.0f + 0.5f);
      return;
    }
    for (int k = 0; k < 3; ++k) {
      const float was = static_cast<float>(p[k]) / 255.0f;
      p[k] = static_cast<uint8_t>(dg::math::clamp01(was + (in[k] - was) * a) * 255.0f + 0.5f);
    }
  }
  // Rows from y0 to y1 (design units), the colour running from top to bottom; the edge rows
  // take their share.
  void gradient(float y0, float y1, Rgb top, Rgb bottom) {
    const int p0 = std::max(0, static_cast<int>(std::floor(y0 * s_)));
    const int p1 = std::min(h_, static_cast<int>(std::ceil(y1 * s_)));
    for (int py = p0; py < p1; ++py) {
      const float cover = span(static_cast<float>(py), y0 * s_, y1 * s_);
      const Rgb row = mix(top, bottom, (dy(py) - y0) / std::max(y1 - y0, 1e-3f));
      for (int px = 0; px < w_; ++px) blend(px, py, row, cover);
    }
  }
  // Any shape given by its signed distance in design units (negative inside), over a box.
  template <class Sdf>
  void fill(float x0, float y0, float x1, float y1, Rgb c, Sdf sdf, float alpha = 1.0f) {
    const int px0 = std::max(0, static_cast<int>(std::floor(x0 * s_)) - 1);
    const int px1 = std::min(w_, static_cast<int>(std::ceil(x1 * s_)) + 1);
    const int py0 = std::max(0, static_cast<int>(std::floor(y0 * s_)) - 1);
    const int py1 = std::min(h_, static_cast<int>(std::ceil(y1 * s_)) + 1);
    for (int py = py0; py < py1; ++py)
      for (int px = px0; px < px1; ++px) {
        const float d = sdf(dx(px), dy(py)) * s_;  // pixels
        blend(px, py, c, dg::math::clamp01(0.5f - d) * alpha);
      }
  }
  void fillRect(float x0, float y0, float x1, float y1, Rgb c, float radius = 0.0f) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
    fill(x0, y0, x1, y1, c, [=](float x, float y) {
      const float qx = std::fabs(x - cx) - hx + radius, qy = std::fabs(y - cy) - hy + radius;
      const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
      return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    });
  }
  void fillEllipse(float cx, float cy, float rx, float ry, Rgb c, float alpha = 1.0f) {
    fill(
        cx - rx, cy - ry, cx + rx, cy + ry, c,
        [=](float x, float y) {
          const float ex = (x - cx) / rx, ey = (y - cy) / ry;
          // Close to the true distance near the edge, which is all the edge's shading needs.
          return (std::sqrt(ex * ex + ey * ey) - 1.0f) * std::min(rx, ry);
        },
        alpha);
  }
  void fillCircle(float cx, float cy, float r, Rgb c, float alpha = 1.0f) {
    fillEllipse(cx, cy, r, r, c, alpha);
  }
  // A soft round glow: full at the centre, fading to nothing at radius r.
  void glow(float cx, float cy, float r, Rgb c, float alpha) {
    const int px0 = std::max(0, static_cast<int>((cx - r) * s_));
    const int px1 = std::min(w_, static_cast<int>((cx + r) * s_) + 1);
    const int py0 = std::max(0, static_cast<int>((cy - r) * s_));
    const int py1 = std::min(h_, static_cast<int>((cy + r) * s_) + 1);
    for (int py = py0; py < py1; ++py)
      for (int px = px0; px < px1; ++px) {
        const float ddx = dx(px) - cx, ddy = dy(py) - cy;
        const float t = 1.0f - std::sqrt(ddx * ddx + ddy * ddy) / r;
        if (t > 0.0f) blend(px, py, c, t * t * alpha);
      }
  }
  // Fills from a top edge given per design x down to the row `bottom`: hills, skylines.
  template <class Top>
  void fillBelow(float bottom, Rgb c, Top top) {
    for (int px = 0; px < w_; ++px) {
      const float t = top(dx(px)) * s_, b = bottom * s_;
      const int p0 = std::max(0, static_cast<int>(std::floor(t)));
      const int p1 = std::min(h_, static_cast<int>(std::ceil(b)));
      for (int py = p0; py < p1; ++py) blend(px, py, c, span(static_cast<float>(py), t, b));
    }
  }
  std::vector<uint8_t> take() { return std::move(px_); }

  // How much of the pixel [p, p + 1) lies inside [a, b).
  static float span(float p, float a, float b) {
    return dg::math::clamp01(std::min(p + 1.0f, b) - std::max(p, a));
  }

 private:
  int w_, h_;
  float s_;
  std::vector<uint8_t> px_;
};

constexpr float W = kPictureWidth;
constexpr float H = kPictureHeight;

void sky(Canvas& c, float horizon, Rgb top, Rgb bottom) {
  c.gradient(0.0f, horizon + 1.0f, top, bottom);
}

// Ground with a road running from the bottom edge to a vanishing point; `bend` moves the far end
// sideways so the road curves away.
void roadScene(Canvas& c, float horizon, Rgb grassNear, Rgb grassFar, Rgb asphalt, Rgb kerbA,
               Rgb kerbB, float bend) {
  const float vanishX = W * 0.5f + bend;
  const float s = c.scale();
  const Rgb line{0.97f, 0.93f, 0.75f};
  for (int py = static_cast<int>(horizon * s); py < c.height(); ++py) {
    const float y = c.dy(py);
    const float depth = dg::math::clamp01((y - horizon) / (H - horizon));  // 0 far, 1 near
    const float rowCover = Canvas::span(static_cast<float>(py), horizon * s, H * s);
    const Rgb grass = mix(grassFar, grassNear, depth);
    // Quadratic bend: the far part of the road leans the most.
    const float centre = vanishX + (W * 0.5f - vanishX) * (1.0f - (1.0f - depth) * (1.0f - depth));
    const float half = 6.0f + depth * W * 0.42f;
    const float kerb = 2.0f + depth * 16.0f;
    // Stripes of equal length in world space come closer together with distance; the grass
    // is mown in the same bands, a shade apart.
    const float bandPos = 12.0f / (depth + 0.06f);
    const bool even = static_cast<int>(std::floor(bandPos)) % 2 == 0;
    // Bands a pixel row crosses: towards the horizon they come closer than the pixels, where
    // stripes would only flicker; there they blend into their mean colour.
    const float bandsPerPixel = 12.0f / ((depth + 0.06f) * (depth + 0.06f)) / (H - horizon) / s;
    const float blur = dg::math::clamp01((bandsPerPixel - 0.25f) / 0.25f);
    const float mow = (0.5f + 0.5f * std::cos(bandPos * 3.14159265f)) * (1.0f - blur) + 0.5f * blur;
    const Rgb lawn = mix(grass, Rgb{grass.r * 0.9f, grass.g * 0.9f, grass.b * 0.9f}, mow * 0.4f);
    const Rgb kerbCol = mix(even ? kerbA : kerbB, mix(kerbA, kerbB, 0.5f), blur);
    const float lineAlpha = (even ? 1.0f : 0.0f) * (1.0f - blur) + 0.5f * blur;
    const Rgb road =
        mix(asphalt, Rgb{asphalt.r * 0.8f, asphalt.g * 0.8f, asphalt.b * 0.8f}, 1.0f - depth);
    const float lineHalf = 1.0f + depth * 5.0f;
    const float l = (centre - half - kerb) * s, r = (centre + half + kerb) * s;
    const float al = (centre - half) * s, ar = (centre + half) * s;
    const float ml = (centre - lineHalf) * s, mr = (centre + lineHalf) * s;
    for (int px = 0; px < c.width(); ++px) {
      const float p = static_cast<float>(px);
      c.blend(px, py, lawn, rowCover);
      c.blend(px, py, kerbCol, Canvas::span(p, l, r) * rowCover);
      c.blend(px, py, road, Canvas::span(p, al, ar) * rowCover);
      c.blend(px, py, line, Canvas::span(p, ml, mr) * rowCover * lineAlpha);
    }
  }
}

void hills(Canvas& c, float horizon, Rgb colour, float height, float phase) {
  c.fillBelow(horizon + 0.5f, colour, [=](float x) {
    const float fx = x / W;
    return horizon - height * (0.55f + 0.25f * std::sin(fx * 9.0f + phase) +
                               0.2f * std::sin(fx * 23.0f + phase * 2.0f));
  });
}

std::vector<uint8_t> paintGarage(int w, int h) {
  Canvas c(w, h);
  // Back wall, lit from above.
  c.gradient(0.0f, H, Rgb{0.93f, 0.95f, 0.98f}, Rgb{0.62f, 0.68f, 0.78f});
  // Roller door with slats, the sky showing at the bottom where it is half open.
  const float dx0 = W / 5, dx1 = W - W / 5, dy0 = H / 8, dy1 = H * 2 / 3;
  c.fillRect(dx0 - 6, dy0 - 6, dx1 + 6, dy1, Rgb{0.25f, 0.28f, 0.34f}, 3.0f);
  const float open = dy0 + (dy1 - dy0) * 3 / 5;
  c.fillRect(dx0, dy0, dx1, open, Rgb{0.60f, 0.64f, 0.70f});
  for (float y = dy0; y + 10.0f <= open; y += 12.0f)
    c.fillRect(dx0, y, dx1, y + 10.0f, Rgb{0.80f, 0.83f, 0.88f}, 1.5f);
  // The outside under the door: sky into a warm haze.
  const float s = c.scale();
  for (int py = static_cast<int>(open * s); py < static_cast<int>(std::ceil(dy1 * s)); ++py) {
    const float cover = Canvas::span(static_cast<float>(py), open * s, dy1 * s);
    const Rgb row =
        mix(Rgb{0.45f, 0.72f, 1.0f}, Rgb{0.95f, 0.85f, 0.6f}, (c.dy(py) - dy0) / (dy1 - dy0));
    for (int px = static_cast<int>(dx0 * s); px < static_cast<int>(dx1 * s); ++px)
      c.blend(px, py, row, cover);
  }
  // Floor with a turntable.
  c.gradient(dy1, H, Rgb{0.55f, 0.58f, 0.63f}, Rgb{0.32f, 0.35f, 0.40f});
  c.fillEllipse(W * 0.5f, H * 0.84f, W * 0.33f, H * 0.1f, Rgb{0.20f, 0.22f, 0.26f});
  c.glow(W * 0.5f, H * 0.84f, W * 0.3f, Rgb{0.45f, 0.5f, 0.6f}, 0.18f);
  // A stylised car: body, cabin, windows, lamp and wheels, with its shadow under it.
  const float cx = W / 2, base = H * 0.82f;
  c.fillEllipse(cx, base + 4.0f, 100.0f, 9.0f, Rgb{0.08f, 0.08f, 0.1f}, 0.45f);
  c.fillRect(cx - 92, base - 34, cx + 92, base - 8, Rgb{0.90f, 0.18f, 0.16f}, 7.0f);
  c.fillRect(cx - 52, base - 58, cx + 40, base - 30, Rgb{0.80f, 0.14f, 0.13f}, 9.0f);
  c.fillRect(cx - 44, base - 52, cx - 8, base - 36, Rgb{0.55f, 0.78f, 0.95f}, 3.0f);
  c.fillRect(cx - 2, base - 52, cx + 32, base - 36, Rgb{0.55f, 0.78f, 0.95f}, 3.0f);
  c.fillRect(cx - 92, base - 26, cx + 92, base - 22, Rgb{1.0f, 0.42f, 0.36f}, 2.0f);
  c.fillRect(cx + 80, base - 32, cx + 92, base - 24, Rgb{1.0f, 0.95f, 0.6f}, 2.5f);
  for (float wx : {cx - 58.0f, cx + 58.0f}) {
    c.fillCircle(wx, base - 8.0f, 15.0f, Rgb{0.08f, 0.08f, 0.09f});
    c.fillCircle(wx, base - 8.0f, 7.0f, Rgb{0.75f, 0.76f, 0.80f});
    c.fillCircle(wx, base - 8.0f, 2.5f, Rgb{0.35f, 0.36f, 0.40f});
  }
  return c.take();
}

std::vector<uint8_t> paintDayTrack(int w, int h) {
  Canvas c(w, h);
  const float horizon = H * 2 / 5;
  sky(c, horizon, Rgb{0.20f, 0.48f, 0.92f}, Rgb{0.80f, 0.91f, 1.0f});
  c.glow(W * 0.8f, H * 0.12f, 46.0f, Rgb{1.0f, 0.97f, 0.85f}, 0.55f);
  c.fillCircle(W * 0.8f, H * 0.12f, 16.0f, Rgb{1.0f, 0.97f, 0.80f});
  hills(c, horizon, Rgb{0.42f, 0.62f, 0.50f}, 34.0f, 0.3f);
  hills(c, horizon, Rgb{0.32f, 0.55f, 0.30f}, 18.0f, 2.1f);
  roadScene(c, horizon, Rgb{0.30f, 0.62f, 0.25f}, Rgb{0.45f, 0.70f, 0.38f},
            Rgb{0.30f, 0.31f, 0.34f}, Rgb{0.90f, 0.12f, 0.12f}, Rgb{0.96f, 0.96f, 0.96f}, -70.0f);
  return c.take();
}

std::vector<uint8_t> paintDuskTrack(int w, int h) {
  Canvas c(w, h);
  const float horizon = H * 2 / 5;
  sky(c, horizon, Rgb{0.22f, 0.16f, 0.45f}, Rgb{1.0f, 0.58f, 0.32f});
  c.glow(W * 0.25f, horizon - 6.0f, 80.0f, Rgb{1.0f, 0.75f, 0.45f}, 0.5f);
  c.fillCircle(W * 0.25f, horizon - 6.0f, 26.0f, Rgb{1.0f, 0.80f, 0.45f});
  hills(c, horizon, Rgb{0.38f, 0.25f, 0.40f}, 40.0f, 1.2f);
  hills(c, horizon, Rgb{0.25f, 0.20f, 0.30f}, 20.0f, 4.0f);
  roadScene(c, horizon, Rgb{0.62f, 0.48f, 0.28f}, Rgb{0.72f, 0.55f, 0.38f},
            Rgb{0.24f, 0.22f, 0.26f}, Rgb{1.0f, 0.80f, 0.10f}, Rgb{0.12f, 0.12f, 0.14f}, 90.0f);
  return c.take();
}

// The harbour at night: a dark sky with stars, warehouse blocks with lit windows, lamps down
// both sides of the road.
std::vector<uint8_t> paintNightTrack(int w, int h) {
  Canvas c(w, h);
  const float horizon = H * 2 / 5;
  sky(c, horizon, Rgb{0.02f, 0.03f, 0.10f}, Rgb{0.16f, 0.13f, 0.26f});
  uint32_t s = 0x5eedu;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f;
  };
  for (int k = 0; k < 70; ++k) {
    const float x = next() * W, y = next() * horizon * 0.8f;
    c.fillCircle(x, y, 0.45f + 0.4f * static_cast<float>(k % 3) * 0.5f, Rgb{0.9f, 0.9f, 1.0f});
  }
  c.glow(W * 0.78f, H * 0.13f, 34.0f, Rgb{0.7f, 0.75f, 1.0f}, 0.35f);
  c.fillCircle(W * 0.78f, H * 0.13f, 12.0f, Rgb{0.92f, 0.94f, 1.0f});
  for (float x = 0; x < W;) {
    const float bw = 18.0f + std::floor(next() * 40.0f);
    const float bh = 14.0f + std::floor(next() * 50.0f);
    c.fillRect(x, horizon - bh, x + bw - 2, horizon + 1.0f, Rgb{0.07f, 0.08f, 0.12f}, 1.0f);
    for (float wy = horizon - bh + 4; wy < horizon - 4; wy += 7)
      for (float wx = x + 3; wx < x + bw - 6; wx += 6)
        if (next() < 0.45f) c.fillRect(wx, wy, wx + 3, wy + 3, Rgb{1.0f, 0.82f, 0.50f}, 0.6f);
    x += bw;
  }
  roadScene(c, horizon, Rgb{0.12f, 0.13f, 0.17f}, Rgb{0.08f, 0.09f, 0.12f},
            Rgb{0.17f, 0.17f, 0.20f}, Rgb{0.95f, 0.75f, 0.12f}, Rgb{0.10f, 0.10f, 0.12f}, 50.0f);
  for (int k = 0; k < 6; ++k) {
    const float depth = 1.0f - static_cast<float>(k) / 6.0f;
    const float y = horizon + depth * depth * (H - horizon) * 0.8f;
    for (float side : {-1.0f, 1.0f}) {
      const float x = W * 0.5f + side * (20.0f + depth * W * 0.5f) + (1.0f - depth) * 40.0f;
      const float post = 12.0f + depth * 90.0f;
      const float lamp = 2.0f + depth * 5.0f;
      c.fillRect(x, y - post, x + 1.0f + depth * 2.0f, y, Rgb{0.3f, 0.3f, 0.34f});
      c.glow(x + 1.0f, y - post, lamp * 4.0f, Rgb{1.0f, 0.85f, 0.55f}, 0.35f);
      c.fillCircle(x + 1.0f, y - post, lamp, Rgb{1.0f, 0.9f, 0.6f});
    }
  }
  return c.take();
}

// The track of the day: a morning sky and a road that bends, with a calendar leaf in the corner.
std::vector<uint8_t> paintDailyTrack(int w, int h) {
  Canvas c(w, h);
  const float horizon = H * 2 / 5;
  sky(c, horizon, Rgb{0.16f, 0.60f, 0.72f}, Rgb{1.0f, 0.88f, 0.66f});
  c.glow(W * 0.3f, horizon - 10.0f, 60.0f, Rgb{1.0f, 0.93f, 0.7f}, 0.5f);
  c.fillCircle(W * 0.3f, horizon - 10.0f, 20.0f, Rgb{1.0f, 0.93f, 0.62f});
  hills(c, horizon, Rgb{0.36f, 0.56f, 0.52f}, 30.0f, 5.0f);
  roadScene(c, horizon, Rgb{0.36f, 0.66f, 0.30f}, Rgb{0.52f, 0.74f, 0.42f},
            Rgb{0.30f, 0.31f, 0.34f}, Rgb{0.15f, 0.35f, 0.85f}, Rgb{0.96f, 0.96f, 0.96f}, 110.0f);
  // The calendar leaf: white page, red binding, and the day's grid.
  const float x0 = W - 118, y0 = 18;
  c.fillRect(x0 + 2, y0 + 3, x0 + 98, y0 + 93, Rgb{0.1f, 0.1f, 0.12f}, 6.0f);
  c.fillRect(x0, y0, x0 + 96, y0 + 90, Rgb{0.98f, 0.98f, 0.96f}, 6.0f);
  c.fillRect(x0, y0, x0 + 96, y0 + 22, Rgb{0.86f, 0.16f, 0.14f}, 6.0f);
  c.fillRect(x0, y0 + 12, x0 + 96, y0 + 22, Rgb{0.86f, 0.16f, 0.14f});
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 5; ++k) {
      const Rgb dot = (r == 1 && k == 2) ? Rgb{0.86f, 0.16f, 0.14f} : Rgb{0.55f, 0.56f, 0.60f};
      const float fx = x0 + 9.0f + static_cast<float>(k) * 17.0f;
      const float fy = y0 + 30.0f + static_cast<float>(r) * 14.0f;
      c.fillRect(fx, fy, fx + 11.0f, fy + 9.0f, dot, 2.0f);
    }
  return c.take();
}

std::vector<uint8_t> paint(size_t i, int w, int h) {
  switch (i) {
    case 0:
      return paintGarage(w, h);
    case 1:
      return paintDayTrack(w, h);
    case 2:
      return paintDuskTrack(w, h);
    case 3:
      return paintDailyTrack(w, h);
    default:
      return paintNightTrack(w, h);
  }
}

constexpr int kPictures = kScenePictures;

// The textures are held by the scenes that show them, not here: a race, which can show only
// the garage's picture when it leaves, does not keep the four track pictures the garage and the
// loading screen had. A picture no scene holds any more is painted again when one asks for it
// (the loading scene does that in its preparation, off the main thread). The garage's picture
// is the one every leaving overlay starts on, so it is kept, and a track does not paint it again
// while it loads.
struct Pictures {
  std::mutex lock;
  std::array<std::vector<uint8_t>, kPictures> pixels;  // painted, until a texture takes them
  std::array<std::weak_ptr<dg::Texture>, kPictures> textures;
  std::shared_ptr<dg::Texture> garage;
};
Pictures& pictures() {
  (void)dg::Object::liveCount();  // the object registry must outlive the textures
  static Pictures p;
  return p;
}

size_t pictureIndex(int scene) {
  return static_cast<size_t>(std::clamp(scene, 1, kPictures) - 1);
}

}  // namespace

void paintScenePicture(int scene) {
  Pictures& p = pictures();
  const size_t i = pictureIndex(scene);
  {
    std::lock_guard<std::mutex> held(p.lock);
    if (!p.pixels[i].empty() || !p.textures[i].expired()) return;
  }
  // Painted outside the lock, so the main thread can take another picture meanwhile.
  std::vector<uint8_t> painted = paint(i, kPictureWidth, kPictureHeight);
  std::lock_guard<std::mutex> held(p.lock);
  if (p.pixels[i].empty() && p.textures[i].expired()) p.pixels[i] = std::move(painted);
}

dg::Sprite scenePicture(int scene) {
  Pictures& p = pictures();
  const size_t i = pictureIndex(scene);
  dg::Sprite s;
  {
    std::lock_guard<std::mutex> held(p.lock);
    s.texture = p.textures[i].lock();
    if (s.texture) return s;
  }
  paintScenePicture(scene);
  std::lock_guard<std::mutex> held(p.lock);
  s.texture = p.textures[i].lock();
  if (s.texture) return s;
  std::vector<uint8_t> px = std::move(p.pixels[i]);
  p.pixels[i] = {};
  // Another caller took the pixels and dropped its texture in between: paint them here.
  if (px.empty()) px = paint(i, kPictureWidth, kPictureHeight);
  s.texture =
      std::make_shared<dg::Texture>(kPictureWidth, kPictureHeight, std::move(px), false, true);
  p.textures[i] = s.texture;
  if (i == 0) p.garage = s.texture;
  return s;
}

std::vector<dg::Sprite> scenePictures() {
  std::vector<dg::Sprite> sprites;
  for (int scene = 1; scene <= kPictures; ++scene) sprites.push_back(scenePicture(scene));
  return sprites;
}

dg::Sprite screenPicture(int scene, int screenWidth, int screenHeight) {
  const size_t i = pictureIndex(scene);
  // The size that covers the screen at the picture's shape, never above kScreenPictureWidth.
  const float cover = std::max(static_cast<float>(screenWidth) / kPictureWidth,
                               static_cast<float>(screenHeight) / kPictureHeight);
  const float fit = std::min(cover, static_cast<float>(kScreenPictureWidth) / kPictureWidth);
  const int w = std::max(kPictureWidth, static_cast<int>(std::lround(kPictureWidth * fit)));
  const int h = w * kPictureHeight / kPictureWidth;
  dg::Sprite s;
  // Drawn near 1:1, magnified at most about twice: smooth filtering, no mipmaps.
  s.texture = std::make_shared<dg::Texture>(w, h, paint(i, w, h), false, true,
                                            dg::TextureFormat::Rgba8, false);
  return s;
}

}  // namespace content
