/*
 * Edits and measures triangle meshes held as parallel vertex arrays plus an index list. makeFlat
 * and append rewrite those arrays and end with markDirty; releaseArrays drops the CPU copies but
 * remembers their sizes. The destructor passes the GL names to releaseMesh.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/render/GlResources.h"

namespace dg {

Mesh::~Mesh() {
  detail::releaseMesh(gpu);
}

SubMesh Mesh::subMesh(int i) const {
  // Without a list the whole mesh is one submesh, returned for any i; with one, a bad index gives
  // a default SubMesh.
  if (subMeshes.empty()) return {0, static_cast<uint32_t>(indexCount())};
  if (i < 0 || i >= static_cast<int>(subMeshes.size())) return {};
  return subMeshes[static_cast<size_t>(i)];
}

void Mesh::releaseArrays() {
  releasedVertices_ = positions.size();
  releasedIndices_ = indices.size();
  released_ = true;
  // Swap with empties: clear() would keep the capacity.
  std::vector<Vec3>().swap(positions);
  std::vector<Vec3>().swap(normals);
  std::vector<Color>().swap(colors);
  std::vector<Vec2>().swap(uvs);
  std::vector<uint32_t>().swap(indices);
}

void Mesh::recalculateBounds() {
  if (positions.empty()) {
    boundsMin_ = boundsMax_ = Vec3(0.0f);
    return;
  }
  // Starts from a real point: starting from zero would stretch the box of a distant mesh to the
  // origin.
  boundsMin_ = boundsMax_ = positions[0];
  for (const Vec3& p : positions) {
    boundsMin_ = glm::min(boundsMin_, p);
    boundsMax_ = glm::max(boundsMax_, p);
  }
}

void Mesh::makeFlat() {
  std::vector<Vec3> pos;
  std::vector<Vec3> nor;
  std::vector<Color> col;
  std::vector<Vec2> uv;
  std::vector<uint32_t> idx;
  pos.reserve(indices.size());
  nor.reserve(indices.size());
  col.reserve(indices.size());
  uv.reserve(indices.size());
  idx.reserve(indices.size());
  const size_t n = positions.size();
  // Stops when fewer than three indices are left: 7 indices give two triangles.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a >= n || b >= n || c >= n) continue;
    // Left-handed winding: clockwise seen from the front gives (b - a) x (c - a) pointing out.
    Vec3 fn = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    const float len = glm::length(fn);
    // A triangle without area has no direction; dividing by its length would give NaN normals.
    fn = len > 1e-12f ? fn / len : Vec3(0, 1, 0);
    for (uint32_t v : {a, b, c}) {
      // Counts 0, 1, 2 and so on, which lets meshVao do without an index buffer.
      idx.push_back(static_cast<uint32_t>(pos.size()));
      pos.push_back(positions[v]);
      nor.push_back(fn);
      col.push_back(v < colors.size() ? colors[v] : Color{});
      uv.push_back(v < uvs.size() ? uvs[v] : Vec2(0.0f));
    }
  }
  positions = std::move(pos);
  normals = std::move(nor);
  colors = std::move(col);
  uvs = std::move(uv);
  indices = std::move(idx);
  markDirty();
}

void Mesh::append(const Mesh& other, const Mat4& m) {
  // The existing triangles were one implicit submesh; they get an entry before the list stops
  // being empty, or no submesh would cover them.
  if (subMeshes.empty() && !indices.empty())
    subMeshes.push_back({0, static_cast<uint32_t>(indices.size())});
  // Taken before the vertices are added: with 10 here, index 2 of the other mesh becomes 12.
  const uint32_t base = static_cast<uint32_t>(positions.size());
  // The inverse transpose keeps normals perpendicular to their surface under uneven scale.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  // Keep the optional arrays the same length as positions.
  if (normals.size() < positions.size()) normals.resize(positions.size(), Vec3(0, 1, 0));
  if (colors.size() < positions.size()) colors.resize(positions.size(), Color{});
  if (uvs.size() < positions.size()) uvs.resize(positions.size(), Vec2(0.0f));
  for (size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(Vec3(m * Vec4(other.positions[i], 1.0f)));
    normals.push_back(i < other.normals.size() ? glm::normalize(nm * other.normals[i])
                                               : Vec3(0, 1, 0));
    colors.push_back(i < other.colors.size() ? other.colors[i] : Color{});
    uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2(0.0f));
  }
  const uint32_t first = static_cast<uint32_t>(indices.size());
  for (uint32_t i : other.indices) indices.push_back(base + i);
  subMeshes.push_back({first, static_cast<uint32_t>(other.indices.size())});
  recalculateBounds();
  markDirty();
}

}  // namespace dg
