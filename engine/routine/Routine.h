#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Blink(Light* l) {
//     for (;;) { l->toggle(); co_await seconds(0.5f); }
//   }
//   startRoutine(Blink(light));
//
// The first pass runs at once inside startRoutine. A routine resumes in the frame loop's routine
// phase, never in the frame it suspended in. Waits: nextFrame(), seconds(t) in game time (stands
// still at timeScale 0), realSeconds(t) in real time, or `co_await OtherRoutine(...)`, which runs
// the other routine inline and continues when it ends. Disabling or destroying the owner stops it.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include "engine/routine/Coroutine.h"

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace dg {

struct RoutineTask;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class Wait : uint8_t { None, NextFrame, GameTime, RealTime, FixedStep };

  struct promise_type {
    RoutineTask* task = nullptr;
    Handle parent;
    Wait wait = Wait::None;
    double wakeAt = 0.0;
    uint64_t suspendFrame = 0;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    // Coroutine frames come from free lists of a few size classes, so starting a routine in
    // gameplay does not touch the heap once a frame of its size has been used before.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it as a child of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

/// Seconds early that a wait counts as over.
constexpr double kWakeSlack = 1e-7;

struct WaitAwaiter {
  Routine::Wait kind;
  double seconds;
  /// seconds is the game time to wake at rather than a wait from now.
  bool absolute = false;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

/// Resumes in the next frame's routine phase.
inline WaitAwaiter nextFrame() {
  return {Routine::Wait::NextFrame, 0.0};
}
/// Resumes in the next fixed step, after FixedUpdate and before the physics step. What moves or
/// times a body waits so: it then runs with the physics at any frame rate, twice in a 30 Hz frame
/// and not at all in some 60 Hz ones. Such a routine counts Time::fixedDeltaTime a pass, its
/// first pass too (run at once where it was started, perhaps in a frame).
inline WaitAwaiter nextFixedStep() {
  return {Routine::Wait::FixedStep, 0.0};
}
/// Resumes once `s` seconds of game time have passed (at least one frame later).
inline WaitAwaiter seconds(double s) {
  return {Routine::Wait::GameTime, s};
}
/// Resumes once game time reaches `t` (at least one frame later). A routine that ticks every
/// so often waits for its next tick's time rather than for the period from the frame it woke
/// in: waking a frame late then makes the next tick no later, so the ticks a second do not
/// depend on the frame rate.
inline WaitAwaiter gameTimeAt(double t) {
  return {Routine::Wait::GameTime, t, true};
}
/// Game time has reached t, as a wait for it sees it (a hair early counts: frame times do not
/// add up to round figures).
inline bool gameTimeReached(double t) {
  return Time::time + kWakeSlack >= t;
}
/// Resumes once `s` seconds of real time have passed; runs on through timeScale 0.
inline WaitAwaiter realSeconds(double s) {
  return {Routine::Wait::RealTime, s};
}

/// The engine's list of running routines. Main thread only.
class RoutineScheduler {
 public:
  static RoutineHandle start(Component* owner, Routine routine);
  static void stop(RoutineHandle handle);
  static void stopAll(const Component* owner);
  static bool isRunning(RoutineHandle handle);
  /// Resumes every routine whose wait is over. Called once a frame by the frame loop.
  static void resumeDue();
  /// Resumes the routines waiting for the next fixed step (nextFixedStep); the frame loop calls
  /// it in every fixed step after FixedUpdate.
  static void resumeFixedStep();
  /// Number of routines alive (tests, overlay).
  static size_t count();
  /// Drops every routine (engine shutdown, tests).
  static void clear();
  /// Coroutine frames allocated from the heap so far, pooled or not (tests, benchmarks).
  static uint64_t framesFromHeap();
};

}  // namespace dg
