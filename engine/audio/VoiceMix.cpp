#include "engine/audio/VoiceMix.h"

#include <algorithm>
#include <cmath>

namespace dg::audio_mix {

namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr float kRampStep = 1.0f / static_cast<float>(kRampFrames);

// Clip frame i, channel c, as -1..1; frames past the end read as silence, or wrap round when
// the voice loops, so interpolation across the loop point is seamless.
float sampleAt(const MixVoice& v, int64_t i, int c) {
  if (i >= v.frames) {
    if (!v.loop) return 0.0f;
    i %= v.frames;
  }
  return static_cast<float>(v.samples[i * v.channels + c]) * kSampleScale;
}

void mixVoice(MixVoice& v, float* out, int frames) {
  const double step = v.rate * static_cast<double>(v.pitch);
  // Paused, or held at pitch 0: fade out, then keep the place without a sound.
  const bool holding = v.paused || step <= 0.0;
  const float target = v.stopping || holding ? 0.0f : std::max(v.gain, 0.0f);
  for (int i = 0; i < frames; ++i) {
    v.reached += std::clamp(target - v.reached, -kRampStep, kRampStep);
    if (v.reached <= 0.0f && (v.stopping || holding)) {
      v.reached = 0.0f;
      if (v.stopping) v.active = false;
      return;
    }
    if (!v.loop && v.position >= static_cast<double>(v.frames)) {
      v.active = false;
      return;
    }
    const auto at = static_cast<int64_t>(v.position);
    const auto t = static_cast<float>(v.position - static_cast<double>(at));
    auto channel = [&](int c) {
      const float a = sampleAt(v, at, c);
      return a + (sampleAt(v, at + 1, c) - a) * t;
    };
    if (v.channels == 2) {
      out[2 * i] += channel(0) * v.reached;
      out[2 * i + 1] += channel(1) * v.reached;
    } else {
      const float s = channel(0) * v.reached * kMonoShare;
      out[2 * i] += s;
      out[2 * i + 1] += s;
    }
    v.position += step;
    if (v.loop && v.position >= static_cast<double>(v.frames))
      v.position = std::fmod(v.position, static_cast<double>(v.frames));
  }
}

}  // namespace

void start(MixVoice& v, const int16_t* samples, int64_t frames, int channels, double rate,
           double frame, float gain, float pitch, bool loop) {
  v.samples = samples;
  v.frames = frames;
  v.channels = channels == 2 ? 2 : 1;
  v.rate = rate;
  v.position = std::clamp(frame, 0.0, static_cast<double>(frames));
  v.gain = gain;
  v.pitch = pitch;
  // From the start a clip begins at its own first sample; from partway in it would jump there.
  v.reached = v.position > 0.0 ? 0.0f : gain;
  v.loop = loop;
  v.paused = false;
  v.active = samples != nullptr && frames > 0;
  v.stopping = false;
}

void stop(MixVoice& v) {
  if (v.active) v.stopping = true;
}

Limiter Limiter::forRate(int rate) {
  const double r = rate > 0 ? rate : 48000;
  Limiter l;
  l.release = static_cast<float>(1.0 - std::exp(-1.0 / (0.15 * r)));
  return l;
}

float softClip(float x) {
  const float m = std::fabs(x);
  if (!(m > kLimiterKnee)) return m == m ? x : 0.0f;  // not-a-number leaves as silence
  constexpr float room = 1.0f - kLimiterKnee;
  const float bent = std::min(kLimiterKnee + room * std::tanh((m - kLimiterKnee) / room), 0.9999f);
  return x < 0.0f ? -bent : bent;
}

void mix(std::span<MixVoice> voices, float* out, int frames, Limiter* limiter) {
  for (MixVoice& v : voices)
    if (v.active) mixVoice(v, out, frames);
  if (!limiter) return;
  Limiter& l = *limiter;
  for (int i = 0; i < frames; ++i) {
    float& left = out[2 * i];
    float& right = out[2 * i + 1];
    // Both sides share one gain, so a loud side does not pull the picture over.
    const float peak = std::max(std::fabs(left), std::fabs(right));
    l.envelope = std::max(peak, l.envelope - l.envelope * l.release);
    l.gain = l.envelope > kLimiterKnee ? kLimiterKnee / l.envelope : 1.0f;
    left = softClip(left * l.gain);
    right = softClip(right * l.gain);
  }
}

}  // namespace dg::audio_mix
