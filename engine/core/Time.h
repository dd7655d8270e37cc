#pragma once
#include <cstdint>

namespace dg {

/// Game clock. Written by the frame loop, read by everyone. Main thread only.
struct Time {
  /// Scaled seconds of the current frame, capped at maximumDeltaTime. In a fixed step it reads
  /// fixedDeltaTime.
  static inline float deltaTime = 0.0f;
  /// Seconds of the current frame, ignoring timeScale.
  static inline float unscaledDeltaTime = 0.0f;
  /// Physics step, seconds. 0.02.
  static inline float fixedDeltaTime = 0.02f;
  /// Cap for one frame's deltaTime, seconds.
  static inline float maximumDeltaTime = 0.1f;
  /// Game time since start, seconds (scaled).
  static inline double time = 0.0;
  /// Real time since start, seconds.
  static inline double unscaledTime = 0.0;
  /// Game time at the last fixed step.
  static inline double fixedTime = 0.0;
  /// 1 is normal speed, 0 pauses game time (no fixed steps, game-time waits stand still).
  static inline float timeScale = 1.0f;
  static inline uint64_t frameCount = 0;
  static inline bool inFixedStep = false;

  static void reset() {
    deltaTime = unscaledDeltaTime = 0.0f;
    time = unscaledTime = fixedTime = 0.0;
    timeScale = 1.0f;
    frameCount = 0;
    inFixedStep = false;
  }
};

}  // namespace dg
