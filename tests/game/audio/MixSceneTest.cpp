// What the player hears, mixed offline frame by frame through the same mixer the sound device
// runs: the garage, a race and its result screen at one loudness, a race that never reaches the
// limiter, and a pause that silences the car while the music goes on softer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Assets/CarAudioManager.h"
#include "Assets/CarVoice.h"
#include "Assets/GameManager.h"
#include "Assets/SettingsManager.h"
#include "Assets/SoundManager.h"
#include "GameContext.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Loudness.h"
#include "engine/audio/VoiceMix.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"

namespace {

class MixScene : public ::testing::Test {
 protected:
  gametest::GameContext game{"mix"};
  std::vector<float> heard;  // stereo, 48 kHz

  void start(dg::EngineOptions o) {
    ASSERT_TRUE(game.start(o));
    // The sound the device would play, mixed here on demand (the desktop mixer; the browser's
    // Web Audio mixes by itself).
    if (!dg::Audio::initOffline()) GTEST_SKIP() << "no offline mixer in this build";
    ASSERT_EQ(dg::Audio::outputRate(), 48000);
  }
  // Steps the game and keeps what the mixer made of each frame.
  void run(double seconds, bool keep = true) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    std::vector<float> buffer(2 * 800);
    for (int i = 0; i < frames; ++i) {
      game.frame();
      ASSERT_TRUE(dg::Audio::render(buffer));
      if (keep) heard.insert(heard.end(), buffer.begin(), buffer.end());
    }
  }
  double lufs() const { return dg::loudness::integrated(heard, 2, 48000); }
  float peak() const {
    float p = 0.0f;
    for (float v : heard) p = std::max(p, std::fabs(v));
    return p;
  }
};

TEST_F(MixScene, GarageRaceAndResultSitWithin3DbAndTheRaceStaysUnderTheLimiter) {
  start(game.sceneOptions(1));
  if (IsSkipped()) return;
  run(1.0, false);
  run(12.0);
  const double garage = lufs();
  game.stop();
  heard.clear();

  start(game.raceOptions());
  if (IsSkipped()) return;
  run(12.0, false);  // the intro and the countdown
  run(40.0);
  const double race = lufs();
  const float racePeak = peak();
  heard.clear();
  GameManager* gm = GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  gm->GameOver();
  run(1.5, false);  // the engine winds down
  run(10.0);        // the result card and its prize count
  const double result = lufs();

  RecordProperty("garage_lufs", std::to_string(garage));
  RecordProperty("race_lufs", std::to_string(race));
  RecordProperty("result_lufs", std::to_string(result));
  std::printf("loudness: garage %.1f, race %.1f, result %.1f LUFS; race peak %.1f dBFS\n", garage,
              race, result, 20.0 * std::log10(racePeak));
  const double lo = std::min({garage, race, result}), hi = std::max({garage, race, result});
  EXPECT_LE(hi - lo, 3.0) << "garage " << garage << ", race " << race << ", result " << result;
  EXPECT_GT(lo, -30.0);  // and not all quiet
  EXPECT_LT(racePeak, dg::audio_mix::kLimiterKnee);
}

TEST_F(MixScene, ThePauseHoldsTheCarsVoicesAndTheMusicGoesOnSofter) {
  start(game.raceOptions());
  if (IsSkipped()) return;
  run(25.0, false);  // well into the race: engine and (now and then) the screech
  CarAudioManager* audio = CarAudioManager::instance.get();
  ASSERT_NE(audio, nullptr);
  CarVoice* voice = audio->gameObject().getComponent<CarVoice>();
  ASSERT_NE(voice, nullptr);
  dg::AudioSource* motor = audio->Motor.get();
  dg::AudioSource* coast = voice->Coast.get();
  dg::AudioSource* tires = audio->Tires.get();
  dg::AudioSource* music = SoundManager::instance->MusicBox.get();
  ASSERT_TRUE(motor && coast && tires && music);
  SettingsManager* settings = game.first<SettingsManager>(true);
  ASSERT_NE(settings, nullptr);
  // The autopilot slides now and then: pause in the middle of a screech when there is one.
  for (int i = 0; i < 20 * 60 && tires->volume() < 0.05f; ++i) run(1.0 / 60.0, false);
  const float musicVolume = music->volume();
  run(0.5);
  ASSERT_GT(peak(), 0.01f);

  settings->StopGame();
  run(0.1, false);
  const float motorAt = motor->time(), coastAt = coast->time(), tiresAt = tires->time();
  EXPECT_TRUE(motor->isPaused());
  EXPECT_TRUE(coast->isPaused());
  EXPECT_TRUE(tires->isPaused());
  EXPECT_FLOAT_EQ(music->volume(), musicVolume * SettingsManager::kPausedMusic);
  // Without the music (its own group), a paused race is silent once the button's click is over.
  dg::Audio::mixer().setFloat("MusicVolume", dg::AudioMixer::kMinDecibels);
  run(0.3, false);
  heard.clear();
  run(2.0);
  EXPECT_EQ(peak(), 0.0f);
  EXPECT_EQ(motor->time(), motorAt);
  EXPECT_EQ(coast->time(), coastAt);
  EXPECT_EQ(tires->time(), tiresAt);

  dg::Audio::mixer().setFloat("MusicVolume", 0.0f);
  settings->ResumeGame();
  heard.clear();
  run(0.5);
  EXPECT_FALSE(motor->isPaused());
  EXPECT_FALSE(tires->isPaused());
  EXPECT_FLOAT_EQ(music->volume(), musicVolume);
  EXPECT_GT(peak(), 0.01f);
  // Back where it was: the engine loop went on from its paused place.
  const float moved = std::fmod(motor->time() - motorAt + 1.0f, 1.0f);
  EXPECT_GT(moved, 0.2f);
  EXPECT_LT(moved, 0.9f);

  // The race ending behind the pause card halves the music; resuming keeps that.
  settings->StopGame();
  run(0.1, false);
  ASSERT_NE(GameManager::instance.get(), nullptr);
  GameManager::instance->GameOver();
  settings->ResumeGame();
  EXPECT_FLOAT_EQ(music->volume(), musicVolume * 0.5f);
}

}  // namespace
