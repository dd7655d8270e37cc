#include "engine/render/ScreenEffectMesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dg::detail {

namespace {

constexpr float kSectorsPerRadian = 40.0f;
constexpr float kRamp = 0.9f;  // width of both fades, in half screen heights
constexpr Color kDark{0.02f, 0.03f, 0.08f, 1.0f};

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

/// 0..1, the same for a sector during one flicker tick.
float sectorHash(int sector, int64_t tick) {
  uint32_t h =
      static_cast<uint32_t>(sector) * 0x9E3779B1u ^ static_cast<uint32_t>(tick) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<float>(h >> 8) / 16777216.0f;
}

}  // namespace

bool buildScreenEffect(const ScreenEffectParams& p, UiDrawList& out) {
  if (p.width <= 0 || p.height <= 0) return false;
  const float alpha = std::clamp(std::isfinite(p.alpha) ? p.alpha : 0.0f, 0.0f, 1.0f);
  const float s = std::clamp(std::isfinite(p.speed) ? std::fabs(p.speed) : 0.0f, 0.0f, 1.0f);
  const float circle = std::isfinite(p.circle) ? p.circle : 6.0f;
  const float aspect = static_cast<float>(p.width) / static_cast<float>(p.height);
  // Distances are in half screen heights from the centre; the corners are the farthest pixels.
  const float corner = std::sqrt(aspect * aspect + 1.0f);
  // The clear radius scales with the screen's shape so that 6 reaches exactly the corners on
  // every phone: a car at rest shows nothing, however wide the screen.
  const float r = std::max(0.0f, circle) * corner / 6.0f;
  const float lineStart = r * 0.6f;
  const bool lines = s >= 0.005f;
  if (alpha <= 0.0f || (!lines && (r >= corner || !p.vignette))) return false;

  const int64_t tick = static_cast<int64_t>(std::floor(p.time * 12.0));
  const float onAbove = 1.0f - s * 0.22f;
  const float outer = corner * 1.01f;  // chords of the last ring still cover the corners
  const float halfW = static_cast<float>(p.width) * 0.5f,
              halfH = static_cast<float>(p.height) * 0.5f;
  const size_t firstVertex = out.vertices.size();

  // Ring radii: both fades sampled at quarter steps (piecewise linear is within 2 % of the
  // smoothstep), then one span to beyond the corners where both have saturated.
  float radii[12];
  auto ringsFrom = [&](float start, float* outRadii) {
    float cand[12];
    int n = 0;
    cand[n++] = start;
    cand[n++] = outer;
    for (int k = 0; k <= 4; ++k) {
      cand[n++] = lineStart + kRamp * static_cast<float>(k) / 4.0f;
      cand[n++] = r + kRamp * static_cast<float>(k) / 4.0f;
    }
    for (int i = 1; i < n; ++i)  // insertion sort: a dozen values
      for (int j = i; j > 0 && cand[j - 1] > cand[j]; --j) std::swap(cand[j - 1], cand[j]);
    int m = 0;
    for (int i = 0; i < n; ++i) {
      if (cand[i] < start || cand[i] > outer) continue;
      if (m > 0 && cand[i] - outRadii[m - 1] < 1e-4f) continue;
      outRadii[m++] = cand[i];
    }
    return m;
  };

  auto emitWedge = [&](float a0, float a1, bool on) {
    const float start = on ? lineStart : r;
    if (start >= outer) return;
    const int n = ringsFrom(start, radii);
    if (n < 2) return;
    const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    for (int i = 0; i < n; ++i) {
      const float d = radii[i];
      const float vig = p.vignette ? smoothstep(r, r + kRamp, d) * 0.7f : 0.0f;
      const float line = on ? smoothstep(lineStart, lineStart + kRamp, d) * s : 0.0f;
      const float a = std::clamp(vig + line * 0.4f, 0.0f, 1.0f) * alpha;
      const float t = line / (line + vig + 1e-4f);
      const uint32_t rgba =
          packRgba(kDark.r + (p.color.r - kDark.r) * t, kDark.g + (p.color.g - kDark.g) * t,
                   kDark.b + (p.color.b - kDark.b) * t, a);
      out.vertices.push_back({halfW + c0 * d / aspect * halfW, halfH - s0 * d * halfH, 0, 0, rgba});
      out.vertices.push_back({halfW + c1 * d / aspect * halfW, halfH - s1 * d * halfH, 0, 0, rgba});
    }
    for (int i = 0; i + 1 < n; ++i) {
      const uint32_t q = base + static_cast<uint32_t>(2 * i);
      // Rings without any colour on either edge are skipped: they would blend nothing.
      if ((out.vertices[q].rgba >> 24) == 0 && (out.vertices[q + 2].rgba >> 24) == 0) continue;
      for (uint32_t k : {q, q + 2, q + 3, q, q + 3, q + 1}) out.indices.push_back(k);
    }
  };

  const uint32_t firstIndex = static_cast<uint32_t>(out.indices.size());
  const int sectors = static_cast<int>(std::ceil(2.0f * math::kPi * kSectorsPerRadian));
  // Neighbouring sectors without a line share one wedge (up to four: the chord stays within a
  // fraction of a pixel of the circle).
  int runStart = -1;
  auto angleOf = [&](int k) {
    return std::min(static_cast<float>(k) / kSectorsPerRadian, 2.0f * math::kPi) - math::kPi;
  };
  for (int k = 0; k <= sectors; ++k) {
    const bool on = k < sectors && lines && sectorHash(k, tick) >= onAbove;
    const bool endRun = runStart >= 0 && (k == sectors || on || k - runStart == 4);
    if (endRun) {
      emitWedge(angleOf(runStart), angleOf(k), false);
      runStart = -1;
    }
    if (k == sectors) break;
    if (on)
      emitWedge(angleOf(k), angleOf(k + 1), true);
    else if (runStart < 0)
      runStart = k;
  }
  const uint32_t count = static_cast<uint32_t>(out.indices.size()) - firstIndex;
  if (count == 0) {
    out.vertices.resize(firstVertex);
    return false;
  }
  if (!out.commands.empty() && out.commands.back().texture == nullptr &&
      out.commands.back().firstIndex + out.commands.back().indexCount == firstIndex)
    out.commands.back().indexCount += count;
  else
    out.commands.push_back({nullptr, firstIndex, count, false});
  return true;
}

}  // namespace dg::detail
