#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CheckFailure.h"
#include "engine/audio/Synth.h"

namespace dg::synth {
namespace {

// Each cycle rises through zero once, so over one second the count is close to the frequency. A
// wave that starts at 0 has no negative sample before it, so that first rise isn't counted and
// callers allow a small tolerance.
int risingZeroCrossings(const std::vector<float>& s) {
  int n = 0;
  for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0.0f && s[i] >= 0.0f) ? 1 : 0;
  return n;
}

TEST(Synth, TonesHaveTheirLengthPitchAndLevel) {
  struct Case {
    Wave wave;
    float hz;
  } cases[] = {
      {Wave::Sine, 440.0f}, {Wave::Square, 100.0f}, {Wave::Saw, 250.0f}, {Wave::Triangle, 1000.0f}};
  for (const Case& c : cases) {
    const auto s =
        tone({.wave = c.wave, .frequency = c.hz, .seconds = 1.0f, .amplitude = 0.5f}, 22050);
    ASSERT_EQ(s.size(), 22050u);
    EXPECT_NEAR(risingZeroCrossings(s), c.hz, 1.0) << static_cast<int>(c.wave);
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.48f, 0.05f);  // band-limited corners round off a little
  }
  // A glide from 200 to 600 Hz averages 400 cycles a second.
  const auto glide = tone({.frequency = 200.0f, .frequencyEnd = 600.0f, .seconds = 1.0f}, 22050);
  EXPECT_NEAR(risingZeroCrossings(glide), 400, 2);
  for (const float bad : {NAN, -1.0f})
    EXPECT_THAT(dgtest::failedCheck([&] { (void)tone({.frequency = bad}, 22050); }),
                testing::HasSubstr("tone frequencies"))
        << bad;
}

// Power of s at f Hz (Goertzel), relative to the whole buffer's.
double powerAt(const std::vector<float>& s, double f, int rate) {
  const double k = 2.0 * std::cos(6.283185307179586 * f / rate);
  double s1 = 0.0, s2 = 0.0, total = 0.0;
  for (float v : s) {
    const double s0 = v + k * s1 - s2;
    s2 = s1;
    s1 = s0;
    total += static_cast<double>(v) * v;
  }
  return (s1 * s1 + s2 * s2 - k * s1 * s2) / (total * static_cast<double>(s.size()) / 2.0);
}

TEST(Synth, SquaresAndSawsAreBandLimited) {
  // A 1800 Hz square at 22050 Hz: its 7th harmonic (12.6 kHz) is past the Nyquist rate and a
  // naive square folds it back to 9450 Hz, between the real harmonics. Here nothing is there,
  // and nothing sounds above the band ceiling.
  struct Case {
    Wave wave;
    double alias;  // where the first harmonic over Nyquist would fold to
    double real;   // a harmonic that belongs
  } cases[] = {{Wave::Square, 22050 - 7 * 1800.0, 1800.0 * 3},
               {Wave::Saw, 22050 - 7 * 1800.0, 1800.0 * 2},
               {Wave::Triangle, 22050 - 7 * 1800.0, 1800.0 * 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.wave));
    const auto s = tone({.wave = c.wave, .frequency = 1800.0f, .seconds = 1.0f}, 22050);
    EXPECT_LT(powerAt(s, c.alias, 22050), 1e-7);
    EXPECT_GT(powerAt(s, c.real, 22050), 1e-4);
    // No step sharper than the band allows: a naive square jumps by twice its amplitude.
    float step = 0.0f;
    for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
    EXPECT_LT(step, 0.75f);
  }
}

TEST(Synth, NoiseIsSeededAndFiltered) {
  const auto a = noise(0.5f, 0.8f, 42, 22050);
  EXPECT_EQ(a, noise(0.5f, 0.8f, 42, 22050));
  EXPECT_NE(a, noise(0.5f, 0.8f, 43, 22050));
  for (float v : a) ASSERT_LE(std::fabs(v), 0.8f);
  // A low-pass leaves far fewer zero crossings.
  EXPECT_LT(risingZeroCrossings(noise(0.5f, 0.8f, 42, 22050, 500.0f)), risingZeroCrossings(a) / 2);
}

TEST(Synth, EnvelopeAndFadesShapeTheLevel) {
  std::vector<float> s(1000, 1.0f);  // 1 s at 1000 Hz
  // At 1000 Hz an index is a millisecond: attack ends at 100, decay at 200, and the release starts
  // at 800. Index 900 is half of the 0.5 sustain, 0.25.
  applyEnvelope(s, {.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.2f}, 1000);
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_NEAR(s[50], 0.5f, 1e-3f);    // halfway up the attack
  EXPECT_NEAR(s[100], 1.0f, 1e-3f);   // peak
  EXPECT_NEAR(s[150], 0.75f, 1e-3f);  // halfway down the decay
  EXPECT_NEAR(s[500], 0.5f, 1e-3f);   // sustain
  EXPECT_NEAR(s[900], 0.25f, 1e-2f);  // halfway through the release
  EXPECT_LT(s[999], 0.01f);

  std::vector<float> f(100, 1.0f);
  // 0.01 s is 10 samples at each end, so the middle keeps its level.
  fadeEdges(f, 0.01f, 1000);
  EXPECT_EQ(f.front(), 0.0f);
  EXPECT_EQ(f.back(), 0.0f);
  EXPECT_EQ(f[50], 1.0f);

  std::vector<float> mix = {1.0f};
  // The target grows to fit: 1 + 0.5 = 1.5, then a new 0.5. The next call starts at index 3 and
  // leaves a zero at index 2.
  mixInto(mix, std::vector<float>{1.0f, 1.0f}, 0.5f, 0);
  mixInto(mix, std::vector<float>{1.0f}, 1.0f, 3);
  EXPECT_EQ(mix, (std::vector<float>{1.5f, 0.5f, 0.0f, 1.0f}));
  // Scales by 0.9 / 1.5, which brings the loudest sample to 0.9.
  normalize(mix, 0.9f);
  EXPECT_FLOAT_EQ(mix[0], 0.9f);
}

}  // namespace
}  // namespace dg::synth
