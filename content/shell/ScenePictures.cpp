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

class Canvas {
 public:
  Canvas() : px_(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4, 255) {}
  void set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= kPictureWidth || y >= kPictureHeight) return;
    uint8_t* p = &px_[(static_cast<size_t>(y) * kPictureWidth + static_cast<size_t>(x)) * 4];
    p[0] = static_cast<uint8_t>(dg::math::clamp01(c.r) * 255.0f + 0.5f);
    p[1] = static_cast<uint8_t>(dg::math::clamp01(c.g) * 255.0f + 0.5f);
    p[2] = static_cast<uint8_t>(dg::math::clamp01(c.b) * 255.0f + 0.5f);
  }
  void fillRect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, c);
  }
  void fillCircle(float cx, float cy, float r, Rgb c) {
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
      for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(x, y, c);
  }
  std::vector<uint8_t> take() { return std::move(px_); }

 private:
  std::vector<uint8_t> px_;
};

constexpr int W = kPictureWidth;
constexpr int H = kPictureHeight;

void sky(Canvas& c, int horizon, Rgb top, Rgb bottom) {
  for (int y = 0; y < horizon; ++y) {
    const Rgb row = mix(top, bottom, static_cast<float>(y) / static_cast<float>(horizon));
    for (int x = 0; x < W; ++x) c.set(x, y, row);
  }
}

// Ground with a road running from the bottom edge to a vanishing point; `bend` moves the far end
// sideways so the road curves away.
void roadScene(Canvas& c, int horizon, Rgb grassNear, Rgb grassFar, Rgb asphalt, Rgb kerbA,
               Rgb kerbB, float bend) {
  const float vanishX = W * 0.5f + bend;
  for (int y = horizon; y < H; ++y) {
    const float depth =
        static_cast<float>(y - horizon) / static_cast<float>(H - horizon);  // 0 far, 1 near
    const Rgb grass = mix(grassFar, grassNear, depth);
    // Quadratic bend: the far part of the road leans the most.
    const float centre = vanishX + (W * 0.5f - vanishX) * (1.0f - (1.0f - depth) * (1.0f - depth));
    const float half = 6.0f + depth * W * 0.42f;
    const float kerb = 2.0f + depth * 16.0f;
    // Stripes of equal length in world space come closer together with distance.
    const int stripe = static_cast<int>(std::floor(12.0f / (depth + 0.06f)));
    for (int x = 0; x < W; ++x) {
      const float dx = std::fabs(static_cast<float>(x) - centre);
      Rgb col = grass;
      if (dx < half) {
        col = mix(asphalt, Rgb{asphalt.r * 0.8f, asphalt.g * 0.8f, asphalt.b * 0.8f}, 1.0f - depth);
        if (dx < 1.0f + depth * 5.0f && stripe % 2 == 0) col = Rgb{0.97f, 0.93f, 0.75f};
      } else if (dx < half + kerb) {
        col = (stripe % 2 == 0) ? kerbA : kerbB;
      } else if (((x / 9) + (y / 7)) % 5 == 0) {
        col = mix(grass, Rgb{0.0f, 0.0f, 0.0f}, 0.08f);
      }
      c.set(x, y, col);
    }
  }
}

void hills(Canvas& c, int horizon, Rgb colour, float height, float phase) {
  for (int x = 0; x < W; ++x) {
    const float fx = static_cast<float>(x) / W;
    const float h = height * (0.55f + 0.25f * std::sin(fx * 9.0f + phase) +
                              0.2f * std::sin(fx * 23.0f + phase * 2.0f));
    for (int y = horizon - static_cast<int>(h); y < horizon; ++y) c.set(x, y, colour);
  }
}

std::vector<uint8_t> paintGarage() {
  Canvas c;
  // Back wall, lit from above.
  for (int y = 0; y < H; ++y) {
    const Rgb row =
        mix(Rgb{0.93f, 0.95f, 0.98f}, Rgb{0.62f, 0.68f, 0.78f}, static_cast<float>(y) / H);
    for (int x = 0; x < W; ++x) c.set(x, y, row);
  }
  // Roller door with slats, the sky showing at the bottom where it is half open.
  const int dx0 = W / 5, dx1 = W - W / 5, dy0 = H / 8, dy1 = H * 2 / 3;
  c.fillRect(dx0 - 6, dy0 - 6, dx1 + 6, dy1, Rgb{0.25f, 0.28f, 0.34f});
  for (int y = dy0; y < dy1; ++y) {
    const bool open = y > dy0 + (dy1 - dy0) * 3 / 5;
    const Rgb slat = ((y - dy0) % 12 < 10) ? Rgb{0.80f, 0.83f, 0.88f} : Rgb{0.60f, 0.64f, 0.70f};
    const Rgb outside = mix(Rgb{0.45f, 0.72f, 1.0f}, Rgb{0.95f, 0.85f, 0.6f},
                            static_cast<float>(y - dy0) / (dy1 - dy0));
    for (int x = dx0; x < dx1; ++x) c.set(x, y, open ? outside : slat);
  }
  // Floor with a turntable.
  for (int y = dy1; y < H; ++y) {
    const Rgb row = mix(Rgb{0.55f, 0.58f, 0.63f}, Rgb{0.32f, 0.35f, 0.40f},
                        static_cast<float>(y - dy1) / (H - dy1));
    for (int x = 0; x < W; ++x) c.set(x, y, row);
  }
  for (int y = dy1; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float ex = (x - W * 0.5f) / (W * 0.33f), ey = (y - H * 0.84f) / (H * 0.1f);
      if (ex * ex + ey * ey <= 1.0f) c.set(x, y, Rgb{0.20f, 0.22f, 0.26f});
    }
  // A stylised car: body, cabin, wheels.
  const int cx = W / 2, base = static_cast<int>(H * 0.82f);
  c.fillRect(cx - 92, base - 34, cx + 92, base - 8, Rgb{0.90f, 0.18f, 0.16f});
  c.fillRect(cx - 52, base - 58, cx + 40, base - 33, Rgb{0.80f, 0.14f, 0.13f});
  c.fillRect(cx - 44, base - 52, cx - 8, base - 36, Rgb{0.55f, 0.78f, 0.95f});
  c.fillRect(cx - 2, base - 52, cx + 32, base - 36, Rgb{0.55f, 0.78f, 0.95f});
  c.fillRect(cx + 80, base - 30, cx + 92, base - 22, Rgb{1.0f, 0.95f, 0.6f});
  for (float wx : {cx - 58.0f, cx + 58.0f}) {
    c.fillCircle(wx, base - 8.0f, 15.0f, Rgb{0.08f, 0.08f, 0.09f});
    c.fillCircle(wx, base - 8.0f, 6.0f, Rgb{0.75f, 0.76f, 0.80f});
  }
  return c.take();
}

std::vector<uint8_t> paintDayTrack() {
  Canvas c;
  const int horizon = H * 2 / 5;
  sky(c, horizon, Rgb{0.20f, 0.48f, 0.92f}, Rgb{0.80f, 0.91f, 1.0f});
  c.fillCircle(W * 0.8f, H * 0.12f, 16.0f, Rgb{1.0f, 0.97f, 0.80f});
  hills(c, horizon, Rgb{0.42f, 0.62f, 0.50f}, 34.0f, 0.3f);
  hills(c, horizon, Rgb{0.32f, 0.55f, 0.30f}, 18.0f, 2.1f);
  roadScene(c, horizon, Rgb{0.30f, 0.62f, 0.25f}, Rgb{0.45f, 0.70f, 0.38f},
            Rgb{0.30f, 0.31f, 0.34f}, Rgb{0.90f, 0.12f, 0.12f}, Rgb{0.96f, 0.96f, 0.96f}, -70.0f);
  return c.take();
}

std::vector<uint8_t> paintDuskTrack() {
  Canvas c;
  const int horizon = H * 2 / 5;
  sky(c, horizon, Rgb{0.22f, 0.16f, 0.45f}, Rgb{1.0f, 0.58f, 0.32f});
  c.fillCircle(W * 0.25f, horizon - 6.0f, 26.0f, Rgb{1.0f, 0.80f, 0.45f});
  hills(c, horizon, Rgb{0.38f, 0.25f, 0.40f}, 40.0f, 1.2f);
  hills(c, horizon, Rgb{0.25f, 0.20f, 0.30f}, 20.0f, 4.0f);
  roadScene(c, horizon, Rgb{0.62f, 0.48f, 0.28f}, Rgb{0.72f, 0.55f, 0.38f},
            Rgb{0.24f, 0.22f, 0.26f}, Rgb{1.0f, 0.80f, 0.10f}, Rgb{0.12f, 0.12f, 0.14f}, 90.0f);
  return c.take();
}

// The harbour at night: a dark sky with stars, warehouse blocks with lit windows, lamps down
// both sides of the road.
std::vector<uint8_t> paintNightTrack() {
  Canvas c;
  const int horizon = H * 2 / 5;
  sky(c, horizon, Rgb{0.02f, 0.03f, 0.10f}, Rgb{0.16f, 0.13f, 0.26f});
  uint32_t s = 0x5eedu;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f;
  };
  for (int k = 0; k < 70; ++k)
    c.set(static_cast<int>(next() * W), static_cast<int>(next() * horizon * 0.8f),
          Rgb{0.9f, 0.9f, 1.0f});
  c.fillCircle(W * 0.78f, H * 0.13f, 12.0f, Rgb{0.92f, 0.94f, 1.0f});
  for (int x = 0; x < W;) {
    const int w = 18 + static_cast<int>(next() * 40.0f);
    const int h = 14 + static_cast<int>(next() * 50.0f);
    c.fillRect(x, horizon - h, x + w - 2, horizon, Rgb{0.07f, 0.08f, 0.12f});
    for (int wy = horizon - h + 4; wy < horizon - 4; wy += 7)
      for (int wx = x + 3; wx < x + w - 6; wx += 6)
        if (next() < 0.45f) c.fillRect(wx, wy, wx + 3, wy + 3, Rgb{1.0f, 0.82f, 0.50f});
    x += w;
  }
  roadScene(c, horizon, Rgb{0.12f, 0.13f, 0.17f}, Rgb{0.08f, 0.09f, 0.12f},
            Rgb{0.17f, 0.17f, 0.20f}, Rgb{0.95f, 0.75f, 0.12f}, Rgb{0.10f, 0.10f, 0.12f}, 50.0f);
  for (int k = 0; k < 6; ++k) {
    const float depth = 1.0f - static_cast<float>(k) / 6.0f;
    const int y = horizon + static_cast<int>(depth * depth * (H - horizon) * 0.8f);
    for (float side : {-1.0f, 1.0f}) {
      const float x = W * 0.5f + side * (20.0f + depth * W * 0.5f) + (1.0f - depth) * 40.0f;
      const int post = static_cast<int>(12.0f + depth * 90.0f);
      c.fillRect(static_cast<int>(x), y - post, static_cast<int>(x) + 2, y, Rgb{0.3f, 0.3f, 0.34f});
      c.fillCircle(x, static_cast<float>(y - post), 2.0f + depth * 5.0f, Rgb{1.0f, 0.9f, 0.6f});
    }
  }
  return c.take();
}

// The track of the day: a morning sky and a road that bends, with a calendar leaf in the corner.
std::vector<uint8_t> paintDailyTrack() {
  Canvas c;
  const int horizon = H * 2 / 5;
  sky(c, horizon, Rgb{0.16f, 0.60f, 0.72f}, Rgb{1.0f, 0.88f, 0.66f});
  c.fillCircle(W * 0.3f, horizon - 10.0f, 20.0f, Rgb{1.0f, 0.93f, 0.62f});
  hills(c, horizon, Rgb{0.36f, 0.56f, 0.52f}, 30.0f, 5.0f);
  roadScene(c, horizon, Rgb{0.36f, 0.66f, 0.30f}, Rgb{0.52f, 0.74f, 0.42f},
            Rgb{0.30f, 0.31f, 0.34f}, Rgb{0.15f, 0.35f, 0.85f}, Rgb{0.96f, 0.96f, 0.96f}, 110.0f);
  // The calendar leaf: white page, red binding, and the day's grid.
  const int x0 = W - 118, y0 = 18;
  c.fillRect(x0, y0, x0 + 96, y0 + 90, Rgb{0.98f, 0.98f, 0.96f});
  c.fillRect(x0, y0, x0 + 96, y0 + 22, Rgb{0.86f, 0.16f, 0.14f});
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 5; ++k) {
      const Rgb dot = (r == 1 && k == 2) ? Rgb{0.86f, 0.16f, 0.14f} : Rgb{0.55f, 0.56f, 0.60f};
      c.fillRect(x0 + 9 + k * 17, y0 + 30 + r * 14, x0 + 20 + k * 17, y0 + 39 + r * 14, dot);
    }
  return c.take();
}

constexpr int kPictures = kScenePictures;

struct Pictures {
  std::array<std::once_flag, kPictures> painted;
  std::array<std::vector<uint8_t>, kPictures> pixels;  // until the textures take them
  std::array<std::shared_ptr<dg::Texture>, kPictures> textures;
};
Pictures& pictures() {
  (void)dg::Object::liveCount();  // the object registry must outlive the textures
  static Pictures p;
  return p;
}

}  // namespace

void paintScenePicture(int scene) {
  Pictures& p = pictures();
  const size_t i = static_cast<size_t>(std::clamp(scene, 1, kPictures) - 1);
  std::call_once(p.painted[i], [&p, i] {
    switch (i) {
      case 0:
        p.pixels[i] = paintGarage();
        break;
      case 1:
        p.pixels[i] = paintDayTrack();
        break;
      case 2:
        p.pixels[i] = paintDuskTrack();
        break;
      case 3:
        p.pixels[i] = paintDailyTrack();
        break;
      default:
        p.pixels[i] = paintNightTrack();
        break;
    }
  });
}

std::vector<dg::Sprite> scenePictures() {
  Pictures& p = pictures();
  std::vector<dg::Sprite> sprites;
  for (int scene = 1; scene <= kPictures; ++scene) {
    const size_t i = static_cast<size_t>(scene - 1);
    if (!p.textures[i]) {
      paintScenePicture(scene);
      p.textures[i] = std::make_shared<dg::Texture>(kPictureWidth, kPictureHeight,
                                                    std::move(p.pixels[i]), false, true);
      p.pixels[i] = {};
    }
    dg::Sprite s;
    s.texture = p.textures[i];
    sprites.push_back(s);
  }
  return sprites;
}

}  // namespace content
