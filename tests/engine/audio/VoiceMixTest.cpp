#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/VoiceMix.h"

namespace dg::audio_mix {
namespace {

// Mixes `frames` output frames of the voices into a fresh buffer, without the limiter.
std::vector<float> run(std::span<MixVoice> voices, int frames, Limiter* limiter = nullptr) {
  std::vector<float> out(static_cast<size_t>(2 * frames), 0.0f);
  mix(voices, out.data(), frames, limiter);
  return out;
}

float left(const std::vector<float>& out, int frame) {
  return out[static_cast<size_t>(2 * frame)];
}

// 16384 as a float sample. It is exactly 0.5, so expected values carry no rounding of their own.
constexpr float kHalf = 16384.0f / 32768.0f;

TEST(VoiceMix, PitchRateAndLoopingWalkTheClip) {
  // A ramp 0, 1000, 2000, 3000 (mono), so every output frame shows where the voice was.
  const std::vector<int16_t> ramp = {0, 1000, 2000, 3000};
  // What one ramp step of 1000 gives on the left: scaled to floats, then reduced by the share a
  // mono clip sends to each side.
  const float unit = 1000.0f / 32768.0f * kMonoShare;
  // The voice moves rate x pitch clip frames per output frame. At 1.5 in the four-frame loop it
  // stands at 0, 1.5, 3, then 4.5, which wraps to 0.5, then 2. At pitch 2 the third position is 4,
  // past the end, so the rest is silent and the voice is freed.
  struct Case {
    const char* what;
    double rate;
    float pitch;
    bool loop;
    std::vector<float> expected;  // left channel, in units of 1000, per output frame
    bool activeAfter;
  } cases[] = {
      {"as recorded", 1.0, 1.0f, false, {0, 1, 2, 3, 0, 0}, false},
      {"pitch 2 skips every other frame", 1.0, 2.0f, false, {0, 2, 0, 0}, false},
      {"a clip at half the output rate interpolates", 0.5, 1.0f, false, {0, 0.5f, 1, 1.5f}, true},
      {"looping wraps, across the loop point too", 1.5, 1.0f, true, {0, 1.5f, 3, 0.5f, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MixVoice v;
    start(v, ramp.data(), 4, 1, c.rate, 0.0, 1.0f, c.pitch, c.loop);
    const auto n = static_cast<int>(c.expected.size());
    const std::vector<float> out = run(std::span(&v, 1), n);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(left(out, i), c.expected[static_cast<size_t>(i)] * unit, 1e-6f) << "frame " << i;
      EXPECT_EQ(out[static_cast<size_t>(2 * i)], out[static_cast<size_t>(2 * i + 1)]);
    }
    EXPECT_EQ(v.active, c.activeAfter);
  }
}

TEST(VoiceMix, StereoKeepsItsSidesAndMonoSharesEqualPower) {
  const std::vector<int16_t> stereo = {16384, -16384, 16384, -16384};
  const std::vector<int16_t> mono = {16384, 16384};
  MixVoice v[2];
  // Four interleaved samples are two stereo frames, so the length passed is 2.
  start(v[0], stereo.data(), 2, 2, 1.0, 0.0, 1.0f, 1.0f, false);
  std::vector<float> out = run(std::span(v, 1), 2);
  EXPECT_FLOAT_EQ(out[0], kHalf);
  EXPECT_FLOAT_EQ(out[1], -kHalf);
  start(v[1], mono.data(), 2, 1, 1.0, 0.0, 1.0f, 1.0f, false);
  out = run(std::span(v + 1, 1), 1);
  // Power is the sum of the squares of both sides. For it to equal the clip's own 0.25, each side
  // carries about 0.707 of the mono level.
  EXPECT_FLOAT_EQ(out[0] * out[0] + out[1] * out[1], kHalf * kHalf);
}

TEST(VoiceMix, GainChangesStopsAndPausesNeverJump) {
  const std::vector<int16_t> level(4096, 16384);  // a steady 0.5
  // The largest change allowed between neighbouring frames: a level of 0.5 spread over the whole
  // ramp. The mono voice peaks at about 0.354 per side, which leaves some room.
  const float step = kHalf / kRampFrames;
  // The first frame is compared with the level before this buffer, so a click at the seam between
  // two runs is caught too. Only the left side is read.
  auto maxJump = [](const std::vector<float>& out, float from) {
    float jump = 0.0f, prev = from;
    for (size_t i = 0; i < out.size(); i += 2) {
      jump = std::max(jump, std::fabs(out[i] - prev));
      prev = out[i];
    }
    return jump;
  };
  MixVoice v;
  start(v, level.data(), 4096, 1, 1.0, 0.0, 1.0f, 1.0f, true);
  const float full = kHalf * kMonoShare;
  EXPECT_FLOAT_EQ(left(run(std::span(&v, 1), 1), 0), full);  // from the start: no fade-in

  start(v, level.data(), 4096, 1, 1.0, 100.0, 1.0f, 1.0f, true);  // from partway: fades in
  // Eight frames more than the ramp, so the last one shows the settled level.
  std::vector<float> out = run(std::span(&v, 1), kRampFrames + 8);
  EXPECT_LE(maxJump(out, 0.0f), step);
  EXPECT_FLOAT_EQ(left(out, kRampFrames + 7), full);

  v.gain = 0.0f;  // a volume step down glides
  out = run(std::span(&v, 1), kRampFrames + 8);
  EXPECT_LE(maxJump(out, full), step);
  EXPECT_FLOAT_EQ(left(out, kRampFrames + 7), 0.0f);
  // Zero gain only mutes. The voice stays in use until it is stopped or reaches its end.
  EXPECT_TRUE(v.active);

  v.gain = 1.0f;
  // Brings the level back to full first, because the pause check below measures from there.
  run(std::span(&v, 1), kRampFrames);
  v.paused = true;  // a pause fades out, then holds its place
  out = run(std::span(&v, 1), kRampFrames + 8);
  EXPECT_LE(maxJump(out, full), step);
  // Read once the fade is over, as the place the voice must keep for the next 500 frames.
  const double held = v.position;
  run(std::span(&v, 1), 500);
  EXPECT_EQ(v.position, held);
  v.paused = false;
  out = run(std::span(&v, 1), kRampFrames + 8);
  EXPECT_LE(maxJump(out, 0.0f), step);
  EXPECT_GT(v.position, held);

  stop(v);  // a stop fades out and frees the voice
  out = run(std::span(&v, 1), kRampFrames + 8);
  EXPECT_LE(maxJump(out, full), step);
  EXPECT_FALSE(v.active);
  EXPECT_EQ(left(run(std::span(&v, 1), 4), 3), 0.0f);
}

TEST(VoiceMix, TheSoftLimiterPassesAQuietMixAndBendsALoudOneWithoutAFlatTop) {
  // A 1 kHz-ish sine as a looping clip: 48 samples a cycle.
  std::vector<int16_t> sine(48);
  for (size_t i = 0; i < sine.size(); ++i)
    sine[i] = static_cast<int16_t>(32767.0 * std::sin(6.283185307 * static_cast<double>(i) / 48));
  struct Case {
    const char* what;
    float gain;  // per voice (a mono clip, so x kMonoShare on each side)
    int voices;
  } cases[] = {
      {"under the knee", 0.5f, 1},
      {"a little over", 1.3f, 1},
      {"three loud voices", 4.0f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MixVoice v[3];
    for (int k = 0; k < c.voices; ++k)
      start(v[k], sine.data(), 48, 1, 1.0, 0.0, c.gain, 1.0f, true);
    Limiter limiter = Limiter::forRate(48000);
    const std::vector<float> raw = run(std::span(v, c.voices), 4800);
    for (int k = 0; k < c.voices; ++k)
      start(v[k], sine.data(), 48, 1, 1.0, 0.0, c.gain, 1.0f, true);
    const std::vector<float> out = run(std::span(v, c.voices), 4800, &limiter);
    float rawPeak = 0.0f, peak = 0.0f, lastCyclePeak = 0.0f;
    int flat = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      rawPeak = std::max(rawPeak, std::fabs(raw[i]));
      peak = std::max(peak, std::fabs(out[i]));
      if (i >= out.size() - 96) lastCyclePeak = std::max(lastCyclePeak, std::fabs(out[i]));
      // A hard clip holds the ceiling for several samples in a row.
      if (i >= 2 && std::fabs(out[i]) > 0.99f && out[i] == out[i - 2]) ++flat;
    }
    EXPECT_LT(peak, 1.0f);
    EXPECT_EQ(flat, 0);
    if (rawPeak <= kLimiterKnee) {
      EXPECT_EQ(out, raw);  // untouched
      EXPECT_FALSE(limiter.active());
    } else {
      EXPECT_TRUE(limiter.active());
      // The peaks sit at the knee, not at the ceiling.
      EXPECT_NEAR(lastCyclePeak, kLimiterKnee, 0.01f);
      EXPECT_LE(peak, kLimiterKnee + 1e-6f);
    }
  }
  // The gain comes back once the loud part is over: about 150 ms.
  Limiter limiter = Limiter::forRate(48000);
  limiter.envelope = 4.0f * kLimiterKnee;
  MixVoice quiet;
  start(quiet, sine.data(), 48, 1, 1.0, 0.0, 0.1f, 1.0f, true);
  run(std::span(&quiet, 1), 48000 / 2, &limiter);
  EXPECT_GT(limiter.gain, 0.95f);
  // The clip alone: continuous and monotonic over the knee, odd, never at 1.
  float prev = 0.0f;
  for (float x = 0.0f; x < 8.0f; x += 0.001f) {
    const float y = softClip(x);
    ASSERT_GE(y, prev);
    ASSERT_LT(y - prev, 0.0011f);
    ASSERT_LT(y, 1.0f);
    ASSERT_EQ(softClip(-x), -y);
    prev = y;
  }
  EXPECT_EQ(softClip(NAN), 0.0f);
}

TEST(VoiceMix, AHeldVoiceIsSilent) {
  const std::vector<int16_t> loud(64, 32767);
  std::vector<float> out;
  MixVoice held;  // pitch 0 holds the sound silent where it is
  start(held, loud.data(), 64, 1, 1.0, 10.0, 1.0f, 0.0f, true);
  out = run(std::span(&held, 1), 8);
  for (float s : out) EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(held.position, 10.0);
}

}  // namespace
}  // namespace dg::audio_mix
