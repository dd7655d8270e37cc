// The loudness meter against BS.1770's own reference points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/Loudness.h"

namespace dg::loudness {
namespace {

std::vector<float> sine(double hz, double amplitude, double seconds, int rate, int channels) {
  std::vector<float> s;
  const auto n = static_cast<size_t>(seconds * rate);
  for (size_t i = 0; i < n; ++i) {
    const auto v = static_cast<float>(amplitude * std::sin(6.283185307179586 * hz * i / rate));
    for (int c = 0; c < channels; ++c) s.push_back(v);
  }
  return s;
}

TEST(Loudness, MeetsTheReferenceSineAndGatesSilence) {
  struct Case {
    const char* what;
    double hz, amplitude;
    int rate, channels;
    double lufs;
  } cases[] = {
      // The standard's calibration: a full-scale 997 Hz sine in one channel reads -3.01.
      {"reference, 48 kHz", 997.0, 1.0, 48000, 1, -3.01},
      {"reference at 22050 Hz", 997.0, 1.0, 22050, 1, -3.01},
      {"both channels add 3 dB", 997.0, 1.0, 48000, 2, 0.0},
      {"20 dB down", 997.0, 0.1, 48000, 1, -23.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> s = sine(c.hz, c.amplitude, 3.0, c.rate, c.channels);
    EXPECT_NEAR(integrated(s, c.channels, c.rate), c.lufs, c.hz < 100 ? 1.5 : 0.1);
  }
  // The low cut: a 25 Hz rumble counts for far less than the same level at 1 kHz.
  EXPECT_LT(integrated(sine(25.0, 1.0, 3.0, 48000, 1), 1, 48000), -3.01 - 6.0);
  // Silence after the sound: the gated figure keeps about the sound's loudness (only the blocks
  // across the edge count it in), the plain mean halves (3 dB).
  std::vector<float> s = sine(997.0, 0.5, 4.0, 48000, 1);
  const double alone = integrated(s, 1, 48000);
  s.resize(s.size() * 2, 0.0f);
  EXPECT_NEAR(integrated(s, 1, 48000), alone, 0.3);
  EXPECT_NEAR(ungated(s, 1, 48000), alone - 3.01, 0.1);
  EXPECT_EQ(integrated(std::vector<float>(48000, 0.0f), 1, 48000), kSilent);
  EXPECT_EQ(integrated({}, 2, 48000), kSilent);
}

}  // namespace
}  // namespace dg::loudness
