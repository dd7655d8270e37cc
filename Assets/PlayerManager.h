#pragma once
// Sets the player's car up when a track loads (switches on the selected model, takes over its
// collision box, fills the record) and probes the ground under the car every frame.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"

namespace dg {
class LineRenderer;
class ParticleSystem;
class Rigidbody;
class Transform;
}  // namespace dg
class PlayerSO;
class RaceCarController;

class PlayerManager : public dg::Component {
 public:
  PlayerSO* Player = nullptr;
  std::vector<dg::Ref<dg::ParticleSystem>> dusts;
  dg::Ref<dg::Rigidbody> CarRB;
  dg::Ref<dg::LineRenderer> tyreTrail;
  dg::Ref<dg::LineRenderer> tyreTrail2;
  std::vector<dg::Ref<dg::ParticleSystem>> brakeLights;
  dg::Ref<RaceCarController> controller;
  /// Layers that count as road for the ground probe.
  dg::LayerMask road = dg::LayerMask::none();
  /// One car model per car index.
  std::vector<dg::Ref<dg::Transform>> cars;
  /// The model switched on for this race.
  dg::Ref<dg::Transform> mainCar;
  /// Metres: length of the ground probe.
  float maxDistance = 0.0f;

  void Awake() override;
  void Update() override;

  /// The ground probe: a 0.3 m sphere cast along the car's down axis from 1 m above the car.
  void CheckUnder();
  /// Radius of the probe's sphere, metres.
  static constexpr float kProbeRadius = 0.3f;
};
