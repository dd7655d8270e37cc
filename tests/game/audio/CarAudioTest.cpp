// The car audio on a bare scene: the engine pitch against speed, the screech switched by drift
// start and end, pause, the race end and the manager's guards.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Assets/CarAudioManager.h"
#include "Assets/DriftTraces.h"
#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "FrameStepper.h"
#include "GameContext.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct CarAudio : ::testing::Test {
  gametest::StateReset reset;
  std::unique_ptr<dg::AudioClip> clip =
      dg::AudioClip::fromFloats("loop", std::vector<float>(2205, 0.1f), 1, 22050);
  dg::Scene scene{2, "audio"};
  PlayerSO record;
  CarAudioManager* audio = nullptr;
  dg::AudioSource* motor = nullptr;
  dg::AudioSource* tires = nullptr;

  void SetUp() override {
    dg::Random::seed(3);
    record.maxSpeed = 40.0f;
    dg::GameObject* go = scene.createObject("CarAudio");
    audio = go->addComponent<CarAudioManager>();
    motor = go->addComponent<dg::AudioSource>(dg::AudioSourceDesc{clip.get()});
    tires = go->addComponent<dg::AudioSource>(dg::AudioSourceDesc{clip.get()});
    audio->Player = &record;
    audio->Motor = motor;
    audio->Tires = tires;
  }
  void begin() {
    scene.activate();
    dgtest::stepFrame(scene);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) dgtest::stepFrame(scene);
  }
};

TEST_F(CarAudio, FirstFrameStartsTheEngineLoopAndReadiesASilentScreech) {
  scene.activate();
  EXPECT_EQ(CarAudioManager::instance.get(), audio);
  EXPECT_FALSE(motor->isPlaying());
  dgtest::stepFrame(scene);
  EXPECT_TRUE(motor->isPlaying());
  EXPECT_TRUE(motor->loop());
  EXPECT_TRUE(tires->loop());
  EXPECT_FALSE(tires->isPlaying());
  EXPECT_EQ(tires->volume(), 0.0f);
  // One frame closes 5/60 of the gap from 1 toward the standstill pitch.
  EXPECT_NEAR(motor->pitch(), 1.0f + (0.8f - 1.0f) * 5.0f / 60.0f, 1e-5f);
}

struct PitchCase {
  float speed, maxSpeed, pitch;
};

TEST_F(CarAudio, EnginePitchSettlesOnTheSpeedShareOfTopSpeed) {
  const PitchCase cases[] = {
      {0.0f, 40.0f, 0.8f},  {10.0f, 40.0f, 0.975f}, {20.0f, 40.0f, 1.15f}, {40.0f, 40.0f, 1.5f},
      {90.0f, 40.0f, 1.5f}, {-6.0f, 40.0f, 0.8f},   {kNaN, 40.0f, 0.8f},   // reversing, garbage
      {0.0f, 0.0f, 0.8f},   {12.0f, 0.0f, 1.5f},    {12.0f, -5.0f, 1.5f},  // no top speed
      {12.0f, kNaN, 1.5f},  {0.0f, kNaN, 0.8f},
  };
  begin();
  for (const PitchCase& c : cases) {
    record.speed = c.speed;
    record.maxSpeed = c.maxSpeed;
    frames(240);
    EXPECT_FALSE(std::isnan(audio->pitch())) << c.speed << " of " << c.maxSpeed;
    EXPECT_NEAR(motor->pitch(), c.pitch, 1e-3f) << c.speed << " of " << c.maxSpeed;
    EXPECT_EQ(motor->pitch(), audio->pitch());
  }
}

TEST_F(CarAudio, PitchFollowsAtPitchSpeedAndALongFrameDoesNotOvershoot) {
  begin();
  const float before = audio->pitch();
  record.speed = 40.0f;
  // 5/60 of the gap a frame at 60 Hz; a 30 Hz frame closes what two of those close.
  dgtest::stepFrame(scene, 1.0f / 30.0f);
  const float two = 1.0f - (55.0f / 60.0f) * (55.0f / 60.0f);
  EXPECT_NEAR(audio->pitch(), before + (1.5f - before) * two, 1e-5f);
  dgtest::stepFrame(scene, 1.0f / 60.0f);
  const float afterTwo = before + (1.5f - before) * two;
  EXPECT_NEAR(audio->pitch(), afterTwo + (1.5f - afterTwo) * (5.0f / 60.0f), 1e-5f);
  // A long frame closes most of the gap and never goes past the target. Game frames are
  // capped at maximumDeltaTime, so lift the cap to get one that long.
  const float cap = dg::Time::maximumDeltaTime;
  dg::Time::maximumDeltaTime = 0.5f;
  dgtest::stepFrame(scene, 0.5f);
  dg::Time::maximumDeltaTime = cap;
  EXPECT_GT(audio->pitch(), 1.45f);
  EXPECT_LE(audio->pitch(), 1.5f);
}

TEST_F(CarAudio, DriftStartFadesTheScreechInAndEndFadesItOutStillPlaying) {
  begin();
  audio->OnDriftStart();
  EXPECT_TRUE(tires->isPlaying());
  EXPECT_NEAR(tires->volume(), (1.0f / 60.0f) / 0.3f, 1e-4f);  // moves in the same frame
  frames(15);
  EXPECT_LT(tires->volume(), 1.0f);
  frames(4);
  EXPECT_EQ(tires->volume(), 1.0f);
  frames(120);
  EXPECT_NEAR(tires->pitch(), 0.7f, 0.1f + 1e-4f);  // 2 s pitch tween to 0.7 +- 0.1

  audio->OnDriftEnd();
  frames(19);
  EXPECT_EQ(tires->volume(), 0.0f);
  EXPECT_TRUE(tires->isPlaying());  // never stopped: the next drift just fades it in
  EXPECT_NEAR(tires->pitch(), 1.2f, 0.1f + 1e-4f);
}

TEST_F(CarAudio, DriftEndingSoonAfterItsStartFadesOutFromWhereTheFadeInStood) {
  begin();
  audio->OnDriftStart();
  frames(6);  // 0.1 s after the start
  const float cut = tires->volume();
  EXPECT_NEAR(cut, 7.0f / 18.0f, 1e-4f);  // about a third of the way in
  audio->OnDriftEnd();
  EXPECT_NEAR(tires->volume(), cut * (1.0f - 1.0f / 18.0f), 1e-4f);  // no jump
  float last = tires->volume();
  for (int i = 0; i < 18; ++i) {
    frames(1);
    EXPECT_LE(tires->volume(), last);
    last = tires->volume();
  }
  EXPECT_EQ(tires->volume(), 0.0f);
}

TEST_F(CarAudio, ScreechPitchAimsVaryFromDriftToDriftWithinATenth) {
  begin();
  std::vector<float> starts, ends;
  for (int drift = 0; drift < 6; ++drift) {
    audio->OnDriftStart();
    frames(125);
    starts.push_back(tires->pitch());
    audio->OnDriftEnd();
    frames(20);
    ends.push_back(tires->pitch());
  }
  for (size_t i = 0; i < starts.size(); ++i) {
    EXPECT_NEAR(starts[i], 0.7f, 0.1f + 1e-4f) << i;
    EXPECT_NEAR(ends[i], 1.2f, 0.1f + 1e-4f) << i;
  }
  EXPECT_NE(starts.front(), starts.back());
  EXPECT_NE(ends.front(), ends.back());
}

TEST_F(CarAudio, PauseFreezesTheEnginePitchButTheScreechFadeCountsRealTime) {
  begin();
  record.speed = 40.0f;
  frames(10);
  const float engine = motor->pitch();
  const float screech = tires->pitch();
  dg::Time::timeScale = 0.0f;
  audio->OnDriftStart();
  frames(30);
  EXPECT_EQ(motor->pitch(), engine);
  EXPECT_EQ(tires->volume(), 1.0f);    // the fade completed while paused
  EXPECT_EQ(tires->pitch(), screech);  // the pitch tween runs on game time
  dg::Time::timeScale = 1.0f;
  frames(10);
  EXPECT_GT(motor->pitch(), engine);
  EXPECT_LT(tires->pitch(), screech);
}

TEST_F(CarAudio, AfterTheRaceEndThePitchStepLeavesTheEngineToTheWindDown) {
  dg::GameObject* gmGo = scene.createObject("GameManager");
  gmGo->setActive(false);  // its hooks are not under test; it only needs to be alive
  GameManager::instance = gmGo->addComponent<GameManager>();
  begin();
  record.speed = 40.0f;
  frames(120);
  GameManager::RaceFinished = true;
  dg::Tween::floatTo(
      motor, [m = motor] { return m->pitch(); }, [m = motor](float v) { m->setPitch(v); }, 0.4f,
      1.0f);
  frames(90);
  EXPECT_NEAR(motor->pitch(), 0.4f, 1e-4f);
  frames(60);
  EXPECT_NEAR(motor->pitch(), 0.4f, 1e-4f);  // stays down, the car still rolling at speed
  GameManager::instance.reset();
}

TEST_F(CarAudio, DriftTracesSwitchTheScreechWhenEnabledAndDisabled) {
  dg::GameObject* car = scene.createObject("PlayerCar");
  auto* traces = car->addComponent<DriftTraces>();
  traces->Player = &record;
  traces->setEnabled(false);
  begin();
  traces->setEnabled(true);
  EXPECT_TRUE(tires->isPlaying());
  frames(20);
  EXPECT_EQ(tires->volume(), 1.0f);
  traces->setEnabled(false);
  frames(20);
  EXPECT_EQ(tires->volume(), 0.0f);
}

TEST_F(CarAudio, ASecondManagerRemovesItsOwnObject) {
  dg::GameObject* second = scene.createObject("CarAudio2");
  auto* other = second->addComponent<CarAudioManager>();
  dg::AudioSource* otherMotor =
      second->addComponent<dg::AudioSource>(dg::AudioSourceDesc{clip.get()});
  other->Motor = otherMotor;
  scene.activate();
  scene.runStarts();  // the duplicate's object is only gone at the end of the frame
  EXPECT_FALSE(otherMotor->isPlaying());
  dgtest::stepFrame(scene);
  EXPECT_EQ(CarAudioManager::instance.get(), audio);
  EXPECT_EQ(scene.find("CarAudio2", true), nullptr);
  EXPECT_TRUE(motor->isPlaying());
}

TEST_F(CarAudio, ADestroyedManagerHandsTheInstanceToTheNextScenesOne) {
  begin();
  dg::GameObject::destroy(&audio->gameObject());
  frames(1);
  dg::Scene next{3, "next"};
  auto* fresh = next.createObject("CarAudio")->addComponent<CarAudioManager>();
  next.activate();
  EXPECT_EQ(CarAudioManager::instance.get(), fresh);
}

TEST_F(CarAudio, MissingSourcesOrRecordMakeTheCallsNoOps) {
  audio->Tires.reset();
  audio->Player = nullptr;
  begin();
  audio->OnDriftStart();
  frames(30);
  audio->OnDriftEnd();
  EXPECT_FALSE(tires->isPlaying());
  EXPECT_EQ(motor->pitch(), 1.0f);  // no record: the pitch step does nothing
  audio->Motor.reset();
  audio->Player = &record;
  frames(5);
  EXPECT_EQ(audio->pitch(), 1.0f);
}

}  // namespace
