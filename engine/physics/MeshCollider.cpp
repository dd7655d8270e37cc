/*
 * Filters raw triangle lists into mesh data and shares the result between colliders by pointer.
 * setMesh builds a new MeshData instead of editing the current one, so colliders that share the
 * old mesh keep it unchanged.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace dg {

void MeshCollider::setMesh(const std::vector<Vec3>& vertices,
                           const std::vector<uint32_t>& indices) {
  auto mesh = std::make_shared<MeshData>();
  // All vertices are kept, even those no triangle uses, so the indices need no renumbering.
  mesh->vertices = vertices;
  mesh->indices.reserve(indices.size());
  // Counts leftover indices: 7 indices make two triangles and leave 1, which the loop below never
  // reaches.
  size_t bad = indices.size() % 3;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
      bad += 3;
      continue;
    }
    const Vec3& pa = vertices[a];
    const Vec3& pb = vertices[b];
    const Vec3& pc = vertices[c];
    const Vec3 n = glm::cross(pb - pa, pc - pa);
    // A NaN or infinite corner carries through to the cross product, so this one test covers all
    // three vertices.
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) {
      bad += 3;
      continue;
    }
    // The cross product's length is twice the area, so this drops triangles with an area below
    // about 5e-11.
    if (glm::dot(n, n) < 1e-20f) continue;  // degenerate sliver: nothing to touch
    mesh->indices.push_back(a);
    mesh->indices.push_back(b);
    mesh->indices.push_back(c);
  }
  if (bad > 0)
    Log::warning(
        "physics: mesh collider on '%s': %zu bad indices dropped (out of range, non-finite or a "
        "partial "
        "triangle)",
        gameObject().name().c_str(), bad);
  mesh_ = std::move(mesh);
  changed();
}

void MeshCollider::setSharedMesh(std::shared_ptr<const MeshData> mesh) {
  mesh_ = std::move(mesh);
  changed();
}

int MeshCollider::triangleCount() const {
  return mesh_ ? static_cast<int>(mesh_->indices.size() / 3) : 0;
}

Collider* MeshCollider::copyTo(GameObject& target) const {
  auto* m = target.addComponent<MeshCollider>();
  m->setSharedMesh(mesh_);
  copyBaseTo(*m);
  return m;
}

ShapeDesc MeshCollider::shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Mesh;
  d.mesh = mesh_;
  return d;
}

}  // namespace dg
