/*
 * Generates simple shapes as vertex and index arrays, each passed through finish before it is
 * returned. Box, cylinder and sphere are built from separate flat triangles, where addTri settles
 * winding and normal from an outward hint. Plane and road share vertices between neighbouring
 * cells or sections and write their indices directly, so there the index order alone decides which
 * side faces out.
 */
#include "engine/render/MeshBuilder.h"

#include <cmath>

#include "engine/core/Assert.h"

namespace dg {

namespace {

/// Appends one flat triangle, wound so that its face normal points along `outward`.
void addTri(Mesh& m, Vec3 a, Vec3 b, Vec3 c, const Vec3& outward, const Color& color, Vec2 ua = {},
            Vec2 ub = {}, Vec2 uc = {}) {
  Vec3 n = glm::cross(b - a, c - a);
  // Swapping two corners reverses the winding, and their uvs move with them. For a = (0, 0, 0), b
  // = (1, 0, 0), c = (0, 0, 1) the cross product is (0, -1, 0), so an upward hint swaps b and c.
  if (glm::dot(n, outward) < 0.0f) {
    std::swap(b, c);
    std::swap(ub, uc);
    n = -n;
  }
  const float len = glm::length(n);
  // A triangle with no area has no direction of its own and dividing by its length would give NaN,
  // so it takes the hint as passed.
  n = len > 1e-12f ? n / len : outward;
  // Read before the corners are appended, so it is the index of the first one. Indices therefore
  // just count up in meshes made only of these triangles.
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  m.positions.insert(m.positions.end(), {a, b, c});
  m.normals.insert(m.normals.end(), {n, n, n});
  m.colors.insert(m.colors.end(), {color, color, color});
  m.uvs.insert(m.uvs.end(), {ua, ub, uc});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// Corners must run around the edge, since the quad is split along p0 to p2. Either direction works
// because addTri orients each half.
void addQuad(Mesh& m, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
             const Vec3& outward, const Color& color) {
  addTri(m, p0, p1, p2, outward, color, {0, 0}, {1, 0}, {1, 1});
  addTri(m, p0, p2, p3, outward, color, {0, 0}, {1, 1}, {0, 1});
}

// Bounds depend on the final positions, so this runs after the last vertex is added.
std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m) {
  m->recalculateBounds();
  m->markDirty();
  return m;
}

}  // namespace

std::shared_ptr<Mesh> MeshBuilder::box(const Vec3& size, const Color& color) {
  auto m = std::make_shared<Mesh>();
  // A negative size gives the same box as a positive one.
  const Vec3 h = glm::abs(size) * 0.5f;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    const Vec3 n = axes[a];
    const Vec3 u = axes[(a + 1) % 3];
    const Vec3 v = axes[(a + 2) % 3];
    for (float s : {1.0f, -1.0f}) {
      // The products are per component. For size (2, 4, 6), the top face (a = 1, s = 1) has c =
      // (0, 2, 0), du = (0, 0, 3) and dv = (1, 0, 0).
      const Vec3 c = n * s * h;
      const Vec3 du = u * h, dv = v * h;
      addQuad(*m, c - du - dv, c + du - dv, c + du + dv, c - du + dv, n * s, color);
    }
  }
  return finish(m);
}

std::shared_ptr<Mesh> MeshBuilder::cylinder(float radius, float height, int segments,
                                            const Color& color) {
  DG_ASSERT(segments >= 3, "MeshBuilder::cylinder: at least 3 segments");
  auto m = std::make_shared<Mesh>();
  const float hy = height * 0.5f;
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * math::kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2.0f * math::kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    const Vec3 p0(std::sin(a0) * radius, 0, std::cos(a0) * radius);
    const Vec3 p1(std::sin(a1) * radius, 0, std::cos(a1) * radius);
    // Points through the middle of the side panel; it only picks the panel's facing. The tiny y
    // keeps normalize from dividing by zero when the radius is 0.
    const Vec3 out = glm::normalize(p0 + p1 + Vec3(0, 1e-6f, 0));
    addQuad(*m, p0 + Vec3(0, -hy, 0), p1 + Vec3(0, -hy, 0), p1 + Vec3(0, hy, 0),
            p0 + Vec3(0, hy, 0), out, color);
    // Each segment adds one slice to the top and bottom caps, fanned around the axis.
    addTri(*m, Vec3(0, hy, 0), p0 + Vec3(0, hy, 0), p1 + Vec3(0, hy, 0), {0, 1, 0}, color);
    addTri(*m, Vec3(0, -hy, 0), p0 + Vec3(0, -hy, 0), p1 + Vec3(0, -hy, 0), {0, -1, 0}, color);
  }
  return finish(m);
}

std::shared_ptr<Mesh> MeshBuilder::plane(float sizeX, float sizeZ, int cellsX, int cellsZ,
                                         const Color& color, float uvTiling) {
  cellsX = cellsX < 1 ? 1 : cellsX;
  cellsZ = cellsZ < 1 ? 1 : cellsZ;
  auto m = std::make_shared<Mesh>();
  // Vertices in one row, one more than the cells. With 2 by 1 cells the stride is 3, and the first
  // cell uses a = 0, b = 1, c = 3, d = 4.
  const uint32_t stride = static_cast<uint32_t>(cellsX + 1);
  for (int z = 0; z <= cellsZ; ++z) {
    for (int x = 0; x <= cellsX; ++x) {
      const float fx = static_cast<float>(x) / static_cast<float>(cellsX);
      const float fz = static_cast<float>(z) / static_cast<float>(cellsZ);
      m->positions.emplace_back((fx - 0.5f) * sizeX, 0.0f, (fz - 0.5f) * sizeZ);
      m->normals.emplace_back(0, 1, 0);
      m->colors.push_back(color);
      // The tiling counts repeats over the whole plane, not per cell.
      m->uvs.emplace_back(fx * uvTiling, fz * uvTiling);
    }
  }
  for (uint32_t z = 0; z < static_cast<uint32_t>(cellsZ); ++z) {
    for (uint32_t x = 0; x < static_cast<uint32_t>(cellsX); ++x) {
      const uint32_t a = z * stride + x, b = a + 1, c = a + stride, d = c + 1;
      // (a, c, d) and (a, d, b): x right, z forward, face up.
      m->indices.insert(m->indices.end(), {a, c, d, a, d, b});
    }
  }
  return finish(m);
}

std::shared_ptr<Mesh> MeshBuilder::sphere(float radius, int segments, int rings,
                                          const Color& color) {
  segments = segments < 3 ? 3 : segments;
  rings = rings < 2 ? 2 : rings;
  auto m = std::make_shared<Mesh>();
  // Ring 0 is the top pole and ring `rings` the bottom one; s = segments comes round to the start.
  auto at = [&](int s, int r) {
    const float th = math::kPi * static_cast<float>(r) / static_cast<float>(rings);
    const float ph = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
    return Vec3(std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph)) * radius;
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const Vec3 a = at(s, r), b = at(s + 1, r), c = at(s + 1, r + 1), d = at(s, r + 1);
      // The sphere is centred on the origin, so the sum of a patch's corners points outward.
      const Vec3 out = a + b + c + d;
      // At the poles two corners of the patch meet, so one of its triangles would have no area and
      // is left out. 8 segments and 4 rings give 48 triangles.
      if (r > 0) addTri(*m, a, b, c, out, color);
      if (r < rings - 1) addTri(*m, a, c, d, out, color);
    }
  }
  return finish(m);
}

std::shared_ptr<Mesh> MeshBuilder::road(const std::vector<Vec3>& centre, float width, bool closed,
                                        const Color& color, float uvMetres) {
  auto m = std::make_shared<Mesh>();
  const size_t n = centre.size();
  DG_ASSERT(n >= 2, "MeshBuilder::road: at least 2 centre points");
  if (uvMetres <= 0.0f) uvMetres = 1.0f;
  const float hw = std::fabs(width) * 0.5f;
  // A closed road repeats its first section at the end, so v keeps growing over the closing
  // stretch instead of running back to 0. 4 points give 5 sections.
  const size_t sections = closed ? n + 1 : n;
  float along = 0.0f;
  Vec3 lastRight(1, 0, 0);
  for (size_t k = 0; k < sections; ++k) {
    const size_t i = k % n;
    const Vec3 p = centre[i];
    // Length is measured from the previous point; on the repeated section that is the last point
    // of the loop.
    if (k > 0) along += glm::length(p - centre[(k - 1) % n]);
    Vec3 prev, next;
    if (closed) {
      // Adding n first keeps the unsigned index from wrapping below zero at i = 0.
      prev = centre[(i + n - 1) % n];
      next = centre[(i + 1) % n];
    } else {
      // The ends of an open road have one neighbour, so the point itself stands in for the other.
      prev = centre[i > 0 ? i - 1 : i];
      next = centre[i + 1 < n ? i + 1 : i];
    }
    Vec3 tangent = next - prev;
    // A tangent along +z gives +x, the right-hand side when looking along the road.
    Vec3 right = glm::cross(math::kUp, tangent);
    // Repeated points or a vertical tangent: keep the previous section's direction.
    right = glm::dot(right, right) > 1e-12f ? glm::normalize(right) : lastRight;
    lastRight = right;
    // Tilts with the slope: a tangent of (0, 1, 1) with right (1, 0, 0) gives (0, 1, -1) before
    // normalizing.
    const Vec3 up = glm::dot(tangent, tangent) > 1e-12f ? glm::normalize(glm::cross(tangent, right))
                                                        : math::kUp;
    // With uvMetres 4, a section 10 metres along gets v = 2.5.
    const float v = along / uvMetres;
    m->positions.push_back(p - right * hw);
    m->positions.push_back(p + right * hw);
    m->normals.insert(m->normals.end(), {up, up});
    m->colors.insert(m->colors.end(), {color, color});
    m->uvs.emplace_back(0.0f, v);
    m->uvs.emplace_back(1.0f, v);
  }
  for (uint32_t k = 0; k + 1 < static_cast<uint32_t>(sections); ++k) {
    // Each section owns two vertices, left then right. The first stretch uses 0, 1, 2, 3 and emits
    // (0, 2, 3) and (0, 3, 1), both facing up on level road.
    const uint32_t l0 = 2 * k, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    m->indices.insert(m->indices.end(), {l0, l1, r1, l0, r1, r0});
  }
  return finish(m);
}

}  // namespace dg
