#pragma once
// A light: the sun (Directional, lights along its transform's forward) or a lamp (Point, with a
// range). Lamps light per vertex; the nearest 8 that reach a renderer light it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace dg {

enum class LightType { Directional, Point };

class Light : public Component {
 public:
  explicit Light(LightType type = LightType::Point) : type(type) {}
  ~Light() override;
  LightType type;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  /// Directional: 1 is full sun. Point: see RenderSettings::pointLightScale (1000 is a bright
  /// lamp).
  float intensity = 1.0f;
  /// Point: metres at which the light has faded to nothing.
  float range = 10.0f;

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<Light*>& all();
  /// The first enabled directional light, or nullptr.
  static Light* sun();
};

}  // namespace dg
