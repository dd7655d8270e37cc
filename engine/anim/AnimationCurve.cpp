/*
 * Builds curves from keys and samples them. The constructor and the shape builders all insert
 * through addKey, which keeps keys sorted by time with no two alike; evaluate needs that order for
 * its binary search and the distinct times for a nonzero divisor.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"

namespace dg {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  for (const Keyframe& k : keys) addKey(k);
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  AnimationCurve c;
  if (t0 == t1) {
    c.addKey(Keyframe{t0, v1, 0.0f, 0.0f});
    return c;
  }
  // With both tangents equal to the line's own slope the cubic is exactly straight: from (0, 0) to
  // (2, 6) the slope is 3 and t = 1 reads 3.
  const float slope = (v1 - v0) / (t1 - t0);
  c.addKey(Keyframe{t0, v0, slope, slope});
  c.addKey(Keyframe{t1, v1, slope, slope});
  return c;
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
  AnimationCurve c;
  if (t0 == t1) {
    c.addKey(Keyframe{t0, v1, 0.0f, 0.0f});
    return c;
  }
  c.addKey(Keyframe{t0, v0, 0.0f, 0.0f});
  c.addKey(Keyframe{t1, v1, 0.0f, 0.0f});
  return c;
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float v) {
  AnimationCurve c;
  c.addKey(Keyframe{t0, v, 0.0f, 0.0f});
  c.addKey(Keyframe{t1, v, 0.0f, 0.0f});
  return c;
}

int AnimationCurve::addKey(const Keyframe& key) {
  // Curves are written in our own code, so a bad key is a bug in its recipe.
  DG_ASSERT(std::isfinite(key.time) && std::isfinite(key.value) && !std::isnan(key.inTangent) &&
                !std::isnan(key.outTangent),
            "AnimationCurve: a key's time and value must be finite, its tangents numbers");
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) {
    *it = key;
  } else {
    it = keys_.insert(it, key);
  }
  return static_cast<int>(it - keys_.begin());
}

float AnimationCurve::evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  // Not-a-number must leave here: it compares false with everything, so the search below would
  // return end().
  if (std::isnan(t) || t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // First key after t; keys_ has at least two entries here.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                             [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& k1 = *hi;
  const Keyframe& k0 = *(hi - 1);
  // Tested before the polynomial, where an infinite tangent times a zero weight gives
  // not-a-number.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  const float dt = k1.time - k0.time;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are per second, so dt scales them to the 0..1 span of s. Flat keys (0, 0) and (2, 10)
  // at t = 0.5 give s = 0.25, h01 = 0.15625 and 1.5625.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace dg
