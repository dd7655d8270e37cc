#pragma once
// Tweens: a value driven from where it stands to a target over a duration.
//
//   Tween::floatTo(panel, [=] { return panel->alpha(); }, [=](float a) { panel->setAlpha(a); },
//                  0.0f, 0.5f).onComplete([] { ... });
//
// The start value is read on the tween's first update. Game-time tweens advance by scaled time,
// real-time ones by unscaled time. A tween whose target object is gone ends silently.
#include <cstdint>
#include <functional>

#include "engine/core/InlineFunction.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace dg {

enum class Ease : uint8_t {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  OutBack,
  InBack,
  OutBounce,
  Custom
};
float applyEase(Ease ease, float t);

enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

/// Handle to a tween; copies refer to the same tween. Reads inactive once it completed or was
/// killed.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(uint64_t id) : id_(id) {}
  uint64_t id() const { return id_; }
  bool isActive() const;
  /// Stops where it stands; no completion callback.
  void kill();
  /// Jumps to the end value and fires the completion callback.
  void complete();
  TweenHandle& setEase(Ease ease);
  TweenHandle& setEase(std::function<float(float)> curve);
  /// true: advances by real (unscaled) time, also at timeScale 0.
  TweenHandle& setRealTime(bool on = true);
  TweenHandle& setDelay(float seconds);
  /// loops -1 repeats forever.
  TweenHandle& setLoops(int loops, LoopType type = LoopType::Restart);
  /// The callback is kept inside the tween: a capture of a weak handle and a few pointers
  /// costs no heap.
  TweenHandle& onComplete(InlineCallback fn);
  /// Seconds the tween has run, within its current loop.
  float elapsed() const;
  float duration() const;
  explicit operator bool() const { return isActive(); }

 private:
  uint64_t id_ = 0;
};

/// A timeline of tweens, intervals and callbacks played one after another.
class Sequence {
 public:
  Sequence();
  Sequence& append(TweenHandle tween);
  /// Plays alongside the last appended tween.
  Sequence& join(TweenHandle tween);
  Sequence& appendInterval(float seconds);
  Sequence& appendCallback(std::function<void()> fn);
  Sequence& insert(float atSeconds, TweenHandle tween);
  TweenHandle handle() const { return handle_; }
  operator TweenHandle() const { return handle_; }  // NOLINT

 private:
  TweenHandle handle_;
};

class Tween {
 public:
  /// The general form: begin() is called on the first update (read the start value there),
  /// apply(t) with the eased progress 0..1 on every update. target may be null (no lifetime tie).
  static TweenHandle create(const Object* target, float duration, std::function<void()> begin,
                            std::function<void(float)> apply);
  static TweenHandle floatTo(const Object* target, std::function<float()> get,
                             std::function<void(float)> set, float end, float duration);
  static TweenHandle vec3To(const Object* target, std::function<Vec3()> get,
                            std::function<void(const Vec3&)> set, const Vec3& end, float duration);
  static TweenHandle colorTo(const Object* target, std::function<Color()> get,
                             std::function<void(const Color&)> set, const Color& end,
                             float duration);
  static TweenHandle quatTo(const Object* target, std::function<Quat()> get,
                            std::function<void(const Quat&)> set, const Quat& end, float duration);
  /// A tween that only waits and then completes (a delayed call).
  static TweenHandle delayedCall(float seconds, std::function<void()> fn, bool realTime = false);

  /// Advances every tween. Called once a frame by the frame loop.
  static void updateAll(float scaledDelta, float unscaledDelta);
  static void killAll();
  /// Kills every tween tied to this target.
  static void killTarget(const Object* target);
  static size_t activeCount();
};

}  // namespace dg
