/*
 * Turns samples into a loudness figure in LUFS. weightedPower() filters each channel and yields
 * one power value a frame; ungated() averages them all, while integrated() averages overlapping
 * blocks and gates them. Both finish in toLufs(), which never returns less than kSilent.
 */
#include "engine/audio/Loudness.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dg::loudness {

namespace {

constexpr double kPi = 3.14159265358979323846;

// z1 and z2 carry the past from one sample to the next, so a filter serves one channel, fed in
// order.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double z1 = 0, z2 = 0;
  double run(double x) {
    const double y = b0 * x + z1;
    // Needs the old z2, so it must come before the line that replaces it.
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// BS.1770's two stages, worked out for any rate from the same bilinear prototypes that give the
// standard's 48 kHz coefficients exactly.
Biquad highShelf(int rate) {
  const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  // The tangent pre-warps the corner, so the bilinear transform lands it on f0 at any rate.
  const double k = std::tan(kPi * f0 / rate);
  const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  Biquad f;
  f.b0 = (vh + vb * k / q + k * k) / a0;
  f.b1 = 2.0 * (k * k - vh) / a0;
  f.b2 = (vh - vb * k / q + k * k) / a0;
  f.a1 = 2.0 * (k * k - 1.0) / a0;
  f.a2 = (1.0 - k / q + k * k) / a0;
  return f;
}

Biquad highPass(int rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(kPi * f0 / rate);
  const double a0 = 1.0 + k / q + k * k;
  Biquad f;
  // Not divided by a0, as in the standard's own table; 1 - 2 + 1 = 0 blocks a constant offset.
  f.b0 = 1.0;
  f.b1 = -2.0;
  f.b2 = 1.0;
  f.a1 = 2.0 * (k * k - 1.0) / a0;
  f.a2 = (1.0 - k / q + k * k) / a0;
  return f;
}

double toLufs(double meanSquare) {
  // Written as a negation so that NaN counts as silent along with zero.
  if (!(meanSquare > 0.0)) return kSilent;
  return std::max(kSilent, -0.691 + 10.0 * std::log10(meanSquare));
}

// K-weighted squares, summed over the channels, one value a frame.
std::vector<double> weightedPower(std::span<const float> s, int channels, int rate) {
  // Any count other than 2 is read as mono.
  channels = channels == 2 ? 2 : 1;
  const size_t frames = s.size() / static_cast<size_t>(channels);
  std::vector<double> power(frames, 0.0);
  for (int c = 0; c < channels; ++c) {
    // Fresh filters for each channel, or one would ring into the next.
    Biquad shelf = highShelf(rate), pass = highPass(rate);
    for (size_t i = 0; i < frames; ++i) {
      const double y = pass.run(shelf.run(s[i * static_cast<size_t>(channels) + c]));
      // Channels add up rather than average: the same signal on both sides reads about 3 dB above
      // one side alone.
      power[i] += y * y;
    }
  }
  return power;
}

}  // namespace

double ungated(std::span<const float> s, int channels, int rate) {
  if (rate <= 0) return kSilent;
  const std::vector<double> p = weightedPower(s, channels, rate);
  if (p.empty()) return kSilent;
  double sum = 0.0;
  for (double v : p) sum += v;
  return toLufs(sum / static_cast<double>(p.size()));
}

double integrated(std::span<const float> s, int channels, int rate) {
  if (rate <= 0) return kSilent;
  const std::vector<double> p = weightedPower(s, channels, rate);
  // At 48000 Hz a block is 19200 frames and the hop 4800.
  const size_t block = static_cast<size_t>(rate) * 4 / 10, hop = block / 4;
  // The hop is 0 at rates under 10 Hz, where the block loop would never advance.
  if (p.size() < block || hop == 0) {
    double sum = 0.0;
    for (double v : p) sum += v;
    return p.empty() ? kSilent : toLufs(sum / static_cast<double>(p.size()));
  }
  // Running totals make each block's sum one subtraction, however much the blocks overlap.
  std::vector<double> prefix(p.size() + 1, 0.0);
  for (size_t i = 0; i < p.size(); ++i) prefix[i + 1] = prefix[i] + p[i];
  std::vector<double> blocks;
  for (size_t at = 0; at + block <= p.size(); at += hop)
    blocks.push_back((prefix[at + block] - prefix[at]) / static_cast<double>(block));
  auto gatedMean = [&](double floorLufs) {
    double sum = 0.0;
    size_t n = 0;
    for (double b : blocks)
      if (toLufs(b) > floorLufs) {
        sum += b;
        ++n;
      }
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  const double absolute = gatedMean(kSilent);
  // Zero here means no block rose above the absolute gate.
  if (!(absolute > 0.0)) return kSilent;
  return toLufs(gatedMean(toLufs(absolute) - 10.0));
}

}  // namespace dg::loudness
