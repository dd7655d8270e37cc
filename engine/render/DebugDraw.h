#pragma once
// World-space debug lines over the 3D scene: colliders, triggers, wheel rays, the bots' lines.
// Off by default (F4 toggles it in a window). While off nothing is gathered or drawn: sources
// are not called and the shape calls return at once. Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace dg {

class DebugDraw {
 public:
  static bool enabled() { return enabled_; }
  static void setEnabled(bool on);

  /// Adds a line for the frame being drawn. Colours are packed RGBA (packRgba).
  static void line(const Vec3& a, const Vec3& b, uint32_t rgba);
  static void polyline(const std::vector<Vec3>& points, uint32_t rgba, bool closed = false);
  /// The twelve edges of a box of the given half extents in `pose`'s frame.
  static void box(const Mat4& pose, const Vec3& halfExtents, uint32_t rgba);
  /// Three great circles of a sphere.
  static void sphere(const Vec3& centre, float radius, uint32_t rgba);

  /// A function that adds its lines every drawn frame while the view is on. Returns an id.
  static int addSource(std::function<void()> fn);
  static void removeSource(int id);

  /// Runs the sources into this frame's lines (the renderer calls it while drawing).
  static void gather();
  /// This frame's lines: two vertices a line.
  struct Vertex {
    Vec3 p;
    uint32_t rgba;
  };
  static const std::vector<Vertex>& vertices();
  static void clear();

 private:
  static inline bool enabled_ = false;
};

namespace detail {
/// Gathers and draws this frame's debug lines with depth testing (RenderFrame, after the scene).
void drawDebugLines(const Mat4& viewProj);
}  // namespace detail

}  // namespace dg
