// The synthesised car loops: headroom, no DC, a seamless loop point and the clips themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/audio/CarSounds.h"
#include "engine/audio/AudioClip.h"

namespace {

struct LoopCase {
  const char* name;
  std::vector<float> (*make)();
  float minRms;
};

TEST(CarSounds, LoopsHaveHeadroomNoOffsetAndNoStepAtTheLoopPoint) {
  const LoopCase cases[] = {
      {"engine", [] { return content::engineLoopSamples(); }, 0.12f},
      {"engine coasting", [] { return content::engineLoopSamples(0, false); }, 0.12f},
      {"eight under load", [] { return content::engineLoopSamples(2, true); }, 0.12f},
      {"racer coasting", [] { return content::engineLoopSamples(3, false); }, 0.12f},
      {"screech", content::screechLoopSamples, 0.1f}};
  for (const LoopCase& c : cases) {
    const std::vector<float> s = c.make();
    ASSERT_EQ(s.size(), static_cast<size_t>(content::kCarSoundRate)) << c.name;  // one second
    double sum = 0.0, sq = 0.0;
    float peak = 0.0f, largestStep = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
      ASSERT_TRUE(std::isfinite(s[i])) << c.name << " sample " << i;
      sum += s[i];
      sq += static_cast<double>(s[i]) * s[i];
      peak = std::max(peak, std::fabs(s[i]));
      if (i > 0) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    }
    const double n = static_cast<double>(s.size());
    EXPECT_LE(peak, 0.71f) << c.name;                  // room for the mixer and the other sounds
    EXPECT_GT(std::sqrt(sq / n), c.minRms) << c.name;  // audible, not a whisper
    EXPECT_LT(std::fabs(sum / n), 1e-3) << c.name;
    // Wrapping from the last sample to the first is a step like any other inside the loop,
    // and the waveform's slope carries on across it.
    const float seam = std::fabs(s.front() - s.back());
    EXPECT_LE(seam, largestStep) << c.name;
    const float slopeIn = s[1] - s[0], slopeOut = s.back() - s[s.size() - 2];
    EXPECT_LE(std::fabs(slopeIn - slopeOut), 2.0f * largestStep) << c.name;
  }
}

TEST(CarSounds, ClipsAreMadeOnceAtTheLoopRate) {
  const content::CarSounds& a = content::carSounds();
  const content::CarSounds& b = content::carSounds();
  ASSERT_NE(a.Engine, nullptr);
  ASSERT_NE(a.EngineCoast, nullptr);
  ASSERT_NE(a.Screech, nullptr);
  EXPECT_EQ(a.Engine, b.Engine);
  // Each car its own engine, the screech shared.
  const content::CarSounds& other = content::carSounds(2);
  EXPECT_NE(other.Engine, a.Engine);
  EXPECT_EQ(other.Screech, a.Screech);
  EXPECT_EQ(&content::carSounds(99), &content::carSounds(content::kEngineCount - 1));
  for (const dg::AudioClip* clip : {a.Engine, a.EngineCoast, a.Screech}) {
    EXPECT_EQ(clip->sampleRate(), content::kCarSoundRate);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_NEAR(clip->length(), 1.0, 1e-9);
  }
}

}  // namespace
