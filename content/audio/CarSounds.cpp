#include "content/audio/CarSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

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

const EngineCharacter& engineCharacter(int car) {
  // The starter's busy four, a smooth six, a lumpy eight and a high-revving racer: the same
  // firing rate at the same speed, told apart by where their energy sits and how they lope.
  static const EngineCharacter kCharacters[] = {
      {"four", 1.05f, 1.5f, 0.10f, 0.50f, 420.0f, 0.35f},
      {"six", 1.15f, 1.0f, 0.15f, 0.35f, 540.0f, 0.2f},
      {"eight", 1.1f, 0.7f, 0.6f, 0.6f, 190.0f, 0.45f},
      {"racer", 0.85f, 1.2f, 0.08f, 0.45f, 620.0f, 0.30f},
  };
  constexpr int n = static_cast<int>(sizeof kCharacters / sizeof kCharacters[0]);
  return kCharacters[std::clamp(car, 0, n - 1)];
}

std::vector<float> engineLoopSamples(int car, bool onLoad) {
  // A firing note of 70 Hz at pitch 1: 56 Hz at idle (pitch 0.8), 105 Hz flat out (1.5).
  constexpr int kFiring = 70;
  constexpr int kHarmonics = 40;  // 2.8 kHz at pitch 1: under the clip's Nyquist at any pitch
  const EngineCharacter& c = engineCharacter(car);
  // Under load the upper harmonics stand up and the rasp grows; coasting is rounder.
  const double tilt = onLoad ? c.tilt : c.tilt + 0.55;
  const double rasp = onLoad ? c.rasp : c.rasp * 0.35;
  std::vector<float> out(kLoopFrames, 0.0f);
  // Harmonics with fixed, scattered phases (a sum of aligned cosines would be a click train),
  // different for the two loads: the two loops play side by side but are not held sample for
  // sample in step, so the equal-power crossfade must not rely on their phases to add up.
  const uint32_t voice = static_cast<uint32_t>(car) + (onLoad ? 0u : 0x9E37u);
  uint32_t seed = 0x5EEDu + voice;
  for (int k = 1; k <= kHarmonics; ++k) {
    seed = seed * 1664525u + 1013904223u;
    const double phase = kTau * static_cast<double>(seed >> 8) / 16777216.0;
    const double hz = static_cast<double>(k) * kFiring;
    double amp = 1.0 / std::pow(static_cast<double>(k), tilt);
    if (k == 2 || k == 4) amp *= c.evenBoost;
    // The exhaust's body resonance: a broad bump where this engine is loudest.
    const double r = (hz - c.resonanceHz) / (0.6 * c.resonanceHz);
    amp *= 1.0 + 1.2 * std::exp(-r * r);
    // Taper to nothing at the top, so the sum has no edge.
    amp *= 0.5 + 0.5 * std::cos(3.14159265358979 * (k - 1) / kHarmonics);
    for (int i = 0; i < kLoopFrames; ++i)
      out[i] += static_cast<float>(amp * std::sin(kTau * hz * at(i) + phase));
  }
  // Half orders: the cylinders do not all fire alike, which is what makes an engine lope.
  for (int k = 1; k <= 7; k += 2) {
    const double amp = c.lope * 0.6 / k;
    for (int i = 0; i < kLoopFrames; ++i)
      out[i] += static_cast<float>(amp * std::sin(kTau * (k * kFiring / 2) * at(i) + 0.7 * k));
  }
  // Combustion rasp: band-passed noise in short bursts at every firing, with a loudness that
  // wanders from one firing to the next (whole cycles, so the loop stays seamless).
  std::vector<float> high = loopNoise(0xC0FFEEu + voice, 2400.0f);
  std::vector<float> low = loopNoise(0xC0FFEEu + voice, 180.0f);
  std::vector<float> noise(kLoopFrames);
  for (int i = 0; i < kLoopFrames; ++i) noise[i] = high[i] - low[i];
  sy::normalize(noise, 1.0f);
  uint32_t jitter = 0xA11CEu + static_cast<uint32_t>(car);
  std::vector<float> cycleGain(kFiring);
  for (float& g : cycleGain) {
    jitter = jitter * 1664525u + 1013904223u;
    g = 1.0f - c.roughness * static_cast<float>(jitter >> 8) / 16777216.0f;
  }
  for (int i = 0; i < kLoopFrames; ++i) {
    const double cycles = kFiring * at(i);
    const auto n = static_cast<int>(cycles);
    const double f = cycles - n;
    const double g = cycleGain[static_cast<size_t>(n % kFiring)] * (1.0 - f) +
                     cycleGain[static_cast<size_t>((n + 1) % kFiring)] * f;
    const double pulse = std::pow(0.5 + 0.5 * std::cos(kTau * cycles), 6.0);
    out[i] *= static_cast<float>(0.8 + 0.2 * g);
    out[i] += static_cast<float>(rasp * pulse * g * noise[i]);
  }
  removeMean(out);
  saturate(out, onLoad ? 1.5f : 1.1f);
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

const CarSounds& carSounds(int car) {
  // Each car's engine is made the first time that car races and kept for the run.
  struct Store {
    std::unique_ptr<dg::AudioClip> screech;
    std::unique_ptr<dg::AudioClip> engine[kEngineCount][2];
    CarSounds sounds[kEngineCount];
  };
  static Store store;
  car = std::clamp(car, 0, kEngineCount - 1);
  if (!store.screech)
    store.screech = dg::AudioClip::fromFloats("TyreScreech", screechLoopSamples(), 1, kRate);
  CarSounds& s = store.sounds[car];
  if (!s.Engine) {
    const std::string name = std::string("Engine-") + engineCharacter(car).name;
    store.engine[car][0] = dg::AudioClip::fromFloats(name, engineLoopSamples(car, true), 1, kRate);
    store.engine[car][1] =
        dg::AudioClip::fromFloats(name + "-coast", engineLoopSamples(car, false), 1, kRate);
    s.Engine = store.engine[car][0].get();
    s.EngineCoast = store.engine[car][1].get();
  }
  s.Screech = store.screech.get();
  return s;
}

}  // namespace content
