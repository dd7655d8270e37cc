/*
 * Lists the enabled passes in a registry and gives each new pass its own FullScreen material, so
 * passes share no settings by default.
 */
#include "engine/render/FullScreenPass.h"

#include "engine/render/Registry.h"

namespace dg {

using Reg = detail::Registry<FullScreenPass>;

FullScreenPass::FullScreenPass() : material(std::make_shared<Material>(ShaderKind::FullScreen)) {}
FullScreenPass::~FullScreenPass() {
  Reg::remove(this);
}
void FullScreenPass::OnEnable() {
  Reg::add(this);
}
void FullScreenPass::OnDisable() {
  Reg::remove(this);
}
const std::vector<FullScreenPass*>& FullScreenPass::all() {
  return Reg::items();
}

}  // namespace dg
