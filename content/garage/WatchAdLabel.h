#pragma once
// The WATCH AD button says what a tap does now: unlock by an ad, wait for the ad that is still
// loading (the tap is kept and the ad shows when it arrives), or that no ad came.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class Text;
}

namespace content {

class WatchAdLabel : public dg::Component {
 public:
  dg::Ref<dg::Text> label;
  static constexpr const char* kReady = "WATCH AD TO UNLOCK";
  static constexpr const char* kLoading = "LOADING AD...";
  static constexpr const char* kUnavailable = "NO AD RIGHT NOW";
  void Update() override;
};

}  // namespace content
