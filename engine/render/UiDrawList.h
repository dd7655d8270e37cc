#pragma once
// The UI's drawing for one frame, filled by the UI system and drawn by the renderer after the 3D
// scene and the full-screen pass. Coordinates are screen pixels, origin top left.
#include <cstdint>
#include <vector>

namespace dg {

class Texture;

struct UiVertex {
  float x, y;
  float u, v;
  uint32_t rgba;  // 0xAABBGGRR (R in the low byte), not premultiplied
};

struct UiDrawCmd {
  const Texture* texture;  // nullptr: plain colour (a white texel)
  uint32_t firstIndex;
  uint32_t indexCount;
  /// Glyph atlases hold coverage in the red channel only.
  bool alphaFromRed;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCmd> commands;

  /// Room for `quads` quads in `commands` draws, so a busy frame later needs no heap.
  void reserve(size_t quads, size_t draws) {
    vertices.reserve(quads * 4);
    indices.reserve(quads * 6);
    commands.reserve(draws);
  }
  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  /// Appends a quad (four corners in order: top left, top right, bottom right, bottom left),
  /// merging with the previous command when it uses the same texture.
  void addQuad(const Texture* texture, bool alphaFromRed, const UiVertex (&corners)[4]) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    for (const UiVertex& c : corners) vertices.push_back(c);
    const uint32_t first = static_cast<uint32_t>(indices.size());
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    if (!commands.empty() && commands.back().texture == texture &&
        commands.back().alphaFromRed == alphaFromRed &&
        commands.back().firstIndex + commands.back().indexCount == first) {
      commands.back().indexCount += 6;
    } else {
      commands.push_back({texture, first, 6, alphaFromRed});
    }
  }
};

inline uint32_t packRgba(float r, float g, float b, float a) {
  auto c = [](float v) {
    return static_cast<uint32_t>((v < 0 ? 0 : v > 1 ? 1 : v) * 255.0f + 0.5f);
  };
  return c(r) | (c(g) << 8) | (c(b) << 16) | (c(a) << 24);
}

}  // namespace dg
