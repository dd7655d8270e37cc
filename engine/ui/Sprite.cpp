#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace dg {
namespace {
// Generated shapes are shared while any image uses them; weak so that nothing outlives the
// object registry at exit.
std::map<std::pair<int, int>, std::weak_ptr<Texture>>& cache() {
  (void)Object::liveCount();  // the registry must be built before (and so die after) this map
  static std::map<std::pair<int, int>, std::weak_ptr<Texture>> c;
  return c;
}

// Coverage of a rounded box: signed distance to the rounded rect, anti-aliased over one pixel.
std::shared_ptr<Texture> makeRounded(int size, int radius) {
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 255);
  const float half = size * 0.5f;
  const float r = static_cast<float>(radius);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float qx = std::fabs(x + 0.5f - half) - (half - r);
      const float qy = std::fabs(y + 0.5f - half) - (half - r);
      const float outside =
          std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
      const float a = std::clamp(0.5f - outside, 0.0f, 1.0f);
      px[(static_cast<size_t>(y) * size + x) * 4 + 3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
    }
  }
  return std::make_shared<Texture>(size, size, std::move(px), false, true);
}

Sprite shared(int size, int radius, bool sliced) {
  auto& c = cache();
  std::shared_ptr<Texture> tex = c[{size, radius}].lock();
  if (!tex) {
    tex = makeRounded(size, radius);
    c[{size, radius}] = tex;
  }
  Sprite s;
  s.texture = tex;
  if (sliced) s.border = Vec4(static_cast<float>(radius));
  return s;
}
}  // namespace

Vec2 Sprite::pixelSize() const {
  if (!texture) return Vec2(0.0f);
  return {std::fabs(uv.z - uv.x) * texture->width(), std::fabs(uv.w - uv.y) * texture->height()};
}

Sprite Sprite::roundedRect(int radius, int size) {
  radius = std::clamp(radius, 0, 256);
  size = std::clamp(std::max(size, radius * 2 + 2), 2, 1024);
  return shared(size, radius, true);
}

Sprite Sprite::circle(int diameter) {
  diameter = std::clamp(diameter, 2, 1024);
  return shared(diameter, diameter / 2, false);
}

}  // namespace dg
