/*
 * Holds a mesh and its material slots, and lists itself in a registry from OnEnable to OnDisable
 * so that all() can hand it to the drawing code. Slots start out shared, and material() swaps in a
 * private clone when one is first asked for.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/Registry.h"

namespace dg {

using Reg = detail::Registry<MeshRenderer>;

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> material)
    : mesh(std::move(m)) {
  if (material) setSharedMaterial(std::move(material));
}
MeshRenderer::~MeshRenderer() {
  Reg::remove(this);
}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
  materials_ = std::move(m);
  // The flags run parallel to materials_. Clearing them makes material() clone the newly assigned
  // materials again.
  instanced_.assign(materials_.size(), false);
}
void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    instanced_.push_back(false);
  } else {
    materials_[0] = std::move(m);
    instanced_[0] = false;
  }
}
Material* MeshRenderer::material(int i) {
  if (i < 0 || i >= materialCount()) return nullptr;
  const size_t k = static_cast<size_t>(i);
  if (!materials_[k]) return nullptr;
  if (!instanced_[k]) {
    // The clone replaces the shared pointer in the slot, so sharedMaterials() returns it too from
    // now on.
    materials_[k] = materials_[k]->clone();
    instanced_[k] = true;
  }
  return materials_[k].get();
}

void MeshRenderer::OnEnable() {
  Reg::add(this);
}
void MeshRenderer::OnDisable() {
  Reg::remove(this);
}
const std::vector<MeshRenderer*>& MeshRenderer::all() {
  return Reg::items();
}

}  // namespace dg
