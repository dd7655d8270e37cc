/*
 * Builds sounds as float buffers: tone(), noise() and silence() each make a new one, and the other
 * functions shape, join or layer buffers they are handed. sampleCount() sets all lengths from
 * seconds, so pieces of equal duration match sample for sample. tone() carries a phase along and
 * asks waveAt() for each value. No state outlives a call, so equal arguments give equal samples.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"

namespace dg::synth {

namespace {
constexpr double kTau = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

size_t sampleCount(float seconds, int sampleRate) {
  // The negated test also turns a NaN length into an empty buffer.
  if (!(seconds > 0.0f) || sampleRate <= 0) return 0;
  // Rounds to nearest, halves upward: 0.25 s at 22050 Hz is 5512.5, so 5513 samples.
  return static_cast<size_t>(std::lround(static_cast<double>(seconds) * sampleRate));
}

// The waves as sums of their harmonics, each harmonic only while it stays under the ceiling:
// a naive square or sawtooth has corners whose harmonics run past the Nyquist rate and fold
// back as a buzz. The top harmonics are tapered (Lanczos), so the edges do not ring either.
float waveAt(Wave w, double phase, double frequency, int sampleRate) {  // phase in cycles
  const double theta = kTau * phase;
  if (w == Wave::Sine) return static_cast<float>(std::sin(theta));
  const double ceiling = kBandCeiling * sampleRate;
  // 440 Hz at 22050 Hz has a ceiling of 8820 Hz and gets 20 harmonics. The lower bound keeps the
  // fundamental even above the ceiling; the upper one limits the work for low notes.
  const int harmonics =
      frequency > 0.0 ? std::clamp(static_cast<int>(ceiling / frequency), 1, 256) : 1;
  // sin((k+1) theta) = 2 cos(theta) sin(k theta) - sin((k-1) theta), so each harmonic's sine
  // follows from the two before it.
  const double c2 = 2.0 * std::cos(theta);
  double prev = 0.0, cur = std::sin(theta);  // sin((k-1) theta), sin(k theta)
  double sum = 0.0;
  for (int k = 1; k <= harmonics; ++k) {
    // k runs from 1 to harmonics, so x lies strictly between 0 and pi: no division by zero, and
    // the taper stays positive.
    const double x = kPi * k / (harmonics + 1);
    const double taper = std::sin(x) / x;
    double a = 0.0;
    switch (w) {
      case Wave::Square:
        a = (k % 2) ? 4.0 / (kPi * k) : 0.0;
        break;
      case Wave::Saw:  // rising ramp from -1 to 1
        a = -2.0 / (kPi * k);
        break;
      case Wave::Triangle:  // -1 at phase 0, +1 at phase 0.5
        a = (k % 2) ? -8.0 / (kPi * kPi * k * k) : 0.0;
        break;
      case Wave::Sine:
        break;
    }
    // The triangle starts at its lowest point, which takes cosines; the running sine serves the
    // other shapes.
    if (w == Wave::Triangle)
      sum += a * taper * std::cos(k * theta);
    else
      sum += a * taper * cur;
    const double next = c2 * cur - prev;
    prev = cur;
    cur = next;
  }
  return static_cast<float>(sum);
}
}  // namespace

std::vector<float> tone(const ToneDesc& d, int sampleRate) {
  const size_t n = sampleCount(d.seconds, sampleRate);
  std::vector<float> out(n);
  if (n == 0) return out;
  // Tones are written in our own code, so a bad frequency is a bug in the sound's recipe.
  DG_ASSERT(d.frequency >= 0.0f && d.frequencyEnd >= 0.0f,
            "synth: tone frequencies must be numbers of 0 Hz or more");
  const double f0 = d.frequency;
  const double f1 = d.frequencyEnd > 0.0f ? d.frequencyEnd : d.frequency;
  const float amp = std::clamp(d.amplitude, 0.0f, 1.0f);
  double phase = 0.0;
  for (size_t i = 0; i < n; ++i) {
    // i / n stays below 1, so the glide nears f1 without reaching it: 100 to 200 Hz over 4 samples
    // gives 100, 125, 150, 175.
    const double f = f0 + (f1 - f0) * (static_cast<double>(i) / static_cast<double>(n));
    out[i] = amp * waveAt(d.wave, phase, f, sampleRate);
    // Summing the steps keeps the wave continuous while f changes; phase taken as f times elapsed
    // time would run off pitch in a glide.
    phase += f / sampleRate;
    // Kept within one cycle, so long tones lose no precision.
    phase -= std::floor(phase);
  }
  return out;
}

std::vector<float> noise(float seconds, float amplitude, uint32_t seed, int sampleRate,
                         float cutoffHz) {
  const size_t n = sampleCount(seconds, sampleRate);
  std::vector<float> out(n);
  const float amp = std::clamp(amplitude, 0.0f, 1.0f);
  uint32_t x = seed ? seed : 0x9E3779B9u;  // xorshift32 must not start at 0
  // One-pole low-pass: y += a (x - y), a from the cutoff.
  const float a =
      cutoffHz > 0.0f ? static_cast<float>(1.0 - std::exp(-kTau * cutoffHz / sampleRate)) : 1.0f;
  float y = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    // The shifts and their order fix the sequence; changing them changes every noise made from a
    // given seed.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Maps the 32-bit range onto -1..1: 3221225472 gives 1.5 - 1 = 0.5.
    const float white = static_cast<float>(x) / 2147483648.0f - 1.0f;
    // With no cutoff a is 1 and y is simply the white sample.
    y += a * (white - y);
    out[i] = amp * y;
  }
  return out;
}

std::vector<float> silence(float seconds, int sampleRate) {
  return std::vector<float>(sampleCount(seconds, sampleRate));
}

void applyEnvelope(std::span<float> s, const Envelope& env, int sampleRate) {
  const double n = static_cast<double>(s.size());
  const double attack = std::max(0.0, static_cast<double>(env.attack) * sampleRate);
  const double decay = std::max(0.0, static_cast<double>(env.decay) * sampleRate);
  const double release = std::max(0.0, static_cast<double>(env.release) * sampleRate);
  const double sustain = std::clamp(static_cast<double>(env.sustain), 0.0, 1.0);
  // The release is counted back from the end. If it is longer than the buffer it covers all of it,
  // starting below full gain.
  const double releaseStart = std::max(0.0, n - release);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i);
    // With 1000 samples, attack 100, decay 200, sustain 0.5 and release 250, sample 50 gets 0.5,
    // sample 200 gets 0.75 and sample 875 gets 0.25. An attack or decay of 0 fails its test, so
    // neither is divided by.
    double g;
    if (t < attack)
      g = t / attack;
    else if (t < attack + decay)
      g = 1.0 - (1.0 - sustain) * (t - attack) / decay;
    else
      g = sustain;
    // Multiplies rather than replaces, so a release overlapping the attack or decay does not jump.
    if (t >= releaseStart && release > 0.0) g *= (n - t) / release;
    s[i] *= static_cast<float>(g);
  }
}

void tremolo(std::span<float> s, float rateHz, float depth, int sampleRate) {
  const double d = std::clamp(static_cast<double>(depth), 0.0, 1.0);
  for (size_t i = 0; i < s.size(); ++i) {
    // The LFO starts halfway up: depth 0.4 begins at gain 0.8 and swings between 0.6 and 1.
    const double lfo = 0.5 + 0.5 * std::sin(kTau * rateHz * static_cast<double>(i) / sampleRate);
    s[i] *= static_cast<float>(1.0 - d * lfo);
  }
}

void mixInto(std::vector<float>& dst, std::span<const float> src, float gain, size_t offset) {
  // src must not view dst, as growing can move its storage. A gap before offset is filled with
  // silence.
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[offset + i] += src[i] * gain;
}

void append(std::vector<float>& dst, std::span<const float> src) {
  dst.insert(dst.end(), src.begin(), src.end());
}

void normalize(std::span<float> s, float peak) {
  float m = 0.0f;
  for (float v : s) m = std::max(m, std::fabs(v));
  // Silence would otherwise divide by zero.
  if (m <= 0.0f) return;
  const float k = std::clamp(peak, 0.0f, 1.0f) / m;
  for (float& v : s) v *= k;
}

void fadeEdges(std::span<float> s, float seconds, int sampleRate) {
  // At most half the buffer, so the two fades never overlap.
  const size_t n = std::min(sampleCount(seconds, sampleRate), s.size() / 2);
  for (size_t i = 0; i < n; ++i) {
    // Starts at 0, so the first and last samples become exactly silent.
    const float g = static_cast<float>(i) / static_cast<float>(n);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

}  // namespace dg::synth
