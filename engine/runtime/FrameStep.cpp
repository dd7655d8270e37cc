/*
 * Advances the game by one frame: clocks, input and tools, fixed physics steps, per-frame updates,
 * drawing, then cleanup. Game time gathers in the clock's accumulator and is spent in steps of
 * fixed size; the remainder becomes the interpolation for drawing. If the callbacks name a scene,
 * only that one is updated and pending scene changes are left alone.
 */
#include "engine/runtime/FrameStep.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"

namespace dg {
namespace {

template <class F>
void eachScene(Scene* only, F&& f) {
  if (only)
    f(*only);
  else
    SceneManager::forEachScene(f);
}

}  // namespace

float FrameClock::interpolation() const {
  return math::clamp01(static_cast<float>(fixedAccumulator / Time::fixedDeltaTime));
}

float clampFrameTime(float measuredSeconds) {
  // Written as a negation so that NaN is caught along with zero and negative times.
  if (!(measuredSeconds > 0.0f)) return 1e-4f;
  return std::min(measuredSeconds, Time::maximumDeltaTime);
}

void runFrame(FrameClock& clock, float dt, const FrameCallbacks& cb) {
  ++Time::frameCount;
  Time::unscaledDeltaTime = dt;
  Time::unscaledTime += dt;
  Time::deltaTime = std::min(dt, Time::maximumDeltaTime) * Time::timeScale;
  Time::time += Time::deltaTime;

  if (cb.input) cb.input();
  Input::updateAxes(dt);
  if (cb.tools) cb.tools();
  UiSystem::processPointers();

  eachScene(cb.scene, [](Scene& s) { s.runStarts(); });
  clock.fixedAccumulator += Time::deltaTime;
  clock.fixedSteps = 0;
  const float frameDelta = Time::deltaTime;
  // With a 0.02 s step and 0.05 s gathered, two steps run and 0.01 s stays, an interpolation of
  // 0.5.
  while (Time::timeScale > 0.0f && clock.fixedAccumulator + 1e-9 >= Time::fixedDeltaTime &&
         clock.fixedSteps < kMaxFixedStepsPerFrame) {
    clock.fixedAccumulator -= Time::fixedDeltaTime;
    ++clock.fixedSteps;
    Time::fixedTime += Time::fixedDeltaTime;
    Time::inFixedStep = true;
    // Code run inside the step reads the step's length as deltaTime; the frame's own value returns
    // below.
    Time::deltaTime = Time::fixedDeltaTime;
    if (cb.fixedStep) cb.fixedStep();
    eachScene(cb.scene, [](Scene& s) { s.runFixedUpdate(); });
    RoutineScheduler::resumeFixedStep();
    Physics::step(Time::fixedDeltaTime);
    Time::inFixedStep = false;
    Time::deltaTime = frameDelta;
  }
  // At the limit the backlog is cut to one step at most, so a slow frame does not burden the
  // following ones.
  if (clock.fixedSteps == kMaxFixedStepsPerFrame)
    clock.fixedAccumulator =
        std::min(clock.fixedAccumulator, static_cast<double>(Time::fixedDeltaTime));

  // Run again for objects that the fixed steps created.
  eachScene(cb.scene, [](Scene& s) { s.runStarts(); });
  eachScene(cb.scene, [](Scene& s) { s.runUpdate(); });
  RoutineScheduler::resumeDue();
  Tween::updateAll(Time::deltaTime, dt);
  eachScene(cb.scene, [](Scene& s) { s.runLateUpdate(); });
  Renderer::updateCameraRigs(Time::deltaTime);
  Audio::update(dt);
  if (cb.render) cb.render(clock.interpolation());

  eachScene(cb.scene, [](Scene& s) { s.flushDestroyed(); });
  if (!cb.scene) SceneManager::processPending();
  Input::beginFrame();
}

}  // namespace dg
