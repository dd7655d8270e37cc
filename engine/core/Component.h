#pragma once
#include <cstdint>

#include "engine/core/Object.h"

namespace dg {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Routine;
struct PointerEvent;

/// Handle of a running timed routine; empty when none.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

/// A behaviour attached to a GameObject. The engine calls the hooks in this order: Awake once
/// (when the object is first active), OnEnable each time it becomes active and enabled, Start
/// once before its first Update, then Update / FixedUpdate / LateUpdate every frame while active
/// and enabled, OnDisable when it stops being so, OnDestroy at the end of the frame it was
/// destroyed in.
class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  /// Enables or disables the component; the hooks run at once when the object is active.
  void setEnabled(bool on);
  /// Active in the hierarchy and enabled.
  bool isActiveAndEnabled() const;

  /// Runs a routine's first pass at once, then resumes it from the frame loop.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The defaults tell the scene that this class has nothing to do in the phase, so that the
  // frame loop stops calling it there (most UI parts have no Update). An override never calls
  // them.
  virtual void Update() { skipPhase(kSkipsUpdate); }
  virtual void FixedUpdate() { skipPhase(kSkipsFixedUpdate); }
  virtual void LateUpdate() { skipPhase(kSkipsLateUpdate); }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnCollisionEnter(Collision& /*collision*/) {}
  virtual void OnApplicationQuit() {}

  // Lifecycle bookkeeping, driven by GameObject and Scene.
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  bool destroyed() const { return destroyed_; }

 private:
  friend class GameObject;
  friend class Scene;
  void callAwake();
  void refreshActive();  // calls OnEnable / OnDisable when the effective state changed
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable called and not yet matched by OnDisable
  bool destroyed_ = false;
  bool startQueued_ = false;
  enum : uint8_t { kSkipsUpdate = 1, kSkipsFixedUpdate = 2, kSkipsLateUpdate = 4 };
  uint8_t skips_ = 0;  // phases whose hook is the empty default
  // How many phase hooks have found themselves empty (the scenes' phase lists are rebuilt).
  static inline uint64_t skipMarks_ = 0;
  void skipPhase(uint8_t phase) {
    if (skips_ & phase) return;
    skips_ |= phase;
    ++skipMarks_;
  }
};

}  // namespace dg
