#pragma once
#include <vector>

namespace dg {

/// One key of a curve. Tangents are slopes (value per second); an infinite tangent makes the
/// segment it touches hold its left key's value (a step).
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

/// A float over time: cubic Hermite between keys, clamped to the first and last key's value
/// outside them. An empty curve reads 0. Evaluation never allocates.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  /// Straight line from (t0, v0) to (t1, v1). t0 == t1 gives a single key at (t0, v1).
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  /// S-shaped ease from (t0, v0) to (t1, v1): flat tangents at both ends.
  static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);
  /// The same value from t0 to t1.
  static AnimationCurve constant(float t0, float t1, float v);

  /// Inserts a key in time order; a key at an existing time replaces it. Returns its index.
  /// Time and value must be finite and the tangents numbers (a failed check otherwise).
  int addKey(const Keyframe& key);
  int addKey(float time, float value) { return addKey(Keyframe{time, value, 0.0f, 0.0f}); }
  void clear() { keys_.clear(); }

  /// Value at time t. Not-a-number t reads as the first key.
  float evaluate(float t) const;
  float operator()(float t) const { return evaluate(t); }

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  /// Time of the first / last key (0 for an empty curve).
  float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

 private:
  std::vector<Keyframe> keys_;  // sorted by time, no two at the same time
};

}  // namespace dg
