// Track 2 loaded whole through the engine, headless: the car audio is there, its engine is the
// sound manager's MotorBox, it revs with the car and winds down at the race end, and the screech
// follows the slides.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Assets/CarAudioManager.h"
#include "Assets/CarVoice.h"
#include "Assets/DriftTraces.h"
#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/SoundManager.h"
#include "GameContext.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"

namespace {

namespace fs = std::filesystem;

class CarAudioScene : public ::testing::Test {
 protected:
  gametest::GameContext game{"caraudio"};

  void start(bool autopilot = false) {
    dg::EngineOptions o = game.raceOptions();
    o.autopilot = autopilot;
    ASSERT_TRUE(game.start(o));
  }
  void run(double seconds) { game.run(seconds); }
};

TEST_F(CarAudioScene, EngineRevsWithTheCarAndWindsDownAtTheRaceEnd) {
  start();
  run(0.1);
  CarAudioManager* audio = CarAudioManager::instance.get();
  ASSERT_NE(audio, nullptr);
  dg::AudioSource* motor = audio->Motor.get();
  ASSERT_NE(motor, nullptr);
  ASSERT_NE(audio->Tires.get(), nullptr);
  EXPECT_EQ(audio->Player, &PlayerSO::asset());
  EXPECT_TRUE(motor->isPlaying());
  EXPECT_EQ(motor->group(), dg::AudioGroup::Motor);
  EXPECT_EQ(audio->Tires->group(), dg::AudioGroup::Effect);
  EXPECT_FALSE(audio->Tires->isPlaying());
  ASSERT_NE(SoundManager::instance.get(), nullptr);
  EXPECT_EQ(SoundManager::instance->MotorBox.get(), motor);

  // Push the car along as if the race were on; the engine follows the speed.
  PlayerSO& record = PlayerSO::asset();
  ASSERT_GT(record.maxSpeed, 0.0f);
  const float idle = motor->pitch();
  run(2.0);
  record.speed = record.maxSpeed;
  run(0.2);  // the driving component may rewrite speed; the pitch only needs to have risen
  EXPECT_GT(motor->pitch(), idle);

  GameManager* race = GameManager::instance.get();
  ASSERT_NE(race, nullptr);
  race->GameOver();
  run(1.5);
  EXPECT_NEAR(motor->pitch(), 0.4f, 1e-3f);
  run(1.0);
  EXPECT_NEAR(motor->pitch(), 0.4f, 1e-3f);
  // What is heard of it: the loaded voice has faded out with the wind-down and the coasting one
  // idles, rather than a 28 Hz rumble through the result screen.
  CarVoice* voice = audio->gameObject().getComponent<CarVoice>();
  ASSERT_NE(voice, nullptr);
  EXPECT_LT(motor->volume(), 0.01f);
  EXPECT_NEAR(voice->Coast->pitch(), voice->idlePitch, 1e-3f);
  EXPECT_NEAR(voice->Coast->volume(), voice->motorVolume * voice->idleLevel, 0.01f);
}

TEST_F(CarAudioScene, TheCarsOwnDriftsSwitchTheScreech) {
  start(true);
  run(0.1);
  CarAudioManager* audio = CarAudioManager::instance.get();
  ASSERT_NE(audio, nullptr);
  dg::AudioSource* tires = audio->Tires.get();
  ASSERT_NE(tires, nullptr);
  dg::GameObject* car = dg::SceneManager::activeScene()->find("PlayerCar", false);
  ASSERT_NE(car, nullptr);
  DriftTraces* traces = car->getComponent<DriftTraces>();
  ASSERT_NE(traces, nullptr);
  // The autopilot drives and drifts now and then: the screech speaks while the car slides wide
  // (never louder than the voice's ceiling) and is silent (yet still playing) once a drift has
  // been over for the 0.3 s fade.
  CarVoice* voice = audio->gameObject().getComponent<CarVoice>();
  ASSERT_NE(voice, nullptr);
  int driftFrames = 0, quietFrames = 0, silentChecks = 0, heardFrames = 0;
  for (int frame = 0; frame < 90 * 60 && (driftFrames < 30 || silentChecks < 10); ++frame) {
    game.frame();
    EXPECT_LE(tires->volume(), voice->screechVolume + 1e-6f);
    if (traces->enabled()) {
      ++driftFrames;
      quietFrames = 0;
      EXPECT_TRUE(tires->isPlaying());
      heardFrames += tires->volume() > 0.05f ? 1 : 0;
    } else if (driftFrames > 0 && ++quietFrames >= 19) {
      ++silentChecks;
      EXPECT_EQ(tires->volume(), 0.0f);
      EXPECT_TRUE(tires->isPlaying());
    }
  }
  EXPECT_GT(heardFrames, 0) << "no slide was ever heard";
  EXPECT_GT(driftFrames, 0) << "the autopilot never drifted";
  EXPECT_GT(silentChecks, 0) << "no drift was ever over for long";
}

}  // namespace
