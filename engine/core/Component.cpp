/*
 * Folds the conditions a component depends on into one live_ flag and calls OnEnable or OnDisable
 * only when that flag flips. callAwake has to come before refreshActive, because a component that
 * has not awoken cannot go live. Routines start only while live and are stopped when that ends.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/routine/Routine.h"

namespace dg {

Component::~Component() {
  RoutineScheduler::stopAll(this);
}

Transform& Component::transform() const {
  return gameObject_->transform();
}

bool Component::isActiveAndEnabled() const {
  return live_;
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  refreshActive();
}

void Component::callAwake() {
  if (awoken_ || destroyed_) return;
  awoken_ = true;
  Awake();
}

void Component::refreshActive() {
  if (!gameObject_) return;
  const bool should = gameObject_->scene().activated() && gameObject_->activeInHierarchy() &&
                      enabled_ && awoken_ && !destroyed_;
  if (should && !live_) {
    live_ = true;
    OnEnable();
    // OnEnable may have disabled this component again, so live_ is read once more before Start is
    // queued.
    if (!started_ && live_) gameObject_->scene().queueStart(this);
  } else if (!should && live_) {
    live_ = false;
    stopAllRoutines();
    OnDisable();
  }
}

RoutineHandle Component::startRoutine(Routine routine) {
  if (!live_) return {};
  return RoutineScheduler::start(this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
  RoutineScheduler::stop(handle);
}

void Component::stopAllRoutines() {
  RoutineScheduler::stopAll(this);
}

}  // namespace dg
