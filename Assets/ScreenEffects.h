#pragma once
// Speed made visible: the chase rig widens its lens and pulls its follow offset out with speed,
// and the full-screen pass gets the speed once a second.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace dg {
class FullScreenPass;
class Material;
class VirtualCamera;
struct OrbitalFollow;
}  // namespace dg
class PlayerSO;

class ScreenEffects : public dg::Component {
 public:
  PlayerSO* Player = nullptr;
  dg::Ref<dg::VirtualCamera> cam;
  dg::Vec3 maxSpeedCamPos{0.0f};
  dg::Vec3 minSpeedCamPos{0.0f};
  dg::Ref<dg::FullScreenPass> effectImage;
  std::shared_ptr<dg::Material> passMaterial;

  dg::Routine ScreenEffect();

  /// Field of view the lens aims at for a speed: 28 + 60 * clamp(speed / 80, 0, 1).
  static float targetFieldOfView(float speed);
  /// "_Speed" and "_Circle" for a speed ratio (speed / maxSpeed, clamped to [0, 1]).
  static float speedProperty(float ratio) { return -0.6f * ratio; }
  static float circleProperty(float ratio) { return 6.0f - 4.0f * ratio; }

  void Start() override;
  void Update() override;

 private:
  dg::OrbitalFollow* orbitalTransposer() const;
  bool started_ = false;
};
