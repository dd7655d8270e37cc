#pragma once
// Dims one lamp light by the player's distance: full when near, off when far, linear between,
// re-aimed every checkInterval with a fade of fadeDuration.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace dg {
class Light;
class Transform;
}  // namespace dg

class ProximityLamp : public dg::Component {
 public:
  dg::Ref<dg::Transform> player;
  float nearDistance = 5.0f;
  float farDistance = 15.0f;
  float maxIntensity = 1000.0f;
  float checkInterval = 0.5f;
  float fadeDuration = 1.0f;
  dg::Ref<dg::Light> lampLight;

  void CheckDistanceAndFade();
  dg::Routine FadeLightIntensity(float startValue, float targetValue);
  /// Intensity aimed at for a distance.
  float targetFor(float distance) const;
  /// A fade is running (deactivating the lamp stops it).
  bool fading() const;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  dg::RoutineHandle fade_;
  double lastCheckTime = 0.0;
};
