#pragma once
// Keeps a particle effect over a followed object horizontally, at the effect's own height.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace dg {
class Transform;
}

class ParticlesFollow : public dg::Component {
 public:
  dg::Ref<dg::Transform> TakipEdilecek;
  dg::Vec3 firstPos{0.0f};

  void Start() override;
  void Update() override;
};
