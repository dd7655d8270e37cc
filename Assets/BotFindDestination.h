#pragma once
// The bot's driver: builds its own wandering racing line between the road-edge markers and
// moves the kinematic body along it every physics step.
#include <cstdint>
#include <vector>

#include "Assets/Bot/BotSO.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace dg {
class Transform;
}

class BotFindDestination : public dg::Component {
 public:
  BotRecord Bot;
  dg::Ref<dg::Transform> leftMain;
  dg::Ref<dg::Transform> rightMain;
  std::vector<dg::Ref<dg::Transform>> lefts;   ///< left-edge markers in driving order
  std::vector<dg::Ref<dg::Transform>> rights;  ///< right-edge markers, rights[i] faces lefts[i]
  float factor = 0.5f;               ///< starting place across the road, 0 left .. 1 right
  float rotationSpeed = 5.0f;        ///< share of the remaining turn per second
  int32_t smoothSegmentCount = 50;   ///< points of the whole line
  std::vector<dg::Vec3> smoothPath;  ///< the closed racing line, world space
  int32_t smoothIndex = 0;
  float smoothTargetThreshold = 1.0f;  ///< metres
  dg::LayerMask roadMask;

  /// Builds the line from the roster's marker containers and lays it on the road.
  void FindPath();
  /// Re-targets ten points ahead of the nearest point of the line.
  void FindClosestSmoothIndex();
  /// The loop run backwards from marker 112: entries 112..0 then 178..112 (180 markers).
  static std::vector<dg::Ref<dg::Transform>> DuzenlenmisDiziOlustur(
      const std::vector<dg::Ref<dg::Transform>>& dizi);
  /// The smoothed closed line of `segments` points through this bot's wandering control points.
  std::vector<dg::Vec3> GenerateClosedSmoothPath(int segments);
  /// Uniform Catmull-Rom: p1 at t = 0, p2 at t = 1.
  static dg::Vec3 CatmullRom(const dg::Vec3& p0, const dg::Vec3& p1, const dg::Vec3& p2,
                             const dg::Vec3& p3, float t);

  /// The control points of the last generated line (debug drawing, tests).
  const std::vector<dg::Vec3>& controlPoints() const { return controlPoints_; }
  /// Height of the road under p (a ray down against roadMask), where the line would carry the
  /// bot; off the road, the height of the nearest point of its line.
  float roadHeightUnder(const dg::Vec3& p) const;
  /// One driving step of dt seconds (FixedUpdate runs it with the physics step).
  void drive(float dt);

  void FixedUpdate() override;

 private:
  std::vector<dg::Vec3> controlPoints_;
};
