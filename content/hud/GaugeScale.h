#pragma once
// The speed dial's scale: round km/h figures on its major ticks, half steps between them and a
// red zone near the top, laid out once the car's top speed is known (the needle reaches the end
// of the sweep at top speed, so the figures follow the car's upgrades).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class PlayerSO;

namespace dg {
class Image;
class RectTransform;
class Text;
}  // namespace dg

namespace content {

class GaugeScale : public dg::Component {
 public:
  PlayerSO* Player = nullptr;
  /// Made at build time, hidden; the scale shows as many as it needs.
  std::vector<dg::Ref<dg::Image>> ticks;
  std::vector<dg::Ref<dg::Text>> figures;
  float tickRadius = 86.0f;    ///< reference px from the needle's pivot to a tick's outer end
  float figureRadius = 56.0f;  ///< to a figure's centre
  /// Share of the sweep from which ticks and figures are red.
  static constexpr float kRedZone = 0.85f;

  /// The km/h between two figures for a dial whose sweep ends at topKmh: a round step that
  /// puts at most five figures on it (0 included).
  static int stepFor(float topKmh);
  /// Degrees about z of a tick at this share of the sweep: the needle's own rule.
  static float angleAt(float share);

  void Start() override;
  /// Lays the scale out for a sweep that ends at topKmh.
  void layOut(float topKmh);
};

}  // namespace content
