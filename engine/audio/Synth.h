#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace dg::synth {

/// Sample buffers here are mono floats in -1..1 at a given rate (typically 22050 or 44100 Hz);
/// AudioClip::fromFloats turns one into a clip. Everything is deterministic: noise comes from
/// its own seeded generator, not the game's Random.

/// Square, Saw and Triangle are band-limited: built from their harmonics up to kBandCeiling of
/// the sample rate, so none folds back as a buzz and no edge is sharper than the rate allows.
enum class Wave { Sine, Square, Saw, Triangle };
/// Highest harmonic of a band-limited wave, as a share of the sample rate (0.4: 8.8 kHz at
/// 22050 Hz).
inline constexpr double kBandCeiling = 0.4;

/// A tone whose frequency glides linearly from frequency to frequencyEnd (0: no glide).
struct ToneDesc {
  Wave wave = Wave::Sine;
  float frequency = 440.0f;   ///< Hz at the start
  float frequencyEnd = 0.0f;  ///< Hz at the end; 0 keeps frequency
  float seconds = 0.25f;
  float amplitude = 0.5f;  ///< 0..1
};

/// Attack, decay, sustain, release in seconds; sustain level 0..1. The sustain lasts whatever
/// the buffer leaves between decay and release.
struct Envelope {
  float attack = 0.01f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.1f;
};

/// Frequencies must be numbers of 0 Hz or more (a failed check otherwise).
std::vector<float> tone(const ToneDesc& desc, int sampleRate);
/// White noise, optionally through a one-pole low-pass (cutoffHz 0: none).
std::vector<float> noise(float seconds, float amplitude, uint32_t seed, int sampleRate,
                         float cutoffHz = 0.0f);
/// Silence of the given length.
std::vector<float> silence(float seconds, int sampleRate);
/// Shapes the buffer's loudness by the envelope, in place.
void applyEnvelope(std::span<float> samples, const Envelope& env, int sampleRate);
/// Amplitude modulation by a sine LFO: gain swings between 1 - depth and 1.
void tremolo(std::span<float> samples, float rateHz, float depth, int sampleRate);
/// Adds src x gain into dst starting at sample offset, growing dst when src runs past its end.
void mixInto(std::vector<float>& dst, std::span<const float> src, float gain = 1.0f,
             size_t offset = 0);
/// Appends src to dst.
void append(std::vector<float>& dst, std::span<const float> src);
/// Scales so the loudest sample reaches peak (0..1); silence stays silent.
void normalize(std::span<float> samples, float peak = 0.9f);
/// Fades the first and last `seconds` linearly, so a clip starts and ends without a click.
void fadeEdges(std::span<float> samples, float seconds, int sampleRate);

}  // namespace dg::synth
