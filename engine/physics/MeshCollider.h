#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace dg {

/// Triangle soup for a MeshCollider: three indices per triangle into vertices (local space).
struct MeshData {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
};

/// Static triangle mesh (road, scenery). Meant for objects without a Rigidbody; one on a body
/// stays where its transform puts it and does not move with the simulation.
class MeshCollider : public Collider {
 public:
  /// Copies the arrays. Triangles with an out-of-range index and a trailing partial triangle are
  /// dropped with one log line; degenerate (zero-area) ones are dropped silently.
  void setMesh(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices);
  /// Shares an already checked mesh (copies of a collider share theirs).
  void setSharedMesh(std::shared_ptr<const MeshData> mesh);
  const std::shared_ptr<const MeshData>& mesh() const { return mesh_; }
  int triangleCount() const;

  Collider* copyTo(GameObject& target) const override;
  ShapeDesc shape() const override;

 private:
  std::shared_ptr<const MeshData> mesh_;
};

}  // namespace dg
