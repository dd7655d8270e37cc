#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Market;
namespace dg {
class GameObject;
}

namespace content {

/// Shows the frame of the upgrade whose buy screen is open (its description is the one shown).
class ChosenUpgrade : public dg::Component {
 public:
  dg::Ref<Market> market;
  std::vector<dg::Ref<dg::GameObject>> frames;
  void LateUpdate() override;
};

}  // namespace content
