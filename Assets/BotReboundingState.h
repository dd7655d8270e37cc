#pragma once
// Drive back onto the racing line along a short road-fitted path, then Speeding.
#include <vector>

#include "Assets/Bot/BotSO.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/routine/Routine.h"

class BotReboundingState : public dg::Component {
 public:
  BotRecord Bot;
  float minDistanceToSkip = 0.2f;  ///< metres
  float PathQuality = 10.0f;       ///< path points, rounded half to even, at least 2
  float PointAbove = 0.5f;         ///< metres above the road
  dg::LayerMask roadMask;
  std::vector<dg::Vec3> reboundPathPoints;
  /// A bot thrown while nearly stopped still drives back at this speed (m/s), so it races again
  /// within a few seconds instead of creeping back at its own near-zero speed.
  static constexpr float kMinReboundSpeed = 12.0f;

  dg::Routine FlippingProtocol();
  dg::Routine ReboundToTarget();
  /// The straight path from start to target with n points, each set onto the road.
  std::vector<dg::Vec3> buildPath(const dg::Vec3& start, const dg::Vec3& target) const;
  /// The same into out, reusing its storage.
  void buildPath(const dg::Vec3& start, const dg::Vec3& target, std::vector<dg::Vec3>& out) const;
  /// Number of path points PathQuality asks for.
  int pathPointCount() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};
