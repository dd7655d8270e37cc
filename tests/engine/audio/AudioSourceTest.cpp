#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CheckFailure.h"
#include "FrameStepper.h"
#include "LogCounter.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace dg {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// 4100 frames at 8000 Hz: 0.5125 s, i.e. 30.75 frames at pitch 1, so the end falls mid-frame.
std::unique_ptr<AudioClip> makeClip(const char* name, size_t frames = 4100) {
  return AudioClip::fromSamples(name, std::vector<int16_t>(frames, 1000), 1, 8000);
}

// A headless scene with the sound system, run twice: silent (no device) and on SDL's dummy
// output (the test main sets SDL_AUDIODRIVER=dummy), which must give the same answers.
class AudioWorld : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    Audio::init(GetParam());
    scene.activate();
  }
  void TearDown() override { Audio::shutdown(); }

  AudioSource* source(const AudioSourceDesc& desc = {}, const char* name = "Speaker") {
    return scene.createObject(name)->addComponent<AudioSource>(desc);
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) dgtest::stepFrame(frameClock, scene, kDt);
  }

  dgtest::EngineReset reset;
  Scene scene{0, "audio"};
  FrameClock frameClock;
  std::unique_ptr<AudioClip> clip = makeClip("beep");
};

TEST_P(AudioWorld, PlayingFollowsOurClockTimesPitch) {
  struct Case {
    float pitch;
    int lastPlayingFrame;  // clip length / (dt x pitch), rounded down
  } cases[] = {
      {1.0f, 30},  // 30.75 frames
      {2.0f, 15},  // 15.375
      {0.5f, 61},  // 61.5
      {3.0f, 10},  // 10.25
  };
  for (const Case& c : cases) {
    AudioSource* s = source({.clip = clip.get(), .pitch = c.pitch});
    s->play();
    EXPECT_TRUE(s->isPlaying());
    step(c.lastPlayingFrame);
    EXPECT_TRUE(s->isPlaying()) << "pitch " << c.pitch;
    EXPECT_NEAR(s->time(), c.lastPlayingFrame * kDt * c.pitch, 1e-4f);
    step();
    EXPECT_FALSE(s->isPlaying()) << "pitch " << c.pitch;
    EXPECT_EQ(s->time(), 0.0f);
  }
  EXPECT_EQ(Audio::busyVoices(), 0);  // finished sounds give their voices back
}

TEST_P(AudioWorld, PitchChangeMidwayAndZeroPitchHolds) {
  AudioSource* s = source({.clip = clip.get()});
  s->play();
  step(15);  // 0.25 s at pitch 1
  s->setPitch(0.0f);
  step(100);
  EXPECT_TRUE(s->isPlaying());  // held, not finished
  EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
  s->setPitch(2.0f);  // 0.2625 s left: 7.875 frames
  step(7);
  EXPECT_TRUE(s->isPlaying());
  step();
  EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioWorld, LoopWrapsAndPlayRestarts) {
  AudioSource* s = source({.clip = clip.get(), .loop = true});
  s->play();
  step(45);  // 0.75 s into a 0.5125 s loop
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.75f - 0.5125f, 1e-4f);

  s->play();  // a channel replays from the start
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);

  s->pause();
  EXPECT_FALSE(s->isPlaying());
  step(20);
  s->unPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);  // paused time doesn't count

  s->stop();
  EXPECT_FALSE(s->isPlaying());
  step(100);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Audio::busyVoices(), 0);
}

TEST_P(AudioWorld, StopThenOneShotPlaysOneSoundPerChannel) {
  auto tick = makeClip("tick", 800);     // 0.1 s: 6 frames
  auto chime = makeClip("chime", 1600);  // 0.2 s: 12 frames
  AudioSource* fx = source({.group = AudioGroup::Effect}, "SoundEffect");
  AudioSource* fx2 = source({.group = AudioGroup::Effect}, "SoundEffect2");

  fx->playOneShot(tick.get());
  fx->playOneShot(chime.get());
  EXPECT_EQ(fx->oneShotsPlaying(), 2);  // plain one-shots layer
  EXPECT_FALSE(fx->isPlaying());        // one-shots aren't the source's clip

  fx2->playOneShot(chime.get());
  fx->stop();  // the channel idiom: stop, then one-shot
  fx->playOneShot(tick.get());
  EXPECT_EQ(fx->oneShotsPlaying(), 1);
  EXPECT_EQ(fx2->oneShotsPlaying(), 1);  // the other channel is untouched

  step(6);
  EXPECT_EQ(fx->oneShotsPlaying(), 0);   // 0.1 s tick is over
  EXPECT_EQ(fx2->oneShotsPlaying(), 1);  // chime still has 0.1 s
  step(6);
  EXPECT_EQ(fx2->oneShotsPlaying(), 0);

  // More one-shots than a source keeps: the oldest gives way, the count stays at the cap.
  for (int i = 0; i < AudioSource::kMaxOneShots + 3; ++i) fx->playOneShot(chime.get());
  EXPECT_EQ(fx->oneShotsPlaying(), AudioSource::kMaxOneShots);
}

TEST_P(AudioWorld, GainIsVolumeTimesMixerGroup) {
  AudioSource* music = source({.clip = clip.get(), .volume = 0.5f, .group = AudioGroup::Music});
  AudioSource* motor = source({.clip = clip.get(), .volume = 1.0f, .group = AudioGroup::Motor});
  Audio::mixer().setFloat("Master", -20.0f);
  Audio::mixer().setFloat("MusicVolume", -20.0f);
  EXPECT_NEAR(music->effectiveGain(), 0.5f * 0.01f, 1e-6f);
  EXPECT_NEAR(motor->effectiveGain(), 0.1f, 1e-6f);
  Audio::mixer().setFloat("MotorVolume", -80.0f);
  EXPECT_EQ(motor->effectiveGain(), 0.0f);

  motor->setMute(true);
  Audio::mixer().setFloat("MotorVolume", 0.0f);
  EXPECT_EQ(motor->effectiveGain(), 0.0f);

  // Silence doesn't stop the clock: a muted sound still ends on time.
  motor->play();
  step(31);
  EXPECT_FALSE(motor->isPlaying());
}

TEST_P(AudioWorld, OutOfRangeSettingsAreClampedOrKept) {
  AudioSource* s = source();
  test::LogCounter log;
  s->setVolume(1.7f);
  EXPECT_EQ(s->volume(), 1.0f);
  s->setVolume(-1.0f);
  EXPECT_EQ(s->volume(), 0.0f);
  s->setVolume(0.3f);
  EXPECT_THAT(dgtest::failedCheck([&] { s->setVolume(NAN); }), testing::HasSubstr("volume"));
  EXPECT_EQ(s->volume(), 0.3f);
  s->setPitch(-2.0f);
  EXPECT_EQ(s->pitch(), 0.0f);
  s->setPitch(9.0f);
  EXPECT_EQ(s->pitch(), 3.0f);
  EXPECT_THAT(dgtest::failedCheck([&] { s->setPitch(NAN); }), testing::HasSubstr("pitch"));
  EXPECT_EQ(s->pitch(), 3.0f);
  EXPECT_EQ(log.warnings, 0);

  s->play();  // no clip: nothing happens
  EXPECT_FALSE(s->isPlaying());
  s->playOneShot(nullptr);
  EXPECT_EQ(s->oneShotsPlaying(), 0);
}

TEST_P(AudioWorld, EnableDisableAndPlayOnAwake) {
  GameObject* go = scene.createObject("Music");
  go->setActive(false);
  AudioSource* s = go->addComponent<AudioSource>(
      AudioSourceDesc{.clip = clip.get(), .loop = true, .playOnAwake = true});
  EXPECT_FALSE(s->isPlaying());
  go->setActive(true);
  EXPECT_TRUE(s->isPlaying());
  step(10);
  s->setEnabled(false);
  EXPECT_FALSE(s->isPlaying());

  test::LogCounter log;
  s->play();  // disabled sources don't play
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(log.warnings, 1);
  s->setEnabled(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_P(AudioWorld, DestroyingAClipOrSourceMidPlayIsSafe) {
  auto doomed = makeClip("doomed");
  AudioSource* a = source({.clip = doomed.get(), .loop = true});
  AudioSource* b = source();
  a->play();
  b->playOneShot(doomed.get());
  step(2);
  doomed.reset();
  EXPECT_FALSE(a->isPlaying());
  step(2);
  EXPECT_EQ(a->clip(), nullptr);
  EXPECT_EQ(b->oneShotsPlaying(), 0);
  EXPECT_EQ(Audio::busyVoices(), 0);

  a->setClip(clip.get());
  a->play();
  GameObject::destroy(&a->gameObject());
  step();
  EXPECT_EQ(Audio::busyVoices(), 0);
}

TEST_P(AudioWorld, MoreSoundsThanVoicesKeepTheirClocks) {
  std::vector<AudioSource*> sources;
  for (int i = 0; i < Audio::kVoiceCount + 8; ++i)
    sources.push_back(source({.clip = clip.get(), .loop = true}));
  test::LogCounter log;
  for (AudioSource* s : sources) s->play();
  EXPECT_EQ(log.warnings, 1);  // said once, not per stolen voice
  EXPECT_EQ(Audio::busyVoices(), Audio::kVoiceCount);
  step(5);
  for (AudioSource* s : sources) EXPECT_TRUE(s->isPlaying());

  // Free some voices: the sounds without one take them back at their current position.
  for (int i = 0; i < 16; ++i) sources[static_cast<size_t>(i)]->stop();
  step();
  EXPECT_EQ(Audio::busyVoices(), Audio::kVoiceCount - 8);
}

INSTANTIATE_TEST_SUITE_P(Output, AudioWorld, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                           return i.param ? "DummyDevice" : "Silent";
                         });

TEST(AudioInit, RunsOnTheDummyOutputAndSilent) {
  // The test main sets SDL_AUDIODRIVER=dummy, so "a device" is SDL's silent output here.
  test::LogCounter log;
  Audio::init(true);
  EXPECT_TRUE(Audio::initialised());
  EXPECT_TRUE(Audio::hasOutput());
  EXPECT_LE(log.warnings, 1);

  Audio::init(false);  // again: re-initialises silent, no warning
  EXPECT_FALSE(Audio::hasOutput());
  EXPECT_FALSE(Audio::hasDevice());

  Scene scene(0, "s");
  scene.activate();
  auto clip = makeClip("c");
  AudioSource* s =
      scene.createObject("x")->addComponent<AudioSource>(AudioSourceDesc{.clip = clip.get()});
  s->play();
  EXPECT_EQ(Audio::busyVoices(), 1);

  // Shut down mid-play: clocks carry on without a device and the sound still ends on time.
  Audio::shutdown();
  EXPECT_FALSE(Audio::hasOutput());
  EXPECT_EQ(Audio::busyVoices(), 0);
  for (int i = 0; i < 30; ++i) Audio::update(kDt);
  EXPECT_TRUE(s->isPlaying());
  Audio::update(kDt);
  EXPECT_FALSE(s->isPlaying());
  s->play();
  EXPECT_TRUE(s->isPlaying());
  Audio::update(NAN);  // a garbage frame time advances nothing
  EXPECT_EQ(s->time(), 0.0f);
  Audio::shutdown();  // twice is harmless
}

}  // namespace
}  // namespace dg
