#pragma once
// Steps a scene through the engine's own frame (dg::runFrame) at a fixed frame time, without a
// window. Input injected between frames reaches the next frame, as device events would.
#include <functional>

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/runtime/FrameStep.h"
#include "engine/runtime/ProcessState.h"

namespace dgtest {

constexpr float kFrameTime = 1.0f / 60.0f;

/// The frame clock of the stepping functions that take none; EngineReset empties it.
inline dg::FrameClock& sharedFrameClock() {
  static dg::FrameClock clock;
  return clock;
}

/// One engine frame of dt seconds on `scene` alone; `input` runs in the frame's input phase.
inline void stepFrame(dg::FrameClock& clock, dg::Scene& scene, float dt = kFrameTime,
                      std::function<void()> input = {}) {
  dg::FrameCallbacks callbacks;
  callbacks.scene = &scene;
  callbacks.input = std::move(input);
  dg::runFrame(clock, dt, callbacks);
}

inline void stepFrame(dg::Scene& scene, float dt = kFrameTime) {
  stepFrame(sharedFrameClock(), scene, dt);
}

inline void stepSeconds(dg::Scene& scene, double seconds, float dt = kFrameTime) {
  const int frames = static_cast<int>(seconds / dt + 0.5);
  for (int i = 0; i < frames; ++i) stepFrame(scene, dt);
}

/// Puts the process back to its start around each test (dg::resetProcessState, and the clock
/// of the stepping functions above).
struct EngineReset {
  EngineReset() { reset(); }
  ~EngineReset() { reset(); }
  static void reset() {
    dg::resetProcessState();
    sharedFrameClock() = {};
  }
};

}  // namespace dgtest
