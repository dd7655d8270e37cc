#include "content/audio/CarSounds.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"

namespace content {
namespace {

namespace sy = dg::synth;
constexpr int kRate = kCarSoundRate;
constexpr double kTau = 6.283185307179586;
// Every loop lasts exactly one second and is built only from whole-hertz components, so its
// last sample runs into its first without a step.
constexpr int kLoopFrames = kRate;

double at(int i) {
  return static_cast<double>(i) / kRate;
}

// Noise low-passed around the loop: the filter is warmed up on a first lap so the second lap
// starts from the state the buffer ends in, and the seam disappears.
std::vector<float> loopNoise(uint32_t seed, float cutoffHz) {
  std::vector<float> white = sy::noise(1.0f, 1.0f, seed, kRate);
  white.resize(kLoopFrames);
  const float a = static_cast<float>(1.0 - std::exp(-kTau * cutoffHz / kRate));
  float y = 0.0f;
  for (float x : white) y += a * (x - y);
  std::vector<float> out(white.size());
  for (size_t i = 0; i < white.size(); ++i) {
    y += a * (white[i] - y);
    out[i] = y;
  }
  return out;
}

void removeMean(std::span<float> s) {
  double sum = 0.0;
  for (float v : s) sum += v;
  const float mean = static_cast<float>(sum / static_cast<double>(s.size()));
  for (float& v : s) v -= mean;
}

// Gentle saturation: rounds the peaks of the summed partials the way an exhaust does.
void saturate(std::span<float> s, float drive) {
  float peak = 0.0f;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  if (peak <= 0.0f) return;
  for (float& v : s) v = std::tanh(drive * v / peak);
}

}  // namespace

std::vector<float> engineLoopSamples() {
  // A firing note of 70 Hz at pitch 1: 56 Hz at idle (pitch 0.8), 105 Hz flat out (1.5).
  constexpr int kFiring = 70;
  std::vector<float> out(kLoopFrames, 0.0f);
  // Harmonics with fixed, scattered phases (a sum of aligned cosines would be a click train).
  uint32_t seed = 0x5EEDu;
  for (int k = 1; k <= 24; ++k) {
    seed = seed * 1664525u + 1013904223u;
    const double phase = kTau * static_cast<double>(seed >> 8) / 16777216.0;
    double amp = 1.0 / std::pow(static_cast<double>(k), 1.1);
    if (k == 2 || k == 4) amp *= 1.6;  // the even orders give the four-cylinder growl
    for (int i = 0; i < kLoopFrames; ++i)
      out[i] += static_cast<float>(amp * std::sin(kTau * k * kFiring * at(i) + phase));
  }
  // Half-order lope: one cylinder a touch stronger than the others.
  for (int i = 0; i < kLoopFrames; ++i)
    out[i] += static_cast<float>(0.35 * std::sin(kTau * (kFiring / 2) * at(i)));
  // Combustion rasp: filtered noise in short bursts at every firing.
  std::vector<float> rasp = loopNoise(0xC0FFEEu, 1200.0f);
  sy::normalize(rasp, 1.0f);
  for (int i = 0; i < kLoopFrames; ++i) {
    const double pulse = std::pow(0.5 + 0.5 * std::cos(kTau * kFiring * at(i)), 4.0);
    out[i] += static_cast<float>(0.55 * pulse * rasp[i]);
  }
  sy::tremolo(out, 7.0f, 0.08f, kRate);
  removeMean(out);
  saturate(out, 1.3f);
  removeMean(out);
  sy::normalize(out, 0.7f);
  return out;
}

std::vector<float> screechLoopSamples() {
  // A squeal near 1.1 kHz with a wavering pitch over the hiss of rubber on tarmac.
  std::vector<float> out(kLoopFrames, 0.0f);
  struct Partial {
    int hz;
    double amp;
    int wobbleHz;
    double wobbleDepthHz;
  };
  const Partial partials[] = {
      {1100, 1.0, 6, 45.0}, {2200, 0.35, 6, 90.0}, {1637, 0.3, 5, 30.0}, {3310, 0.12, 7, 60.0}};
  for (const Partial& p : partials) {
    const double beta = p.wobbleDepthHz / p.wobbleHz;
    for (int i = 0; i < kLoopFrames; ++i) {
      const double t = at(i);
      out[i] += static_cast<float>(
          p.amp * std::sin(kTau * p.hz * t + beta * std::sin(kTau * p.wobbleHz * t)));
    }
  }
  // The squeal grabs and slips: a loudness flutter of two slow rates.
  for (int i = 0; i < kLoopFrames; ++i) {
    const double t = at(i);
    out[i] *= static_cast<float>(0.7 + 0.2 * std::sin(kTau * 13 * t) +
                                 0.1 * std::sin(kTau * 3 * t + 1.0));
  }
  // Band of hiss: noise below 4 kHz minus noise below 600 Hz.
  std::vector<float> high = loopNoise(0xBADA55u, 4000.0f);
  std::vector<float> low = loopNoise(0xBADA55u, 600.0f);
  std::vector<float> hiss(kLoopFrames);
  for (int i = 0; i < kLoopFrames; ++i) hiss[i] = high[i] - low[i];
  sy::normalize(hiss, 1.0f);
  sy::mixInto(out, hiss, 0.45f);
  removeMean(out);
  sy::normalize(out, 0.6f);
  return out;
}

const CarSounds& carSounds() {
  struct Store {
    std::unique_ptr<dg::AudioClip> engine;
    std::unique_ptr<dg::AudioClip> screech;
    CarSounds sounds;
    Store() {
      const std::vector<float> e = engineLoopSamples();
      const std::vector<float> s = screechLoopSamples();
      engine = dg::AudioClip::fromFloats("EngineLoop", e, 1, kRate);
      screech = dg::AudioClip::fromFloats("TyreScreech", s, 1, kRate);
      sounds.Engine = engine.get();
      sounds.Screech = screech.get();
    }
  };
  static const Store store;
  return store.sounds;
}

}  // namespace content
