/*
 * Overrides the global point-light scale from Awake until OnDestroy.
 */
#include "content/garage/GarageLook.h"

namespace content {

void GarageLook::Awake() {
  dg::RenderSettings::pointLightScale = 0.06f;
}

void GarageLook::OnDestroy() {
  // Captured at construction, before Awake overwrites it.
  dg::RenderSettings::pointLightScale = saved;
}

}  // namespace content
