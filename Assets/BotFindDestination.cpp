/*
 * Builds a closed racing line for one bot and drives it along that line. FindPath gathers the left
 * and right edge markers, wanders a control point between each pair, smooths those into smoothPath
 * and then lays it on the road. drive steers at Bot->TargetPosition, moving smoothIndex on as
 * points come within reach, while FindClosestSmoothIndex picks a fresh index from where the bot
 * now stands. Nothing moves until FindPath has produced a line.
 */
#include "Assets/BotFindDestination.h"

#include <cmath>
#include <limits>

#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Every active transform below root, depth first, a parent before its children; root left out.
void collectMarkers(dg::Transform* root, std::vector<dg::Ref<dg::Transform>>& out) {
  for (dg::Transform* child : root->children()) {
    if (!child->gameObject().activeInHierarchy()) continue;
    out.emplace_back(child);
    collectMarkers(child, out);
  }
}

// A zero vector means the points all but coincide; drive tests for it and keeps the heading.
dg::Vec3 directionTo(const dg::Vec3& from, const dg::Vec3& to) {
  const dg::Vec3 d = to - from;
  const float len = glm::length(d);
  return len <= 0.00001f ? dg::Vec3(0.0f) : d / len;
}

}  // namespace

void BotFindDestination::FindPath() {
  BotManager* roster = BotManager::instance.get();
  if (roster) {
    leftMain = roster->left;
    rightMain = roster->right;
  }
  lefts.clear();
  rights.clear();
  if (auto* l = leftMain.get()) collectMarkers(l, lefts);
  if (auto* r = rightMain.get()) collectMarkers(r, rights);

  // Both sides are reordered alike, so that lefts[i] and rights[i] still face each other.
  if (gameObject().scene().buildIndex() == 3) {
    lefts = DuzenlenmisDiziOlustur(lefts);
    rights = DuzenlenmisDiziOlustur(rights);
  }

  if (auto* brain = gameObject().getComponent<BotBrain>()) Bot = brain->Bot;

  smoothPath = GenerateClosedSmoothPath(smoothSegmentCount);
  smoothIndex = 0;
  if (!smoothPath.empty() && Bot) Bot->TargetPosition = smoothPath[0];

  if (Bot)
    if (auto* rb = Bot->rigidbody.get()) rb->setInterpolate(true);

  // Lay the line onto the road. A point over a hole keeps the height of the point before it;
  // the first one keeps height 0 when there is nothing under it.
  for (size_t i = 0; i < smoothPath.size(); ++i) {
    dg::Vec3& p = smoothPath[i];
    dg::RaycastHit hit;
    if (dg::Physics::raycast(p + dg::math::kUp * 100.0f, -dg::math::kUp, hit,
                             std::numeric_limits<float>::infinity(), roadMask))
      p.y = hit.point.y;
    else if (i > 0)
      p.y = smoothPath[i - 1].y;
  }
  // Set again because the first assignment came before the road heights and still had height 0.
  if (!smoothPath.empty() && Bot) Bot->TargetPosition = smoothPath[0];
}

std::vector<dg::Ref<dg::Transform>> BotFindDestination::DuzenlenmisDiziOlustur(
    const std::vector<dg::Ref<dg::Transform>>& dizi) {
  if (dizi.size() < 179) {
    dg::Log::warning(
        "edge markers: %zu found, the reversed loop needs 179; keeping the driving order",
        dizi.size());
    return dizi;
  }
  std::vector<dg::Ref<dg::Transform>> out;
  out.reserve(180);
  // Indices 112 down to 0 give 113 entries and 178 down to 112 give 67, 180 in all. Marker 112 is
  // both first and last, and index 178 is why at least 179 are needed.
  for (int i = 112; i >= 0; --i) out.push_back(dizi[static_cast<size_t>(i)]);
  for (int i = 178; i >= 112; --i) out.push_back(dizi[static_cast<size_t>(i)]);
  return out;
}

std::vector<dg::Vec3> BotFindDestination::GenerateClosedSmoothPath(int segments) {
  controlPoints_.clear();
  std::vector<dg::Vec3> path;
  size_t markers = lefts.size();
  if (rights.size() != lefts.size()) {
    dg::Log::warning("bot '%s': %zu left and %zu right edge markers; using the matched pairs",
                     gameObject().name().c_str(), lefts.size(), rights.size());
    markers = std::min(lefts.size(), rights.size());
  }
  const int n = static_cast<int>(markers);
  if (n == 0) {
    dg::Log::warning("bot '%s': no edge markers, no racing line", gameObject().name().c_str());
    return path;
  }

  float t = factor;
  controlPoints_.reserve(markers);
  for (int i = 0; i < n; ++i) {
    const float r = dg::Random::range(-0.05f, 0.05f);
    // t carries over from pair to pair, so the line drifts across the road instead of jumping: 0.5
    // with r = 0.03 gives 0.53, and the next pair starts from there. The clamp keeps it between
    // the edges.
    t = dg::math::clamp01(t + r);
    dg::Transform* l = lefts[static_cast<size_t>(i)].get();
    dg::Transform* rr = rights[static_cast<size_t>(i)].get();
    const dg::Vec3 a = l ? l->position() : dg::Vec3(0.0f);
    const dg::Vec3 b = rr ? rr->position() : a;
    const dg::Vec3 p = a + (b - a) * t;
    // Height is dropped here, since FindPath takes it from the road by raycast afterwards.
    controlPoints_.emplace_back(p.x, 0.0f, p.z);
  }

  if (segments < 1) return path;
  path.reserve(static_cast<size_t>(segments));
  const auto& P = controlPoints_;
  for (int k = 0; k < segments; ++k) {
    // u runs over the control points: with 50 segments and 180 points, k = 1 gives u = 3.6, so j =
    // 3 and f = 0.6. k stops short of segments, so the first point is not repeated at the end.
    const float u = static_cast<float>(k) / static_cast<float>(segments) * static_cast<float>(n);
    const int i = static_cast<int>(std::floor(u));
    const int j = i % n;
    const float f = u - std::floor(u);
    // Neighbours wrap round to close the loop; adding n first keeps j - 1 from going negative, so
    // j = 0 looks back to n - 1.
    path.push_back(CatmullRom(P[static_cast<size_t>((j - 1 + n) % n)], P[static_cast<size_t>(j)],
                              P[static_cast<size_t>((j + 1) % n)],
                              P[static_cast<size_t>((j + 2) % n)], f));
  }
  return path;
}

dg::Vec3 BotFindDestination::CatmullRom(const dg::Vec3& p0, const dg::Vec3& p1, const dg::Vec3& p2,
                                        const dg::Vec3& p3, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

void BotFindDestination::FindClosestSmoothIndex() {
  if (smoothPath.empty()) return;
  const dg::Vec3 pos = transform().position();
  size_t best = 0;
  float bestDist = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < smoothPath.size(); ++i) {
    const float d = glm::distance(pos, smoothPath[i]);
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  // The lead wraps at the end of the line: with 50 points, nearest 45 becomes 5.
  smoothIndex = static_cast<int32_t>((best + 10) % smoothPath.size());
  if (Bot) Bot->TargetPosition = smoothPath[static_cast<size_t>(smoothIndex)];
}

float BotFindDestination::roadHeightUnder(const dg::Vec3& p) const {
  dg::RaycastHit hit;
  // Starting half a metre up lets a point level with the road, or slightly below it, still hit the
  // surface.
  if (dg::Physics::raycast(p + dg::math::kUp * 0.5f, -dg::math::kUp, hit,
                           std::numeric_limits<float>::infinity(), roadMask))
    return hit.point.y;
  const dg::Vec3* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const dg::Vec3& q : smoothPath)
    if (const float d = glm::distance(q, p); d < best) {
      best = d;
      nearest = &q;
    }
  return nearest ? nearest->y : p.y;
}

void BotFindDestination::FixedUpdate() {
  drive(dg::Time::deltaTime);
}

void BotFindDestination::drive(float dt) {
  if (!Bot || smoothPath.empty()) return;
  const int count = static_cast<int>(smoothPath.size());
  if (smoothIndex < 0 || smoothIndex >= count) smoothIndex = 0;

  const dg::Vec3 pos = transform().position();
  if (glm::distance(pos, smoothPath[static_cast<size_t>(smoothIndex)]) < smoothTargetThreshold) {
    // Faster bots skip points: below 20 the step is 1, at 45 it is 3.
    const int step = static_cast<int>(std::floor(std::max(Bot->speed, 0.0f) / 20.0f)) + 1;
    const int wrapBy = smoothSegmentCount > 0 ? smoothSegmentCount : count;
    smoothIndex = (smoothIndex + step) % wrapBy;
    if (smoothIndex >= count) smoothIndex = count - 1;
    Bot->TargetPosition = smoothPath[static_cast<size_t>(smoothIndex)];
  }

  const dg::Vec3 target = Bot->TargetPosition;
  const dg::Vec3 dir = directionTo(pos, target);
  const dg::Vec3 next = dg::math::moveTowards(pos, target, std::max(Bot->speed, 0.0f) * dt);

  dg::Rigidbody* rb = Bot->rigidbody.get();
  const dg::Quat current = rb ? rb->rotation() : transform().rotation();
  // Standing on the target there is no direction to face: keep the heading.
  const dg::Quat aim = dir == dg::Vec3(0.0f) ? current : dg::math::lookRotation(dir, dg::math::kUp);
  // With rotationSpeed 5 and a step of 0.02 s, a tenth of the remaining turn is made.
  const dg::Quat turned = dg::math::slerp(current, aim, rotationSpeed * dt);
  if (rb) {
    // Queued for the physics step rather than applied now; BotAttackState relies on this to pull
    // the queued move towards the enemy.
    rb->movePosition(next);
    rb->moveRotation(turned);
  } else {
    transform().setPositionAndRotation(next, turned);
  }
}
