#pragma once
// The speed gauge: a fill bar, a needle and the speed in km/h, refreshed every 0.04 s.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace dg {
class Image;
class Text;
class Transform;
}  // namespace dg
class PlayerSO;

class GaugeController : public dg::Component {
 public:
  PlayerSO* Player = nullptr;
  dg::Ref<dg::Image> Color;     ///< the fill bar
  dg::Ref<dg::Transform> Ibre;  ///< the needle
  dg::Ref<dg::Text> Speed;      ///< km/h, digits only

  /// Refreshes the gauge every 0.04 s for the life of the component.
  dg::Routine Gauge();
  /// One refresh: fill, needle and number from the record and the car's body.
  void refresh();

  /// speed / maxSpeed; 0 when maxSpeed is 0 or either is not a number.
  static float ratio(float speed, float maxSpeed);
  /// Needle angle about z in degrees: 90 at rest, 0 at half speed, -90 at top speed and above.
  static float needleAngle(float ratio);
  /// The readout of a km/h value: rounded half to even, digits only ("0" below 0.5 or not a
  /// number).
  static std::string speedText(double kmh);

  void Start() override;
};
