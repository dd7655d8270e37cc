#pragma once
// Procedural low-poly meshes with face normals baked in (flat shading).
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace dg {

struct MeshBuilder {
  /// Axis-aligned box centred on the origin.
  static std::shared_ptr<Mesh> box(const Vec3& size = Vec3(1.0f), const Color& color = {});
  /// Upright cylinder centred on the origin; segments >= 3 (a failed check otherwise).
  static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 1.0f, int segments = 12,
                                        const Color& color = {});
  /// Flat plane in x/z facing up, centred on the origin, divided into cells; uv 0..1 times tiling.
  static std::shared_ptr<Mesh> plane(float sizeX = 10.0f, float sizeZ = 10.0f, int cellsX = 1,
                                     int cellsZ = 1, const Color& color = {},
                                     float uvTiling = 1.0f);
  /// Low-poly sphere (UV sphere) centred on the origin.
  static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 12, int rings = 8,
                                      const Color& color = {});
  /// Flat road ribbon along a centre line, `width` metres wide, facing up. u runs across
  /// (0 left, 1 right), v along the length in metres / uvMetres. A closed line joins its ends.
  /// At least 2 points (a failed check otherwise).
  static std::shared_ptr<Mesh> road(const std::vector<Vec3>& centre, float width, bool closed,
                                    const Color& color = {}, float uvMetres = 10.0f);
};

}  // namespace dg
