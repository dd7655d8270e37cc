/*
 * Computes interpolation, angle, rotation and rounding results on plain values and glm types, with
 * no state kept between calls. Angles go in and out in degrees and become radians only at the
 * trigonometric calls. Larger steps build on smaller ones: euler multiplies three angleAxis turns
 * and eulerAngles undoes that product, while rotateTowards measures with angle and then moves with
 * slerp. Near-zero lengths and near-equal rotations are caught by thresholds before a division or
 * acos would misbehave.
 */
#include "engine/core/Math.h"

#include <cmath>

namespace dg {

Color lerp(const Color& a, const Color& b, float t) {
  t = math::clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

namespace math {

float moveTowards(float current, float target, float maxDelta) {
  // Landing on target here prevents overshoot: from 9.5 towards 10 with maxDelta 1 gives 10, not
  // 10.5.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float frameEase(float shareAt60, float dt) {
  if (std::fabs(dt - kFrame60) <= 1e-9f) return shareAt60;
  // The negated comparisons also catch NaN, which fails every ordered comparison.
  if (!(shareAt60 > 0.0f) || !(dt > 0.0f)) return 0.0f;
  if (shareAt60 >= 1.0f) return 1.0f;
  // A 60 Hz frame leaves 1 - shareAt60 of the gap, so dt leaves that to the power dt / kFrame60. A
  // share of 0.2 over 1/30 s closes 1 - 0.8^2 = 0.36.
  return 1.0f - std::pow(1.0f - shareAt60, dt / kFrame60);
}

float repeat(float t, float length) {
  // floor rounds down, so negative input wraps upward: repeat(-30, 360) is -30 + 360 = 330. The
  // clamp absorbs float error at either end.
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20, the short way round.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float smoothStep(float from, float to, float t) {
  t = clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

Quat angleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quat euler(const Vec3& d) {
  const Quat qx = angleAxis(d.x, kRight);
  const Quat qy = angleAxis(d.y, kUp);
  const Quat qz = angleAxis(d.z, kForward);
  return qy * qx * qz;
}

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // Adding 360 to a tiny negative angle can round to exactly 360.
  if (a >= 360.0f) a -= 360.0f;
  // Values a hair under 360 from float noise read as 0.
  if (a > 359.9999f) a = 0.0f;
  return a;
}

Vec3 eulerAngles(const Quat& qIn) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: m[col][row].
  const float r12 = m[2][1];
  // For qy * qx * qz this matrix element is -sin(x). Rounding may push it just past 1, where asin
  // would return NaN.
  const float sx = clamp(-r12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // With x near 90 or -90 degrees, y and z turn about the same axis and cannot be told apart. The
  // other branch fixes z at 0 and gives the whole turn to y.
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Vec3 normalized(const Vec3& v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec3(0.0f);
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = normalized(forward);
  // The exact comparison works because normalized returns a true zero vector for short input.
  if (glm::length(f) == 0.0f) return Quat(1, 0, 0, 0);
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight along up: pick any right that is orthogonal.
    r = glm::cross(std::fabs(f.x) < 0.9f ? kRight : kForward, f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  // Rotations within roughly 0.16 degrees count as equal, and rotateTowards then returns its
  // target outright.
  if (d > 1.0f - 1e-6f) return 0.0f;
  return std::acos(std::fmin(d, 1.0f)) * 2.0f * kRad2Deg;
}

float angle(const Vec3& a, const Vec3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-15f || lb < 1e-15f) return 0.0f;
  const float d = clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return std::acos(d) * kRad2Deg;
}

float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
  const float un = angle(a, b);
  const float s = glm::dot(axis, glm::cross(a, b));
  return s < 0 ? -un : un;
}

Quat slerp(const Quat& a, const Quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, clamp01(t)));
}

Quat lerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                             a.z + (bb.z - a.z) * t));
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float a = angle(from, to);
  if (a == 0.0f) return to;
  // Turns the degree limit into a share of the arc: 30 of 90 degrees gives t = 1/3.
  return slerp(from, to, std::fmin(1.0f, maxDegrees / a));
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  const Vec3 d = target - current;
  const float len = glm::length(d);
  // The zero test matters for a negative maxDistance, where the division below would be by zero.
  if (len <= maxDistance || len == 0.0f) return target;
  return current + d / len * maxDistance;
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& normal) {
  const float n2 = glm::dot(normal, normal);
  if (n2 < 1e-12f) return v;
  // Dividing by the squared length lets normal have any length above the threshold.
  return v - normal * (glm::dot(v, normal) / n2);
}

double roundHalfEven(double v) {
  const double r = std::round(v);
  // Halving first makes ties land on even numbers: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2
  // * round(1.75) = 4.
  if (std::fabs(v - std::trunc(v)) == 0.5) return 2.0 * std::round(v / 2.0);
  return r;
}

int roundToInt(float v) {
  return static_cast<int>(roundHalfEven(v));
}

}  // namespace math
}  // namespace dg
