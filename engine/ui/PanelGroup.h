#pragma once
// A group setting for everything below it: alpha multiplies down the tree, interactable=false
// silences pointer handlers under it, blocksRaycasts=false lets pointers through to whatever
// lies underneath.
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace dg {

class PanelGroup : public Component {
 public:
  PanelGroup();
  explicit PanelGroup(float alpha, bool interactable = true, bool blocksRaycasts = true);
  ~PanelGroup() override;

  float alpha() const { return alpha_; }
  /// Clamped to [0, 1]; NaN is a failed check in the test build and ignored in a player's.
  void setAlpha(float a);
  bool interactable = true;
  bool blocksRaycasts = true;
  /// When true the groups above this one do not apply to its subtree.
  bool ignoreParentGroups = false;

  /// Tweens alpha to `to` over `seconds` (game time unless the handle is set to real time).
  /// A fade already running on this group is killed first, so two fades never fight.
  TweenHandle fade(float to, float seconds);

  /// Product of the alphas of the enabled groups from this object up (1 without any).
  static float effectiveAlpha(const GameObject& object);
  /// False when an enabled group on the object or above it is not interactable.
  static bool effectiveInteractable(const GameObject& object);
  /// False when an enabled group on the object or above it does not block raycasts.
  static bool effectiveBlocksRaycasts(const GameObject& object);

 private:
  float alpha_ = 1.0f;
  TweenHandle fade_;
};

}  // namespace dg
