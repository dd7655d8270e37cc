#pragma once
// One upgrade gate: the player driving through it opens the 7 s point window.
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace dg {
class Material;
}

class UpgradeScript : public dg::Component {
 public:
  /// This gate's renderer materials, taken when created.
  std::vector<std::shared_ptr<dg::Material>> mat;

  void Awake() override;
  void OnTriggerEnter(dg::Collider& other) override;
};
