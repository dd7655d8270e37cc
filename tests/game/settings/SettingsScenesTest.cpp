// The settings in the real scenes: a track paused and resumed mid-race and left from the pause
// panel, and the garage's gear.
#include <gtest/gtest.h>

#include "Assets/Bot/BotBrain.h"
#include "Assets/RaceCarController.h"
#include "Assets/SettingsManager.h"
#include "Assets/StoreKeys.h"
#include "SettingsFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace settingstest {
namespace {

TEST_F(SettingsTest, ATrackPausedMidRaceStandsStillAndGoesHomeWithoutResuming) {
  start(2);
  dg::Prefs::set(StoreKeys::MusicVolume, 0.5f);
  frame();
  SettingsManager* sm = settings();
  ASSERT_NE(sm, nullptr);
  EXPECT_FLOAT_EQ(sm->MusicSlider->value(), 0.5f);
  float db = 1.0f;
  ASSERT_TRUE(dg::Audio::mixer().getFloat("MusicVolume", db));
  EXPECT_FLOAT_EQ(db, -40.0f);

  // Race until the start signal, and a second more so the bots are on their way.
  int frames = 0;
  while (!(RaceCarController::instance && RaceCarController::instance->enabled()) && frames < 900) {
    frame();
    ++frames;
  }
  ASSERT_LT(frames, 900) << "no start signal";
  frame(60);
  BotBrain* bot = scene().findFirst<BotBrain>();
  ASSERT_NE(bot, nullptr);

  press("Escape");
  ASSERT_EQ(dg::Time::timeScale, 0.0f);
  const dg::Vec3 parked = bot->transform().position();
  const double pausedAt = dg::Time::time;
  frame(120);
  EXPECT_EQ(dg::Time::time, pausedAt);
  EXPECT_EQ(bot->transform().position(), parked);

  press("Escape");
  EXPECT_EQ(dg::Time::timeScale, 1.0f);
  frame(30);
  EXPECT_GT(glm::distance(bot->transform().position(), parked), 1.0f);

  press("Escape");
  tap("SettingsCanvas/SettingsPanel/Card/HomeButton");
  EXPECT_EQ(dg::Time::timeScale, 1.0f);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedMap, -1), 1);
  ASSERT_GT(runUntilScene(1), 0);
  EXPECT_EQ(arrivals(), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(dg::Time::timeScale, 1.0f);
}

TEST_F(SettingsTest, TheGarageGearOpensTheSettingsAndCloseResumes) {
  start(1);
  frame(2);
  ASSERT_NE(settings(), nullptr);
  tap("SettingsCanvas/SettingsButton");
  frame(40);
  tap("SettingsCanvas/ButtonPanel/PauseButton");
  EXPECT_EQ(dg::Time::timeScale, 0.0f);
  // The open button panel gets out of the way of the card, in real time while paused.
  frame(20);
  EXPECT_FALSE(settings()->isPanelOpen);
  EXPECT_EQ(settings()->ButtonPanel->sizeDelta().x, 0.0f);
  settings()->EffectSlider->setValue(0.25f);
  EXPECT_FLOAT_EQ(dg::Prefs::get(StoreKeys::EffectVolume, -1.0f), 0.25f);
  tap("SettingsCanvas/SettingsPanel/Card/ResumeButton");
  EXPECT_EQ(dg::Time::timeScale, 1.0f);
  EXPECT_FALSE(settings()->SettingsPanel->activeSelf());
}

// The QUALITY cell steps through the four qualities; each tap is stored as the player's choice
// and pins the renderer at once.
TEST_F(SettingsTest, TheQualityCellStoresAndAppliesEachQualityInTurn) {
  start(1);
  frame(2);
  settings()->StopGame();
  frame();
  const std::string cell = "SettingsCanvas/SettingsPanel/Card/QualitySwitch";
  auto label = [&] { return find(cell + "/Label")->getComponent<dg::Text>()->text(); };
  EXPECT_EQ(label(), "QUALITY  AUTO");
  struct Step {
    const char* text;
    dg::RenderQuality quality;
    float scale;
  };
  const Step steps[] = {{"QUALITY  LOW", dg::RenderQuality::Low, 0.5f},
                        {"QUALITY  MEDIUM", dg::RenderQuality::Medium, 0.7f},
                        {"QUALITY  HIGH", dg::RenderQuality::High, 1.0f},
                        {"QUALITY  AUTO", dg::RenderQuality::Auto, 1.0f}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.text);
    tap(cell);
    EXPECT_EQ(label(), st.text);
    EXPECT_EQ(dg::Prefs::get(StoreKeys::RenderQuality, -1), static_cast<int>(st.quality));
    EXPECT_EQ(engine().renderQuality(), st.quality);
    EXPECT_FLOAT_EQ(dg::RenderSettings::renderScale, st.scale);
  }
}

// The gear's pills open as the race ends: the result takes the screen and the pills shut, and
// the gear does not open them again over the result.
TEST_F(SettingsTest, TheGearPanelShutsWhenTheRaceEnds) {
  start(2);
  int frames = 0;
  while (!(RaceCarController::instance && RaceCarController::instance->enabled()) && frames < 900) {
    frame();
    ++frames;
  }
  ASSERT_LT(frames, 900) << "no start signal";
  tap("SettingsCanvas/SettingsButton");
  frame(40);
  ASSERT_TRUE(settings()->isPanelOpen);
  press("H");  // ends the race now
  frame(5);
  EXPECT_FALSE(settings()->isPanelOpen);
  EXPECT_EQ(settings()->ButtonPanel->sizeDelta().x, 0.0f);
  tap("SettingsCanvas/SettingsButton");
  frame(40);
  EXPECT_FALSE(settings()->isPanelOpen);
  EXPECT_EQ(settings()->ButtonPanel->sizeDelta().x, 0.0f);
}

}  // namespace
}  // namespace settingstest
