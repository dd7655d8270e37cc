#pragma once
// A material drawn over the whole frame after the 3D scene and before the UI. The default
// FullScreen shader draws speed lines and a vignette: "_Speed" (its size 0..1 sets the strength
// of the lines; negative values count by size) and "_Circle" (clear radius, about 2..6: 6 shows
// nothing, 2 a strong tunnel).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace dg {

class FullScreenPass : public Component {
 public:
  FullScreenPass();
  ~FullScreenPass() override;
  std::shared_ptr<Material> material;

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<FullScreenPass*>& all();
};

}  // namespace dg
