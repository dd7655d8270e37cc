#pragma once
// How sharp the 3D view is drawn. Auto lowers the 3D resolution while frames take longer than
// the display allows and raises it again once there is room; the other qualities pin one scale.
// The UI is always drawn at the screen's own resolution. Main thread only.
#include <optional>
#include <string_view>

namespace dg {

enum class RenderQuality : int {
  Auto = 0,    ///< adaptive scale (the default)
  Low = 1,     ///< 3D at half resolution
  Medium = 2,  ///< 3D at 0.7
  High = 3,    ///< 3D at full resolution
};

/// "auto", "low", "medium", "high"; nullopt for anything else.
std::optional<RenderQuality> parseRenderQuality(std::string_view name);
const char* renderQualityName(RenderQuality q);
/// The stored preference value (EngineKeys::RenderQuality) as a quality; nullopt when out of
/// range.
std::optional<RenderQuality> renderQualityFromInt(int stored);
/// The 3D scale a pinned quality draws at (Auto: 1, its starting scale).
float pinnedRenderScale(RenderQuality q);

/// The adaptive scale: fed every frame's times, it picks one of a few fixed 3D scales. Every half
/// second it looks at the frames' times (the slowest quarter left out, so a hitch is not a
/// trend): more than 10 % over budget steps down; the next scale up is tried only after holding
/// the current one for a while, and only when it is predicted to fit with 15 % to spare. The
/// prediction splits the frame into a fixed part and a part that grows with the pixel count,
/// fitted from the times measured at two scales (at most all of it grows with the pixels). A step
/// up taken back within a few seconds doubles that hold (up to a minute), so a device on the edge
/// does not flicker. Where it can go no lower and frames still take what they took before the
/// steps down began (on a software rasteriser the upscale costs what the smaller picture saves),
/// it tries that scale again (after 2 s, the wait doubling up to a minute while the trial is
/// clearly slower); when the trial is no slower it stays, and no step down from there is tried
/// for 30 s (doubling up to 8 minutes). Time is the sum of the fed frame times, never the wall
/// clock.
class AdaptiveRenderScale {
 public:
  static constexpr float kScales[] = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f};
  static constexpr int kLevels = 5;
  static constexpr double kWindowMs = 500;  ///< frame time judged per decision
  static constexpr int kMaxSamples = 120;
  static constexpr double kBaseHoldMs = 2000;  ///< time at a scale before trying the next one up
  static constexpr double kMaxHoldMs = 60000;
  static constexpr double kFailWithinMs = 8000;  ///< a step up taken back this soon failed
  static constexpr double kMinGain = 0.03;       ///< share of the frame a step down must save
  static constexpr double kFloorHoldMs = 30000;  ///< before a useless step down is tried again
  static constexpr double kMaxFloorHoldMs = 480000;

  /// budgetMs: the display's frame time (16.7 at 60 Hz).
  explicit AdaptiveRenderScale(float budgetMs = 1000.0f / 60.0f);
  /// One frame: periodMs is the time from this frame's start to the next one's (what the player
  /// sees), busyMs the part spent working rather than waiting for the display. Returns the scale.
  float update(float periodMs, float busyMs);
  float scale() const { return kScales[level_]; }
  int level() const { return level_; }
  float budgetMs() const { return budgetMs_; }
  void setBudgetMs(float ms);
  /// Number of scale changes so far (benchmarks and tests watch it for flicker).
  int changes() const { return changes_; }
  /// Steps down from the current scale have been found to save nothing: the scale can do no
  /// more for slow frames here.
  bool lowerScalesDoNotPay() const { return floor_ >= 0 && level_ == floor_; }
  void reset();

 private:
  float budgetMs_;
  int level_ = 0;
  double clockMs_ = 0;
  float periods_[kMaxSamples] = {}, busy_[kMaxSamples] = {};
  int frames_ = 0;
  double windowMs_ = 0;
  bool upPending_ = false;         // a step up not yet proven
  float busyAt_[kLevels] = {};     // last judged busy time at each scale
  double busyAtMs_[kLevels] = {};  // and when (clock), 0 = never
  static constexpr double kFitAgeMs = 30000;
  bool settling_ = false;  // the first window after a change is not judged
  double lastChangeMs_ = 0;
  double lastUpMs_ = -1e18;
  double holdMs_ = kBaseHoldMs;
  int changes_ = 0;
  int descentFrom_ = -1;          // the level the current run of steps down began at
  float descentFromBusy_ = 0.0f;  // and the busy time judged there
  int probeFrom_ = -1;            // back at descentFrom_ on trial, from this level
  float probeBusy_ = 0.0f;        // busy time judged there
  double probeHoldMs_ = kBaseHoldMs;
  static constexpr int kClearFrames = 8;
  int missedWindows_ = 0;    // windows in a row whose frames came slower than the budget
  int floor_ = -1;           // a level whose steps down did not pay (-1: none)
  double floorUntilMs_ = 0;  // no step down from it or below until then
  double floorHoldMs_ = kFloorHoldMs;
};

/// What auto quality gives up before (or, where the scale can do no more, beside) the 3D
/// resolution: the screen effect's dark vignette, the largest blend of a frame and one a player
/// hardly misses (the speed lines stay). On a software rasteriser pixels, not resolution, are
/// the cost there: a lower scale's upscale costs what the smaller picture saves. Judged per half
/// second from the fed frame times, never the wall clock: two windows in a row whose slow
/// quarter is over the budget x 1.1 while the mean is over it too turn the detail down. It
/// comes back after a hold (10 s, doubling up to a minute each time it is taken back within
/// 8 s) once the mean period plus what the step was measured to save fits with 15 % to spare. A
/// step that saves under 3 % of the frame is taken back at once and not tried again for 30 s
/// (doubling up to 8 minutes).
class AdaptiveDetail {
 public:
  static constexpr double kWindowMs = 500;
  static constexpr double kBaseHoldMs = 10000;
  static constexpr double kMaxHoldMs = 60000;
  static constexpr double kFailWithinMs = 8000;
  static constexpr double kMinGain = 0.03;
  static constexpr double kRetryMs = 30000;
  static constexpr double kMaxRetryMs = 480000;
  explicit AdaptiveDetail(float budgetMs = 1000.0f / 60.0f);
  static constexpr int kMaxSamples = 120;
  /// One frame: periodMs from this frame's start to the next one's; mayStep: the 3D is at full
  /// scale, or the scale's steps down do not pay. Returns whether the detail is reduced.
  bool update(float periodMs, bool mayStep);
  bool reduced() const { return reduced_; }
  int changes() const { return changes_; }
  void reset();

 private:
  float budgetMs_;
  bool reduced_ = false;
  double clockMs_ = 0;
  double windowMs_ = 0;
  float periods_[kMaxSamples] = {};
  int frames_ = 0;
  int missedWindows_ = 0;
  bool settling_ = false;  // the first window after a change is not judged
  bool gainKnown_ = true;  // the saving of the current step down is measured
  double periodFull_ = 0;  // mean period judged just before stepping down
  double saving_ = 0;      // what the step down was measured to save
  double lastChangeMs_ = 0;
  double lastUpMs_ = -1e18;
  double holdMs_ = kBaseHoldMs;
  double retryAfterMs_ = 0;  // no step down before then (the last one saved nothing)
  double retryMs_ = kRetryMs;
  int changes_ = 0;
};

}  // namespace dg
