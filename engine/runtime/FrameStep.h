#pragma once
// One frame of the game, phase by phase. The engine's own loop, the browser's main loop and
// every test fixture step frames through runFrame, so a test runs the frame order the game runs.
#include <functional>

namespace dg {

class Scene;

/// Fixed steps a frame may run at most; game time beyond that is dropped.
constexpr int kMaxFixedStepsPerFrame = 5;

/// What a frame loop carries from one frame to the next.
struct FrameClock {
  /// Game time not yet consumed by fixed steps, seconds.
  double fixedAccumulator = 0.0;
  /// Fixed steps run by the last frame.
  int fixedSteps = 0;
  /// How far game time stands past the last fixed step, 0..1 of a step (render interpolation).
  float interpolation() const;
};

/// The caller's part of a frame. Every member may be left empty.
struct FrameCallbacks {
  /// The phases run on this scene alone. Null: on the scene manager's persistent and active
  /// scenes, and pending scene loads are applied at the end of the frame.
  Scene* scene = nullptr;
  /// This frame's key and pointer input: device events, automation scripts, test injections.
  /// Input fed between frames reaches the next frame too.
  std::function<void()> input;
  /// After the axes followed the keys, before pointer routing: debug keys, frame hooks (the
  /// autopilot).
  std::function<void()> tools;
  /// At the start of every fixed step, before FixedUpdate (Time::deltaTime reads the step):
  /// tools that act at the physics' rate whatever the frame rate (the autopilot).
  std::function<void()> fixedStep;
  /// After late updates, camera rigs and audio, before deferred destruction: draw and present.
  /// Gets FrameClock::interpolation().
  std::function<void(float)> render;
};

/// A measured frame time made fit for runFrame: a clock that stood still or went back gives
/// 0.1 ms, and a stall (a hidden page, a breakpoint, a slow load) gives at most
/// Time::maximumDeltaTime. Game time is capped there anyway; capping the real time too keeps
/// real-time tweens, the axes and the audio clocks from leaping on the frame after a stall.
/// Both frame loops (the engine's own and the browser's) measure through this.
float clampFrameTime(float measuredSeconds);

/// One frame of dt unscaled seconds:
///  1. the clock (Time), then input, the axes, tools, UI pointer routing;
///  2. pending Starts, then fixed steps of Time::fixedDeltaTime while game time allows (at most
///     kMaxFixedStepsPerFrame): the fixedStep callback, FixedUpdate, the routines waiting for a
///     fixed step, one physics step with its contact events;
///  3. pending Starts, Update, routines, tweens (game time and real time);
///  4. LateUpdate, camera rigs, audio, render;
///  5. deferred destruction, scene loads, and the input edges of this frame end.
void runFrame(FrameClock& clock, float dt, const FrameCallbacks& callbacks);

}  // namespace dg
