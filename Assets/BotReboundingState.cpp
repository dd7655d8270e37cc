#include "Assets/BotReboundingState.h"

#include <algorithm>
#include <cmath>

#include "Assets/Bot/BotBrain.h"
#include "Assets/BotFindDestination.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace {
dg::Vec3 directionTo(const dg::Vec3& from, const dg::Vec3& to) {
  const dg::Vec3 d = to - from;
  const float len = glm::length(d);
  return len <= 0.00001f ? dg::Vec3(0.0f) : d / len;
}
}  // namespace

void BotReboundingState::Awake() {
  if (auto* brain = gameObject().getComponent<BotBrain>()) Bot = brain->Bot;
  // The path is rebuilt at every rebound: its storage is kept from set-up on.
  reboundPathPoints.reserve(static_cast<size_t>(pathPointCount()));
}

void BotReboundingState::OnEnable() {
  if (!Bot) return;
  // Measured against the target as it stood on entry, before either routine re-targets.
  if (glm::distance(transform().position(), Bot->TargetPosition) < minDistanceToSkip) {
    if (auto* brain = Bot->controller.get()) brain->ChangeState(BotBrain::states::Speeding);
    return;
  }
  // The rebound drives the body itself: a driver left on after an attack would pin it in place
  // every physics step (at a standstill for good). Speeding switches it on again.
  if (auto* brain = Bot->controller.get())
    if (auto* d = brain->driver.get()) d->setEnabled(false);
  startRoutine(FlippingProtocol());
  startRoutine(ReboundToTarget());
}

void BotReboundingState::OnDisable() {
  stopAllRoutines();
}

int BotReboundingState::pathPointCount() const {
  // Halves go to the even neighbour: 10.5 gives 10 points, 11.5 gives 12. The lower limit of 2
  // also keeps buildPath from dividing by n - 1 = 0.
  const double rounded = std::isfinite(PathQuality) ? dg::math::roundHalfEven(PathQuality) : 2.0;
  // A huge quality would only waste memory: a path of a few metres needs no more than this.
  return static_cast<int>(std::clamp(rounded, 2.0, 1000.0));
}

std::vector<dg::Vec3> BotReboundingState::buildPath(const dg::Vec3& start,
                                                    const dg::Vec3& target) const {
  std::vector<dg::Vec3> points;
  buildPath(start, target, points);
  return points;
}

void BotReboundingState::buildPath(const dg::Vec3& start, const dg::Vec3& target,
                                   std::vector<dg::Vec3>& points) const {
  const int n = pathPointCount();
  points.clear();
  points.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // With 10 points, i = 0 gives t = 0 and i = 9 gives t = 1, so both ends are included.
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    const dg::Vec3 p = start + (target - start) * t;
    dg::RaycastHit hit;
    // Finds road from 10 above the straight line to 10 below it. On a miss the point stays on the
    // line, without the PointAbove lift.
    if (dg::Physics::raycast(p + dg::math::kUp * 10.0f, -dg::math::kUp, hit, 20.0f, roadMask))
      points.push_back(hit.point + dg::math::kUp * PointAbove);
    else
      points.push_back(p);
  }
}

dg::Routine BotReboundingState::FlippingProtocol() {
  if (auto* brain = Bot->controller.get())
    if (auto* d = brain->driver.get()) d->FindClosestSmoothIndex();
  float elapsedTime = 0.0f;
  const dg::Quat firstRot = transform().rotation();
  const dg::Vec3 dir = directionTo(transform().position(), Bot->TargetPosition);
  const dg::Quat hedefRot =
      dir == dg::Vec3(0.0f) ? firstRot : dg::math::lookRotation(dir, dg::math::kUp);
  for (;;) {
    if (elapsedTime >= 1.0f) co_return;
    elapsedTime += dg::Time::fixedDeltaTime;
    transform().setRotation(dg::math::lerp(firstRot, hedefRot, elapsedTime));
    co_await dg::nextFixedStep();
  }
}

dg::Routine BotReboundingState::ReboundToTarget() {
  if (auto* brain = Bot->controller.get())
    if (auto* d = brain->driver.get()) d->FindClosestSmoothIndex();
  buildPath(transform().position(), Bot->TargetPosition, reboundPathPoints);

  for (const dg::Vec3& point : reboundPathPoints) {
    for (;;) {
      // One move a physics step, each on from the last one's target (applied by this step).
      dg::Rigidbody* rb = Bot->rigidbody.get();
      const dg::Vec3 pos = rb ? rb->movePositionTarget() : transform().position();
      if (glm::distance(pos, point) <= 0.1f) break;
      const float dt = dg::Time::fixedDeltaTime;
      const dg::Vec3 dir = directionTo(pos, point);
      const dg::Vec3 next =
          dg::math::moveTowards(pos, point, std::max(Bot->speed, kMinReboundSpeed) * dt);
      const dg::Quat current = rb ? rb->moveRotationTarget() : transform().rotation();
      const dg::Quat aim =
          dir == dg::Vec3(0.0f) ? current : dg::math::lookRotation(dir, dg::math::kUp);
      // 5 x the frame time of the turn each 60 Hz frame it was tuned at, taken a step at a time.
      const dg::Quat turned =
          dg::math::slerp(current, aim, dg::math::frameEase(5.0f * dg::math::kFrame60, dt));
      if (rb) {
        rb->movePosition(next);
        rb->moveRotation(turned);
      } else {
        transform().setPositionAndRotation(next, turned);
      }
      co_await dg::nextFixedStep();
    }
  }
  if (auto* brain = Bot->controller.get()) brain->ChangeState(BotBrain::states::Speeding);
}
