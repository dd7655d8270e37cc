/*
 * Lists the enabled lights in a registry, from which sun() picks the first directional one, or
 * nullptr when there is none.
 */
#include "engine/render/Light.h"

#include "engine/render/Registry.h"

namespace dg {

using Reg = detail::Registry<Light>;

Light::~Light() {
  Reg::remove(this);
}
void Light::OnEnable() {
  Reg::add(this);
}
void Light::OnDisable() {
  Reg::remove(this);
}
const std::vector<Light*>& Light::all() {
  return Reg::items();
}
Light* Light::sun() {
  for (Light* l : Reg::items())
    if (l->type == LightType::Directional) return l;
  return nullptr;
}

}  // namespace dg
