#pragma once
// Draws a mesh with one material per submesh. Shadow-less. Found by the renderer while the
// component is active and enabled; hidden ones are still found by getComponentsInChildren(..,
// true).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace dg {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);
  ~MeshRenderer() override;

  std::shared_ptr<Mesh> mesh;

  /// The materials as assigned, shared with every other renderer that uses them.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> m);
  std::shared_ptr<Material> sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_[0];
  }
  void setSharedMaterial(std::shared_ptr<Material> m);
  /// This renderer's own copy of material i, made on first access and kept from then on (edits
  /// do not touch other renderers). nullptr when i is out of range.
  Material* material(int i = 0);
  int materialCount() const { return static_cast<int>(materials_.size()); }

  void OnEnable() override;
  void OnDisable() override;

  static const std::vector<MeshRenderer*>& all();

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> instanced_;
};

}  // namespace dg
