#pragma once
// The frame-rate readout. It also reads the display's refresh rate and switches between two
// cameras.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class GameObject;
class Text;
class Transform;
}  // namespace dg

class FPSDisplay : public dg::Component {
 public:
  dg::Ref<dg::Text> fpsText;
  dg::Ref<dg::GameObject> cam1;
  dg::Ref<dg::GameObject> cam2;
  static inline dg::Ref<dg::Transform> mainCam;

  /// Swaps the active camera between cam1 and cam2.
  void switchCam();

  /// "FPS: {0} / Max: {1}" with {0} = ceil(1 / smoothed); 0 while nothing was measured.
  static std::string readout(float smoothedDeltaTime, int32_t maxFps);
  float smoothedDeltaTime() const { return deltaTime; }
  int32_t maxFps() const { return maxSupportedFPS; }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  float deltaTime = 0.0f;
  int32_t maxSupportedFPS = -1;
};
