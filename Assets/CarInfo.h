#pragma once
// On each car model: paints it in its colour variant, hands its wheels to the player record,
// gives the driving component the renderer that shows the brake lights, spins the wheels.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace dg {
class Animator;
class Material;
class MeshRenderer;
class Texture;
class Transform;
}  // namespace dg
class PlayerSO;

class CarInfo : public dg::Component {
 public:
  PlayerSO* Player = nullptr;
  dg::Ref<dg::Transform> frontRight;
  dg::Ref<dg::Transform> frontLeft;
  dg::Ref<dg::Transform> rearRight;
  dg::Ref<dg::Transform> rearLeft;
  std::vector<dg::Color> colorVariants;
  std::vector<std::shared_ptr<dg::Texture>> texVariants;
  /// The body renderer whose first material is painted.
  dg::Ref<dg::MeshRenderer> renderer;
  /// The first material of renderer, taken when the variant is applied.
  dg::Material* material = nullptr;
  std::vector<dg::Ref<dg::Animator>> wheelAnimators;
  /// Car index 0..3, numbered as in the garage.
  int carCode = 0;
  /// true: a random variant 0..4 each time it is enabled; false: the player's "SelectedVariant".
  bool random = false;
  /// Handed to the driving component (its first material shows the brake lights).
  dg::Ref<dg::MeshRenderer> CarRenderer;

  void OnEnable() override;
  void Update() override;

  void ApplyVariant();
  /// Variants a random car picks from.
  static constexpr int kRandomVariants = 5;
};
