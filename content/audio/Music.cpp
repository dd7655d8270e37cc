#include "content/audio/Music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "engine/audio/Loudness.h"

namespace content {
namespace {

constexpr double kTau = 6.283185307179586;
constexpr int kRate = kMusicRate;
constexpr int kTableSize = 2048;

// One cycle of a tone made of a few harmonics: read at any pitch it stays band-limited (the
// highest harmonic of the highest note is far under the Nyquist rate), and it costs a lookup
// a sample instead of a sine per harmonic.
struct Table {
  float s[kTableSize + 1];
  explicit Table(std::span<const float> harmonics) {
    for (int i = 0; i <= kTableSize; ++i) {
      double v = 0.0;
      for (size_t k = 0; k < harmonics.size(); ++k)
        v += harmonics[k] * std::sin(kTau * static_cast<double>(k + 1) * i / kTableSize);
      s[i] = static_cast<float>(v);
    }
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    for (float& v : s) v /= peak;
  }
  float at(double phase) const {  // phase in cycles, [0, 1)
    const double x = phase * kTableSize;
    const auto i = static_cast<int>(x);
    const auto f = static_cast<float>(x - i);
    return s[i] + (s[i + 1] - s[i]) * f;
  }
};

const Table& softSaw() {
  static const float h[] = {1.0f, 0.5f, 0.33f, 0.25f, 0.2f, 0.16f, 0.12f, 0.09f};
  static const Table t(h);
  return t;
}
const Table& mellow() {  // a rounded triangle-like pluck
  static const float h[] = {1.0f, 0.0f, 0.11f, 0.0f, 0.04f};
  static const Table t(h);
  return t;
}
const Table& bassTone() {
  static const float h[] = {1.0f, 0.45f, 0.18f, 0.08f};
  static const Table t(h);
  return t;
}

double hz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Renders into a loop: whatever runs past the end comes round to the start, so the loop point
// is as smooth as anywhere else.
class Loop {
 public:
  explicit Loop(double seconds) : s_(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f) {}

  /// A note with an attack, then an exponential decay (per second) and a release at its end.
  void note(const Table& t, int midi, double at, double length, float amp, double attack,
            double decay, double release, double detuneCents = 0.0) {
    const double f = hz(midi) * std::pow(2.0, detuneCents / 1200.0);
    const auto n = static_cast<size_t>((length + release) * kRate);
    const auto start = static_cast<size_t>(at * kRate);
    const auto held = static_cast<size_t>(length * kRate);
    // Running products and sums instead of an exp() a sample: this runs for every note of two
    // half-minute loops while a scene loads.
    const double fall = std::exp(-decay / kRate);
    const double rise = attack > 0.0 ? 1.0 / (attack * kRate) : 1.0;
    const double fade = release > 0.0 ? 1.0 / (release * kRate) : 1.0;
    const double step = f / kRate;
    double phase = 0.0, env = amp, up = attack > 0.0 ? 0.0 : 1.0, out = 1.0;
    for (size_t i = 0; i < n; ++i) {
      if (i >= held) out = std::max(0.0, out - fade);
      add(start + i, static_cast<float>(env * up * out) * t.at(phase));
      env *= fall;
      up = std::min(1.0, up + rise);
      phase += step;
      if (phase >= 1.0) phase -= 1.0;
    }
  }

  /// A kick: a sine falling from 110 to 45 Hz.
  void kick(double at, float amp) {
    const auto start = static_cast<size_t>(at * kRate);
    double phase = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(0.3 * kRate); ++i) {
      const double time = static_cast<double>(i) / kRate;
      const double f = 45.0 + 65.0 * std::exp(-time * 30.0);
      const double g = std::min(1.0, time / 0.002) * std::exp(-time * 11.0);
      add(start + i, static_cast<float>(amp * g * std::sin(kTau * phase)));
      phase += f / kRate;
    }
  }

  /// Noise through a band (the difference of two one-pole low-passes), decaying.
  void hiss(double at, double length, float amp, double lowHz, double highHz, double decay) {
    const auto start = static_cast<size_t>(at * kRate);
    const double a = 1.0 - std::exp(-kTau * highHz / kRate);
    const double b = 1.0 - std::exp(-kTau * lowHz / kRate);
    double y1 = 0.0, y2 = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(length * kRate); ++i) {
      seed_ ^= seed_ << 13;
      seed_ ^= seed_ >> 17;
      seed_ ^= seed_ << 5;
      const double white = static_cast<double>(seed_) / 2147483648.0 - 1.0;
      y1 += a * (white - y1);
      y2 += b * (white - y2);
      const double time = static_cast<double>(i) / kRate;
      const double g = std::min(1.0, time / 0.002) * std::exp(-decay * time);
      add(start + i, static_cast<float>(amp * g * (y1 - y2)));
    }
  }

  std::vector<float> finish() {
    // Gentle low-pass over the whole mix: nothing bright enough to tire the ear.
    const double a = 1.0 - std::exp(-kTau * 5000.0 / kRate);
    double y = 0.0;
    for (int lap = 0; lap < 2; ++lap)  // the second lap starts from where the loop ends
      for (float& v : s_) {
        y += a * (v - y);
        if (lap == 1) v = static_cast<float>(y);
      }
    const double lufs = dg::loudness::integrated(s_, 1, kRate);
    float gain = static_cast<float>(std::pow(10.0, (kMusicLoudness - lufs) / 20.0));
    float peak = 0.0f;
    for (float v : s_) peak = std::max(peak, std::fabs(v));
    gain = std::min(gain, 0.9f / std::max(peak, 1e-6f));  // never at the ceiling
    for (float& v : s_) v *= gain;
    return std::move(s_);
  }

 private:
  void add(size_t i, float v) { s_[i % s_.size()] += v; }
  std::vector<float> s_;
  uint32_t seed_ = 0x51ED5u;
};

// A minor, the same four chords in both loops: Am, F, C, G (and Dm in the garage's turn).
struct Chord {
  int root;  // midi note of the bass
  int tones[3];
};
constexpr Chord kAm{45, {57, 60, 64}}, kF{41, {57, 60, 65}}, kC{48, {55, 60, 64}},
    kG{43, {55, 59, 62}}, kDm{50, {57, 62, 65}};

}  // namespace

std::vector<float> garageMusic() {
  constexpr double beat = 60.0 / 90.0, bar = 4 * beat;
  const Chord bars[12] = {kAm, kF, kC, kG, kAm, kF, kC, kG, kDm, kF, kG, kAm};
  Loop m(12 * bar);
  for (int b = 0; b < 12; ++b) {
    const Chord& c = bars[b];
    const double t0 = b * bar;
    for (int k = 0; k < 3; ++k) {  // a slow pad, two voices a tone a little apart
      m.note(softSaw(), c.tones[k], t0, bar, 0.05f, 0.6, 0.1, 0.9, -6.0);
      m.note(softSaw(), c.tones[k], t0, bar, 0.05f, 0.6, 0.1, 0.9, 6.0);
    }
    m.note(bassTone(), c.root, t0, 1.5 * beat, 0.22f, 0.02, 0.8, 0.3);
    m.note(bassTone(), c.root, t0 + 2 * beat, 1.5 * beat, 0.18f, 0.02, 0.8, 0.3);
    // An arpeggio in eighths, an octave up, quieter on the off-beats.
    static const int order[8] = {0, 1, 2, 1, 2, 1, 0, 1};
    for (int e = 0; e < 8; ++e)
      m.note(mellow(), c.tones[order[e]] + 12, t0 + e * beat / 2, beat / 2, e % 2 ? 0.06f : 0.09f,
             0.004, 5.0, 0.08);
    for (int e = 0; e < 4; ++e)  // a soft shaker on the off-beats
      m.hiss(t0 + (e + 0.5) * beat, 0.08, 0.05f, 3000.0, 9000.0, 40.0);
  }
  return m.finish();
}

std::vector<float> raceMusic() {
  constexpr double beat = 0.5, bar = 4 * beat;
  const Chord cycle[4] = {kAm, kF, kC, kG};
  Loop m(16 * bar);
  for (int b = 0; b < 16; ++b) {
    const Chord& c = cycle[b % 4];
    const double t0 = b * bar;
    for (int k = 0; k < 3; ++k) m.note(softSaw(), c.tones[k], t0, bar, 0.035f, 0.15, 0.3, 0.4);
    for (int e = 0; e < 8; ++e) {  // a driving bass in eighths, the octave on the off-beats
      const int n = c.root + (e % 2 ? 12 : 0);
      m.note(bassTone(), n, t0 + e * beat / 2, beat / 2 * 0.8, e % 2 ? 0.13f : 0.18f, 0.005, 3.0,
             0.04);
    }
    for (int q = 0; q < 4; ++q) {
      m.kick(t0 + q * beat, 0.45f);
      if (q % 2) m.hiss(t0 + q * beat, 0.18, 0.16f, 900.0, 6000.0, 18.0);  // the back-beat
      m.hiss(t0 + (q + 0.5) * beat, 0.05, 0.05f, 5000.0, 10000.0, 60.0);   // off-beat hat
    }
    if (b >= 8) {  // the second half lifts with an arpeggio in sixteenths
      static const int order[4] = {0, 2, 1, 2};
      for (int s = 0; s < 16; ++s)
        m.note(mellow(), c.tones[order[s % 4]] + 12, t0 + s * beat / 4, beat / 4, 0.05f, 0.003, 8.0,
               0.05);
    }
  }
  return m.finish();
}

}  // namespace content
