#pragma once
// Splits a race's heap allocations into the race itself (from the frame that shows "GO!" up to
// the frame before the one in which the race ends) and the race's end (that frame and the result
// screen's first seconds: the payout commit, the records, the ghost file, the result card).
#include <cstdint>
#include <string_view>

#include "AllocCounter.h"
#include "Assets/GameManager.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Text.h"

struct RaceAllocs {
  uint64_t raceAllocs = 0, raceFrames = 0, allocatingFrames = 0;
  uint64_t endAllocs = 0, endFrames = 0;
  uint64_t raceDriverAllocs = 0;  ///< of raceAllocs, made by the GL driver (split runs only)
  uint64_t endDriverAllocs = 0;   ///< of endAllocs, made by the GL driver
  uint64_t driverBefore_ = 0;
  bool started = false, ended = false;

  /// True once the countdown reads "GO!" (it keeps that text after it fades).
  static bool startSignalShown() {
    const GameManager* gm = GameManager::instance.get();
    const dg::Text* t = gm ? gm->CountDownText.get() : nullptr;
    return t && std::string_view(t->text()) == "GO!";
  }

  /// Call around each frame: before() returns the count to hand to after().
  uint64_t before() {
    driverBefore_ = alloccount::driverCount();
    return gAllocCount.load(std::memory_order_relaxed);
  }
  void after(uint64_t countBefore) {
    const uint64_t n = gAllocCount.load(std::memory_order_relaxed) - countBefore;
    const uint64_t driver = alloccount::driverCount() - driverBefore_;
    if (!started) started = startSignalShown();
    if (!started) return;
    if (!ended && GameManager::RaceFinished) ended = true;
    if (ended) {
      endAllocs += n;
      endDriverAllocs += driver;
      ++endFrames;
    } else {
      raceAllocs += n;
      raceDriverAllocs += driver;
      allocatingFrames += n > driver;
      ++raceFrames;
    }
  }
  /// The game's own allocations a race frame (the driver's left out).
  double perFrame() const {
    return raceFrames ? static_cast<double>(raceAllocs - raceDriverAllocs) /
                            static_cast<double>(raceFrames)
                      : 0.0;
  }
  double driverPerFrame() const {
    return raceFrames ? static_cast<double>(raceDriverAllocs) / static_cast<double>(raceFrames)
                      : 0.0;
  }
};

/// Runs the engine a frame of dt at a time until the race has ended and endFrames more frames
/// have passed (or maxFrames in all), counting into race and tracing the race's allocations when
/// DG_ALLOC_TRACE is set. Returns the frames run.
inline int runCountedRace(dg::Engine& engine, RaceAllocs& race, float dt, int maxFrames,
                          int endFrames) {
  int frames = 0, after = 0;
  while (frames < maxFrames && after < endFrames) {
    alloccount::setTracing(race.started && !race.ended);
    const uint64_t before = race.before();
    engine.frame(dt);
    race.after(before);
    ++frames;
    after += race.ended ? 1 : 0;
  }
  alloccount::setTracing(false);
  return frames;
}
