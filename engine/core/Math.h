#pragma once
// Math conventions of the game: y up, +z forward, +x right; a positive rotation about y turns +z
// toward +x. Angles are degrees. Euler angles apply z, then x, then y (q = qy * qx * qz).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace dg {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f)
      : r(red), g(green), b(blue), a(alpha) {}
  bool operator==(const Color&) const = default;
  static Color rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
  }
};
Color lerp(const Color& a, const Color& b, float t);

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

inline float clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline float clamp01(float v) {
  return clamp(v, 0.0f, 1.0f);
}
inline float lerp(float a, float b, float t) {
  return a + (b - a) * clamp01(t);
}
inline float lerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * clamp01(t);
}
inline float inverseLerp(float a, float b, float v) {
  return a == b ? 0.0f : clamp01((v - a) / (b - a));
}
float moveTowards(float current, float target, float maxDelta);
/// A frame of a 60 Hz display, seconds: the frame the game's per-frame rules are tuned at.
constexpr float kFrame60 = 1.0f / 60.0f;
/// The share of its gap a per-frame easing closes in a frame of dt seconds, for a rule that
/// closes shareAt60 of it each frame at 60 frames a second: exactly shareAt60 in a frame of
/// kFrame60, and at other frame times the share that closes the gap as fast in game time, so the
/// easing runs alike at 30 or 120 Hz (a plain share of dt x rate eases slower the faster the
/// frames come). 0 for no time or no share, NaN as 0.
float frameEase(float shareAt60, float dt);
/// Shortest signed difference between two angles in degrees, in (-180, 180].
float deltaAngle(float current, float target);
float repeat(float t, float length);
float smoothStep(float from, float to, float t);

/// Rotation from Euler degrees (x, y, z), applied z, then x, then y.
Quat euler(const Vec3& degrees);
inline Quat euler(float x, float y, float z) {
  return euler(Vec3(x, y, z));
}
/// Euler degrees of a rotation, each in [0, 360).
Vec3 eulerAngles(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
/// Rotation whose +z looks along forward with +y as close to up as possible. A zero forward
/// gives the identity.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
/// Angle between two rotations in degrees, 0..180.
float angle(const Quat& a, const Quat& b);
/// Angle between two vectors in degrees, 0..180; 0 when either is zero.
float angle(const Vec3& a, const Vec3& b);
/// Signed angle from a to b about axis, degrees in [-180, 180].
float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);
/// Spherical interpolation, t clamped to [0, 1].
Quat slerp(const Quat& a, const Quat& b, float t);
/// Normalized linear interpolation along the shorter path, t clamped to [0, 1].
Quat lerp(const Quat& a, const Quat& b, float t);
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance);
/// Length-safe normalize: zero stays zero.
Vec3 normalized(const Vec3& v);
Vec3 projectOnPlane(const Vec3& v, const Vec3& normal);
/// Round half to even, the rule for every number shown to the player.
double roundHalfEven(double v);
int roundToInt(float v);

}  // namespace math
}  // namespace dg
