#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "CheckFailure.h"
#include "LogCounter.h"
#include "engine/audio/AudioMixer.h"

namespace dg {
namespace {

TEST(AudioMixer, DecibelsMapToGain) {
  struct Case {
    float db;
    float gain;
  } cases[] = {
      {0.0f, 1.0f},          // unity
      {-20.0f, 0.1f},        // one decade down
      {-40.0f, 0.01f},       // the music slider at 0.5
      {-6.0206f, 0.5f},      // half amplitude
      {20.0f, 10.0f},        // the top of the range
      {-79.9f, 1.0115e-4f},  // just above silence still sounds
      {-80.0f, 0.0f},        // silence, exactly
      {-200.0f, 0.0f},       // far below silence
      {NAN, 0.0f},           // garbage reads as silence
  };
  for (const Case& c : cases)
    EXPECT_NEAR(AudioMixer::decibelsToGain(c.db), c.gain, c.gain * 1e-3f + 1e-7f) << "dB " << c.db;
}

TEST(AudioMixer, GroupsMultiplyUnderMaster) {
  AudioMixer m;
  ASSERT_TRUE(m.setFloat("Master", -20.0f));
  ASSERT_TRUE(m.setFloat("MusicVolume", -20.0f));
  ASSERT_TRUE(m.setFloat("MotorVolume", 0.0f));
  ASSERT_TRUE(m.setFloat("EffectVolume", -80.0f));
  EXPECT_NEAR(m.gain(AudioGroup::Master), 0.1f, 1e-6f);
  EXPECT_NEAR(m.gain(AudioGroup::Music), 0.01f, 1e-6f);
  EXPECT_NEAR(m.gain(AudioGroup::Motor), 0.1f, 1e-6f);
  EXPECT_EQ(m.gain(AudioGroup::Effect), 0.0f);

  // Master at silence silences everything, whatever the groups say.
  m.setFloat("Master", -80.0f);
  for (AudioGroup g :
       {AudioGroup::Master, AudioGroup::Music, AudioGroup::Motor, AudioGroup::Effect})
    EXPECT_EQ(m.gain(g), 0.0f);
}

TEST(AudioMixer, ParametersReadBackAndRejectBadInput) {
  AudioMixer m;
  test::LogCounter log;
  float out = 123.0f;
  EXPECT_TRUE(m.getFloat("MusicVolume", out));
  EXPECT_EQ(out, 0.0f);  // a new mixer starts at 0 dB

  m.setFloat("MusicVolume", -40.0f);
  ASSERT_TRUE(m.getFloat("MusicVolume", out));
  EXPECT_EQ(out, -40.0f);

  struct Case {
    const char* name;
    float db;
    const char* check;  // the failed check, or "" when the call is accepted
    float stored;
  } cases[] = {
      {"MusicVolume", -500.0f, "", -80.0f},              // clamped to silence
      {"MusicVolume", 60.0f, "", 20.0f},                 // clamped to the top
      {"MusicVolume", NAN, "not a number", 20.0f},       // kept
      {"Music", -10.0f, "no exposed parameter", 20.0f},  // a typo in our own code
      {"", -10.0f, "no exposed parameter", 20.0f},
  };
  for (const Case& c : cases) {
    bool accepted = false;
    EXPECT_THAT(dgtest::failedCheck([&] { accepted = m.setFloat(c.name, c.db); }),
                testing::HasSubstr(c.check))
        << c.name << " " << c.db;
    EXPECT_EQ(accepted, *c.check == '\0') << c.name << " " << c.db;
    ASSERT_TRUE(m.getFloat("MusicVolume", out));
    EXPECT_EQ(out, c.stored) << c.name << " " << c.db;
  }
  EXPECT_EQ(log.lines(), 0);
  EXPECT_FALSE(m.getFloat("Volume", out));

  m.reset();
  ASSERT_TRUE(m.getFloat("MusicVolume", out));
  EXPECT_EQ(out, 0.0f);
}

}  // namespace
}  // namespace dg
