#include "engine/render/RenderQuality.h"

#include <algorithm>
#include <cmath>

namespace dg {

std::optional<RenderQuality> parseRenderQuality(std::string_view name) {
  for (RenderQuality q :
       {RenderQuality::Auto, RenderQuality::Low, RenderQuality::Medium, RenderQuality::High})
    if (name == renderQualityName(q)) return q;
  return std::nullopt;
}

const char* renderQualityName(RenderQuality q) {
  switch (q) {
    case RenderQuality::Low:
      return "low";
    case RenderQuality::Medium:
      return "medium";
    case RenderQuality::High:
      return "high";
    case RenderQuality::Auto:
      break;
  }
  return "auto";
}

std::optional<RenderQuality> renderQualityFromInt(int stored) {
  if (stored < 0 || stored > 3) return std::nullopt;
  return static_cast<RenderQuality>(stored);
}

float pinnedRenderScale(RenderQuality q) {
  switch (q) {
    case RenderQuality::Low:
      return 0.5f;
    case RenderQuality::Medium:
      return 0.7f;
    case RenderQuality::High:
    case RenderQuality::Auto:
      break;
  }
  return 1.0f;
}

AdaptiveRenderScale::AdaptiveRenderScale(float budgetMs) : budgetMs_(1000.0f / 60.0f) {
  setBudgetMs(budgetMs);
}

void AdaptiveRenderScale::setBudgetMs(float ms) {
  if (std::isfinite(ms) && ms > 1.0f) budgetMs_ = ms;
}

void AdaptiveRenderScale::reset() {
  const float budget = budgetMs_;
  *this = AdaptiveRenderScale(budget);
}

namespace {
/// The value three quarters up the sorted samples (sorts in place; a window is small).
float upperQuartile(float* v, int n) {
  std::sort(v, v + n);
  return v[std::min(n - 1, (n * 3) / 4)];
}
}  // namespace

float AdaptiveRenderScale::update(float periodMs, float busyMs) {
  // Nonsense times (a clock jump, a paused process) say nothing about the device.
  if (!std::isfinite(periodMs) || periodMs <= 0.0f || periodMs > 1000.0f) return scale();
  if (!std::isfinite(busyMs) || busyMs < 0.0f) busyMs = periodMs;
  busyMs = std::min(busyMs, periodMs);
  clockMs_ += periodMs;
  windowMs_ += periodMs;
  periods_[frames_] = periodMs;
  busy_[frames_] = busyMs;
  ++frames_;
  if (upPending_ && clockMs_ - lastUpMs_ >= kFailWithinMs) {
    upPending_ = false;  // the step up held: later trials start from the short hold again
    holdMs_ = kBaseHoldMs;
  }
  if (windowMs_ < kWindowMs && frames_ < kMaxSamples) return scale();
  const int frames = frames_;
  const double meanPeriod = windowMs_ / frames;
  const double period = upperQuartile(periods_, frames_), busy = upperQuartile(busy_, frames_);
  frames_ = 0;
  windowMs_ = 0;
  if (settling_) {
    settling_ = false;
    missedWindows_ = 0;
    return scale();
  }
  auto change = [&](int to) {
    level_ = to;
    lastChangeMs_ = clockMs_;
    settling_ = true;
    ++changes_;
  };
  if (descentFrom_ >= level_) descentFrom_ = -1;  // back at or above where it stepped down from
  if (probeFrom_ >= 0) {
    // The first window back at the scale the steps down began from: it stays there unless it
    // is clearly slower than the lower scale it came from.
    const int from = probeFrom_;
    probeFrom_ = -1;
    if (busy <= probeBusy_ * (1.0 + kMinGain)) {
      floorHoldMs_ = floor_ == level_ ? std::min(floorHoldMs_ * 2, kMaxFloorHoldMs) : kFloorHoldMs;
      floor_ = level_;
      floorUntilMs_ = clockMs_ + floorHoldMs_;
      probeHoldMs_ = kBaseHoldMs;
      return scale();
    }
    probeHoldMs_ = std::min(probeHoldMs_ * 2, kMaxHoldMs);
    descentFrom_ = level_;
    descentFromBusy_ = static_cast<float>(busy);
    change(from);
    return scale();
  }
  const bool floored = floor_ >= 0 && level_ >= floor_ && clockMs_ < floorUntilMs_;
  // Frames are missed when they come slower than the display's rate on the whole (fewer frames
  // in the window than it had intervals) and the slow ones are not a few hitches. Either alone
  // is not: a browser's animation frames arrive unevenly while still keeping the display's
  // rate, and a hitch (a scene object being built) lengthens the mean for one window only.
  const bool over = period > budgetMs_ * 1.1 && meanPeriod > budgetMs_ * 1.1;
  missedWindows_ = over ? missedWindows_ + 1 : 0;
  // A blurrier picture is taken only for misses that last: two windows in a row, or one with
  // frames plainly slow throughout (enough of them to tell).
  const bool missing =
      over && (missedWindows_ >= 2 || (meanPeriod > budgetMs_ * 1.5 && frames >= kClearFrames));
  if (missing && level_ + 1 < kLevels && !floored) {
    if (upPending_) holdMs_ = std::min(holdMs_ * 2, kMaxHoldMs);
    upPending_ = false;
    if (descentFrom_ < 0) {
      descentFrom_ = level_;
      descentFromBusy_ = static_cast<float>(busy);
    }
    change(level_ + 1);
    return scale();
  }
  // As low as it goes and still over budget, with the lower scales no longer saving anything
  // against what the frames took where the steps down began (on a software rasteriser the
  // upscale costs what the smaller picture saves): try that scale again.
  if (over && descentFrom_ >= 0 && busy >= descentFromBusy_ * (1.0 - kMinGain) &&
      clockMs_ - lastChangeMs_ >= probeHoldMs_) {
    probeFrom_ = level_;
    probeBusy_ = static_cast<float>(busy);
    change(descentFrom_);
    return scale();
  }
  busyAt_[level_] = static_cast<float>(busy);
  busyAtMs_[level_] = clockMs_;
  if (level_ > 0 && clockMs_ - lastChangeMs_ >= holdMs_ && period <= budgetMs_ * 1.05) {
    const double s0 = kScales[level_], s1 = kScales[level_ - 1];
    // All of the frame growing with the pixels is the worst case...
    double predicted = busy * (s1 * s1) / (s0 * s0);
    // ...and the time measured at another scale tells how much of it really does. Old times
    // may come from other conditions: the most hopeful reading wins, since a wrong step up
    // only costs one trial (and a longer hold), while a wrong refusal would keep the picture
    // blurred for good.
    for (int l = 0; l < kLevels; ++l) {
      if (l == level_ || busyAtMs_[l] <= 0) continue;
      const double so = kScales[l];
      const double perPixel = std::max(0.0, (busyAt_[l] - busy) / (so * so - s0 * s0));
      const double fixed = std::max(0.0, busy - perPixel * s0 * s0);
      predicted = std::min(predicted, fixed + perPixel * s1 * s1);
    }
    // Plenty of room: one step up is worth a trial whatever the prediction says.
    if (busy < budgetMs_ * 0.8) predicted = 0;
    if (predicted < budgetMs_ * 0.85) {
      change(level_ - 1);
      lastUpMs_ = clockMs_;
      upPending_ = true;
    }
  }
  return scale();
}

AdaptiveDetail::AdaptiveDetail(float budgetMs)
    : budgetMs_(std::isfinite(budgetMs) && budgetMs > 1.0f ? budgetMs : 1000.0f / 60.0f) {}

void AdaptiveDetail::reset() {
  *this = AdaptiveDetail(budgetMs_);
}

bool AdaptiveDetail::update(float periodMs, bool mayStep) {
  // Nonsense times (a clock jump, a paused process) say nothing about the device.
  if (!std::isfinite(periodMs) || periodMs <= 0.0f || periodMs > 1000.0f) return reduced_;
  clockMs_ += periodMs;
  windowMs_ += periodMs;
  periods_[frames_] = periodMs;
  ++frames_;
  if (windowMs_ < kWindowMs && frames_ < kMaxSamples) return reduced_;
  const double meanPeriod = windowMs_ / frames_;
  const double slowQuarter = upperQuartile(periods_, frames_);
  frames_ = 0;
  windowMs_ = 0;
  if (settling_) {
    settling_ = false;
    missedWindows_ = 0;
    return reduced_;
  }
  auto change = [&](bool to) {
    reduced_ = to;
    lastChangeMs_ = clockMs_;
    settling_ = true;
    ++changes_;
  };
  // Milder than the scale's test: a quarter of the frames late and the display's rate not held
  // on the whole (a browser's uneven animation frames at 60 Hz keep the mean at the budget).
  // This step is cheaper to the eye than a blur, and where it saves nothing it is taken back
  // after one window.
  const bool over = slowQuarter > budgetMs_ * 1.1 && meanPeriod > budgetMs_ * 1.01;
  missedWindows_ = over ? missedWindows_ + 1 : 0;
  if (!reduced_) {
    if (missedWindows_ >= 2 && mayStep && clockMs_ >= retryAfterMs_) {
      // Taken back soon after the last step up: wait longer before the next trial.
      holdMs_ =
          clockMs_ - lastUpMs_ < kFailWithinMs ? std::min(holdMs_ * 2, kMaxHoldMs) : kBaseHoldMs;
      periodFull_ = meanPeriod;
      gainKnown_ = false;
      change(true);
    }
    return reduced_;
  }
  if (!gainKnown_) {
    gainKnown_ = true;
    saving_ = periodFull_ - meanPeriod;
    if (saving_ < periodFull_ * kMinGain) {
      // Nothing gained for what it took away: back, and not tried again for a while.
      retryAfterMs_ = clockMs_ + retryMs_;
      retryMs_ = std::min(retryMs_ * 2, kMaxRetryMs);
      change(false);
      return reduced_;
    }
    retryMs_ = kRetryMs;
  }
  // The period is what the player sees; behind a display's pacing it cannot show room to
  // spare, so there the detail stays down as long as it keeps the rate.
  if (clockMs_ - lastChangeMs_ >= holdMs_ && meanPeriod + saving_ < budgetMs_ * 0.85) {
    lastUpMs_ = clockMs_;
    change(false);
  }
  return reduced_;
}

}  // namespace dg
