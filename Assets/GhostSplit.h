#pragma once
// The split against the ghost in a time trial: at every checkpoint the player is credited, the
// time the ghost of the best race passed the same place, and the difference shown for a few
// seconds in its own HUD box ("-0.42" green ahead, "+1.10" red behind). Both are timed at the
// same plane: across the road at the checkpoint, through the player's car where the checkpoint
// counted it, so the ghost's 25 samples a second are compared where the car really was. Without
// a ghost the box says so at the start and at each checkpoint.
#include <cstddef>
#include <vector>

#include "Assets/GhostFile.h"
#include "Assets/TimeTrial.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace dg {
class PanelGroup;
class Text;
class Transform;
}  // namespace dg

class GhostSplit : public dg::Component {
 public:
  static inline dg::Ref<GhostSplit> instance;

  /// Seconds a split stays up; the no-ghost line shows this long at the start.
  static constexpr float kSplitSeconds = 2.5f;
  static constexpr float kNoGhostSeconds = 5.0f;
  /// How far from the player, across the road, the ghost's crossing may be: two cars at the
  /// two barriers, never a stretch of road elsewhere on the track.
  static constexpr float kReach = 26.0f;

  /// The race's checkpoints in driving order; each one's forward runs along the road.
  std::vector<dg::Ref<dg::Transform>> checkpoints;
  dg::Ref<dg::PanelGroup> Box;
  dg::Ref<dg::Text> CaptionText;
  dg::Ref<dg::Text> SplitText;
  /// Font sizes of the split and of the (longer) no-ghost line.
  float splitSize = 60.0f;
  float noteSize = 28.0f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  /// The player was credited a checkpoint at raceSeconds (the clock's tick).
  void OnCheckpoint(double raceSeconds);

  /// Race seconds at which the ghost first crossed the plane through `point` facing `normal`
  /// (forwards, within `reach` of point) at or after pose `cursor`; -1 when it never did.
  /// cursor moves past the crossing found, so each checkpoint of each lap is found in turn.
  static double crossing(const GhostData& ghost, size_t& cursor, const dg::Vec3& point,
                         const dg::Vec3& normal, float reach = kReach);

  /// What the box showed last, and how many splits against a ghost it showed.
  const TimeTrial::SplitLook& lastLook() const { return look_; }
  int lastHundredths() const { return lastHundredths_; }
  int splitsShown() const { return splits_; }

 private:
  void show(const TimeTrial::SplitLook& look, float seconds);
  TimeTrial::SplitLook look_;
  size_t cursor_ = 0;
  float shownFor_ = 0.0f;
  int lastHundredths_ = 0;
  int splits_ = 0;
};
