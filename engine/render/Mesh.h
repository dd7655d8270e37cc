#pragma once
// Triangle mesh: CPU arrays (headless code and tests read them), uploaded to GL lazily by the
// renderer the first time it is drawn and again after markDirty(). A mesh nothing reads back
// (static scenery) may let the renderer free its arrays once they are in GL.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace dg {

/// A range of indices drawn with one material.
struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  ///< empty: (0, 1, 0)
  std::vector<Color> colors;  ///< empty: white
  std::vector<Vec2> uvs;      ///< empty: (0, 0)
  std::vector<uint32_t> indices;
  /// Empty: one submesh of all indices.
  std::vector<SubMesh> subMeshes;

  /// false: once uploaded, the renderer frees positions, normals, colours, uvs and indices
  /// (counts, submeshes and bounds stay). Only for meshes nothing reads or changes afterwards and
  /// that live no longer than their GL context; headless runs never upload, so keep them all.
  bool keepArraysAfterUpload = true;

  int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
  SubMesh subMesh(int i) const;
  /// Counts of the arrays, also after the renderer freed them.
  size_t vertexCount() const { return released_ ? releasedVertices_ : positions.size(); }
  size_t indexCount() const { return released_ ? releasedIndices_ : indices.size(); }
  size_t triangleCount() const { return indexCount() / 3; }
  /// True while the arrays live only in GL (see keepArraysAfterUpload).
  bool arraysReleased() const { return released_; }
  /// Renderer-private: frees the arrays after an upload, keeping their counts.
  void releaseArrays();

  /// Recomputes the local bounds; call after editing positions (builders do it).
  void recalculateBounds();
  /// Replaces normals with face normals, splitting shared vertices (the flat low-poly look).
  void makeFlat();
  /// Call after changing any array so the GL copy is refreshed (the arrays count again).
  void markDirty() {
    ++version_;
    released_ = false;
  }
  uint32_t version() const { return version_; }
  Vec3 boundsMin() const { return boundsMin_; }
  Vec3 boundsMax() const { return boundsMax_; }
  /// Appends another mesh transformed by m, as one more submesh (merging static scenery).
  void append(const Mesh& other, const Mat4& m);

  /// Renderer-private GL state.
  struct Gpu {
    uint32_t vao = 0, vbo = 0, ibo = 0;  ///< ibo 0: indices were 0, 1, 2, ... (drawn as arrays)
    uint32_t version = 0;
    uint32_t context = 0;
  } gpu;

 private:
  Vec3 boundsMin_{0.0f};
  Vec3 boundsMax_{0.0f};
  uint32_t version_ = 1;
  bool released_ = false;
  size_t releasedVertices_ = 0, releasedIndices_ = 0;
};

}  // namespace dg
