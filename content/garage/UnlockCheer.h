#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class GameObject;
class PanelGroup;
}  // namespace dg

namespace content {

/// "UNLOCKED!" where the lock stood, for a moment once a car's lock goes; on game time, so it
/// waits behind the ad (which stops the clock) and plays when the player is back.
class UnlockCheer : public dg::Component {
 public:
  std::vector<dg::Ref<dg::GameObject>> locks;
  dg::Ref<dg::PanelGroup> banner;
  static constexpr float kIn = 0.25f, kHold = 1.6f, kOut = 0.5f;
  void Start() override { show(0.0f); }
  void Update() override;
  float age() const { return age_; }

 private:
  void show(float alpha);
  std::vector<bool> was_;
  float age_ = -1.0f;
};

}  // namespace content
