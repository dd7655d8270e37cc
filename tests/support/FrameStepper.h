#pragma once
// Steps a scene through the engine's frame phases at a fixed frame time, without a window.
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"

namespace dgtest {

inline void stepFrame(dg::Scene& scene, float dt = 1.0f / 60.0f) {
  using dg::Time;
  ++Time::frameCount;
  Time::unscaledDeltaTime = dt;
  Time::deltaTime = dt * Time::timeScale;
  Time::unscaledTime += dt;
  Time::time += Time::deltaTime;
  dg::Input::beginFrame();
  scene.runStarts();
  scene.runUpdate();
  dg::RoutineScheduler::resumeDue();
  dg::Tween::updateAll(Time::deltaTime, dt);
  scene.runLateUpdate();
  scene.flushDestroyed();
}

inline void stepSeconds(dg::Scene& scene, double seconds, float dt = 1.0f / 60.0f) {
  const int frames = static_cast<int>(seconds / dt + 0.5);
  for (int i = 0; i < frames; ++i) stepFrame(scene, dt);
}

/// Resets the global clock, routines and tweens around each test.
struct EngineReset {
  EngineReset() { reset(); }
  ~EngineReset() { reset(); }
  static void reset() {
    dg::RoutineScheduler::clear();
    dg::Tween::killAll();
    dg::Time::reset();
    dg::Input::reset();
  }
};

}  // namespace dgtest
