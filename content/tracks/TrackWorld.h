#pragma once
// The track's world, built from its data: ground, road, kerbs, run-off, barriers, the start line
// and arch, stands, trees, rocks, hills, the sun and sky, the edge markers and the grid slots.
// Also the little mesh kit the car models share: flat-shaded primitives merged into one mesh.
#include <memory>

#include "content/tracks/TrackRefs.h"
#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace dg {
class Material;
class MeshRenderer;
}  // namespace dg

namespace content {

/// Layer of the barriers and scenery that cars bump into.
inline constexpr int kScenery = 9;

/// Builds everything of the world into refs.scene from *refs.data; fills refs.road,
/// refs.leftMarkers, refs.rightMarkers and refs.gridSlots.
void buildTrackWorld(TrackRefs& refs);

/// Metres from the centre line to the barrier (the run-off counts as road).
float barrierOffset(const TrackData& data);

namespace meshkit {
/// One flat triangle whose face points along `outward`.
void tri(dg::Mesh& m, dg::Vec3 a, dg::Vec3 b, dg::Vec3 c, const dg::Vec3& outward,
         const dg::Color& color);
void quad(dg::Mesh& m, const dg::Vec3& a, const dg::Vec3& b, const dg::Vec3& c, const dg::Vec3& d,
          const dg::Vec3& outward, const dg::Color& color);
/// Appends src transformed by xf into dst as part of its single submesh.
void merge(dg::Mesh& dst, const dg::Mesh& src, const dg::Mat4& xf);
void box(dg::Mesh& dst, const dg::Mat4& xf, const dg::Vec3& size, const dg::Color& color);
void cylinder(dg::Mesh& dst, const dg::Mat4& xf, float radius, float height, int segments,
              const dg::Color& color);
/// Upright cone standing on the origin.
void cone(dg::Mesh& dst, const dg::Mat4& xf, float radius, float height, int segments,
          const dg::Color& color);
void blob(dg::Mesh& dst, const dg::Mat4& xf, float radius, int segments, int rings,
          const dg::Color& color);
/// A translation, yaw (degrees) and scale in one matrix.
dg::Mat4 place(const dg::Vec3& position, float yawDegrees = 0.0f,
               const dg::Vec3& scale = dg::Vec3(1.0f));
/// Bounds, dirty flag: call when done.
std::shared_ptr<dg::Mesh> finish(std::shared_ptr<dg::Mesh> m);
}  // namespace meshkit

}  // namespace content
