#pragma once
#include "engine/core/Component.h"
#include "engine/render/RenderSettings.h"

namespace content {

/// The garage lights its lamps brighter than a track does; the track's unit comes back with it.
class GarageLook : public dg::Component {
 public:
  float saved = dg::RenderSettings::pointLightScale;
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace content
