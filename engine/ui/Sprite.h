#pragma once
// A picture for an Image: a texture and the part of it to show.
#include <memory>

#include "engine/core/Math.h"

namespace dg {

class Texture;

struct Sprite {
  std::shared_ptr<Texture> texture;
  /// u0, v0 (top left), u1, v1 (bottom right) in texture uv units; v = 0 is the first row.
  Vec4 uv{0, 0, 1, 1};
  /// Corners kept unscaled when the image is sliced: left, bottom, right, top, in texture px.
  Vec4 border{0.0f};

  explicit operator bool() const { return texture != nullptr; }
  /// Size of the shown part in texture pixels (0 without a texture).
  Vec2 pixelSize() const;

  /// A white rounded rectangle of size x size px with the given corner radius, sliced so it
  /// stretches to any rect without distorting the corners. Tint it with Image::color.
  /// Generated once per (size, radius) and shared.
  static Sprite roundedRect(int radius, int size = 0);
  /// A white filled circle (for knobs and dots), diameter px.
  static Sprite circle(int diameter = 64);
};

}  // namespace dg
