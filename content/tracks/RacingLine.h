#pragma once
// The line a good driver takes round a track: the road's centre line pulled toward the inside of
// the corners, with its curvature and the speed the car can carry at every point. The autopilot
// drives it; the steering assist pulls the player's wheel gently toward it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/tracks/TrackData.h"
#include "engine/core/Math.h"

namespace content {

using dg::Vec3;

inline constexpr float kTwoPi = 6.28318530718f;

// Heading on the ground, radians, growing from +z toward +x (to the right).
inline float headingOf(const Vec3& v) {
  return std::atan2(v.x, v.z);
}

// Shortest signed turn from heading a to heading b, radians in (-pi, pi]; positive turns right.
inline float turnBetween(float a, float b) {
  float d = std::fmod(b - a, kTwoPi);
  if (d > dg::math::kPi) d -= kTwoPi;
  if (d <= -dg::math::kPi) d += kTwoPi;
  return d;
}

// Built once per track scene.
struct RacingLine {
  std::vector<Vec3> p;         // points in driving order, closed loop
  std::vector<float> s;        // arc length at each point
  std::vector<float> heading;  // heading of the segment p[i] -> p[i+1]
  std::vector<float> kappa;    // signed curvature, 1/m, positive turning right
  std::vector<float> vmax;     // speed the car can carry here, m/s
  float length = 0.0f;

  int size() const { return static_cast<int>(p.size()); }
  int wrap(int i) const {
    const int n = size();
    return ((i % n) + n) % n;
  }

  // Bends the centre line toward the path of least curvature that stays `margin` metres inside
  // the road edges. Each pass moves a point sideways toward where its four neighbours would
  // leave the bend at its point smallest.
  void build(const TrackData& track, float margin) {
    const int n = static_cast<int>(track.centre.size());
    const float half = std::max(0.0f, track.width * 0.5f - margin);
    std::vector<float> offset(static_cast<size_t>(n), 0.0f);
    std::vector<Vec3> right(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) right[static_cast<size_t>(i)] = track.right(i);
    p = track.centre;
    for (int pass = 0; pass < 400; ++pass) {
      for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        const Vec3 mid = (4.0f * (p[static_cast<size_t>(track.wrap(i - 1))] +
                                  p[static_cast<size_t>(track.wrap(i + 1))]) -
                          p[static_cast<size_t>(track.wrap(i - 2))] -
                          p[static_cast<size_t>(track.wrap(i + 2))]) /
                         6.0f;
        const float want = glm::dot(mid - track.centre[k], right[k]);
        offset[k] = dg::math::clamp(offset[k] + 0.6f * (want - offset[k]), -half, half);
        p[k] = track.centre[k] + right[k] * offset[k];
      }
    }
    s.assign(static_cast<size_t>(n), 0.0f);
    heading.assign(static_cast<size_t>(n), 0.0f);
    kappa.assign(static_cast<size_t>(n), 0.0f);
    vmax.assign(static_cast<size_t>(n), 0.0f);
    float run = 0.0f;
    for (int i = 0; i < n; ++i) {
      const Vec3 d = p[static_cast<size_t>(wrap(i + 1))] - p[static_cast<size_t>(i)];
      s[static_cast<size_t>(i)] = run;
      heading[static_cast<size_t>(i)] = headingOf(d);
      run += std::sqrt(d.x * d.x + d.z * d.z);
    }
    length = run;
    // Curvature over a few points either side smooths out the polyline's corners.
    constexpr int kSpan = 2;
    for (int i = 0; i < n; ++i) {
      const int a = wrap(i - kSpan), b = wrap(i + kSpan);
      float ds = s[static_cast<size_t>(b)] - s[static_cast<size_t>(a)];
      if (ds <= 0.0f) ds += length;
      kappa[static_cast<size_t>(i)] =
          ds > 0.0f
              ? turnBetween(heading[static_cast<size_t>(a)], heading[static_cast<size_t>(b)]) / ds
              : 0.0f;
    }
  }

  // Corner speeds from the car's turn rate, then braking zones walked backwards from each
  // corner: the brake takes off a fixed share of the speed per second, so per metre driven it
  // takes off a fixed amount of speed.
  void planSpeeds(float topSpeed, float turnRate, float brakePerMetre) {
    const int n = size();
    for (int i = 0; i < n; ++i) {
      const float k = std::fabs(kappa[static_cast<size_t>(i)]);
      vmax[static_cast<size_t>(i)] = k > 1e-5f ? std::min(topSpeed, turnRate / k) : topSpeed;
    }
    for (int pass = 0; pass < 2; ++pass)
      for (int i = n - 1; i >= 0; --i) {
        const size_t k = static_cast<size_t>(i), next = static_cast<size_t>(wrap(i + 1));
        float ds = s[next] - s[k];
        if (ds <= 0.0f) ds += length;
        vmax[k] = std::min(vmax[k], vmax[next] + brakePerMetre * ds);
      }
  }
};

}  // namespace content
