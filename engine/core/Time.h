#pragma once
#include <cstdint>

namespace dg {

/// Where Time::maximumDeltaTime starts, seconds.
inline constexpr float kMaximumDeltaTime = 0.1f;

/// Game clock. Written by the frame loop, read by everyone. Main thread only.
struct Time {
  /// Scaled seconds of the current frame, capped at maximumDeltaTime. In a fixed step it reads
  /// fixedDeltaTime.
  static inline float deltaTime = 0.0f;
  /// Seconds of the current frame, ignoring timeScale.
  static inline float unscaledDeltaTime = 0.0f;
  /// Physics step, seconds. 0.02.
  static inline float fixedDeltaTime = 0.02f;
  /// Cap for one frame, seconds: the one cap on frame time. A stall (a hidden page, a
  /// breakpoint, a slow load) comes back as at most this much game time, so the race never
  /// leaps ahead in one frame; the frame loops clamp the real time they measure to it too
  /// (clampFrameTime), since game time past it would be dropped anyway and real-time effects
  /// should not leap either.
  static inline float maximumDeltaTime = kMaximumDeltaTime;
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

  /// Every value back to its start (the engine's start and shutdown, tests).
  static void reset() {
    deltaTime = unscaledDeltaTime = 0.0f;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = kMaximumDeltaTime;
    time = unscaledTime = fixedTime = 0.0;
    timeScale = 1.0f;
    frameCount = 0;
    inFixedStep = false;
  }
};

}  // namespace dg
