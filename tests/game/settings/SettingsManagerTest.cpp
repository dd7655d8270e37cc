// The settings on a small stage: volumes to the store and the mixer, the stored volumes at
// start, the money label, the sliding button panel and the pause.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Assets/SceneNavigator.h"
#include "Assets/SettingsManager.h"
#include "Assets/SoundManager.h"
#include "Assets/StoreKeys.h"
#include "SettingsFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace settingstest {
namespace {

// The start value lies outside the 0 to -80 dB the tests expect, so a parameter the mixer does not
// know also fails the comparison that follows.
float mixerDb(const char* parameter) {
  float db = 999.0f;
  EXPECT_TRUE(dg::Audio::mixer().getFloat(parameter, db)) << parameter;
  return db;
}

// Ties a volume's store key and mixer parameter to the manager's slider and field. Pointers to
// members let one loop run the same checks on all four volumes.
struct Channel {
  const dg::FloatKey& key;
  const char* parameter;
  const char* row;  // under SettingsCanvas/SettingsPanel/Card
  dg::Ref<dg::Slider> SettingsManager::*slider;
  float SettingsManager::*field;
};
const Channel kChannels[] = {
    {StoreKeys::MasterVolume, "Master", "MasterVolume", &SettingsManager::MasterSlider,
     &SettingsManager::masterSliderValue},
    {StoreKeys::MusicVolume, "MusicVolume", "MusicVolume", &SettingsManager::MusicSlider,
     &SettingsManager::musicSliderValue},
    {StoreKeys::MotorVolume, "MotorVolume", "MotorVolume", &SettingsManager::MotorSlider,
     &SettingsManager::motorSliderValue},
    {StoreKeys::EffectVolume, "EffectVolume", "EffectVolume", &SettingsManager::EffectSlider,
     &SettingsManager::effectSliderValue},
};

// The mapping is 80 times the value less 80: 0.25 gives 20 - 80 = -60 dB. Values outside 0 to 1
// are held at the nearer end, and a value that is no number has to end in silence rather than
// reach the mixer.
TEST(SettingsVolumeMapping, IsLinearFromMinus80To0AndClampedOutside) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float value, db;
  } cases[] = {
      {1.0f, 0.0f},     {0.5f, -40.0f}, {0.25f, -60.0f},
      {0.0f, -80.0f},   {1.5f, 0.0f},   // above 1: full volume
      {-0.01f, -80.0f}, {nan, -80.0f},  // below 0, or not a number: silence
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(SettingsManager::sliderToDecibels(c.value), c.db) << c.value;
}

TEST_F(SettingsTest, MovingASliderStoresItsValueAndSetsItsMixerParameter) {
  useStage(false);
  start(kStage);
  frame();
  // The order matters: 1.0 comes last and leaves each channel at 0 dB, which the check on Master
  // after the loop relies on.
  const struct {
    float value, db;
  } cases[] = {{0.5f, -40.0f}, {0.0f, -80.0f}, {0.25f, -60.0f}, {1.0f, 0.0f}};
  SettingsManager* sm = settings();
  ASSERT_NE(sm, nullptr);
  for (const Channel& ch : kChannels)
    for (const auto& c : cases) {
      (sm->*ch.slider)->setValue(c.value);
      // The fallback of -1 is none of the values set, so it shows when a slider did not write its
      // key.
      EXPECT_FLOAT_EQ(dg::Prefs::get(ch.key, -1.0f), c.value) << ch.key.c_str();
      EXPECT_FLOAT_EQ(sm->*ch.field, c.value) << ch.key.c_str();
      EXPECT_FLOAT_EQ(mixerDb(ch.parameter), c.db) << ch.key.c_str() << " at " << c.value;
    }
  // Each slider moves its own channel only.
  sm->MusicSlider->setValue(0.5f);
  EXPECT_FLOAT_EQ(mixerDb("Master"), 0.0f);
  EXPECT_FLOAT_EQ(mixerDb("MusicVolume"), -40.0f);
  EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(SettingsTest, AFingerOnTheLeftEndOfTheMusicSliderAlmostSilencesTheMusic) {
  useStage(false);
  start(kStage);
  frame();
  // The slider sits on the settings panel, which is hidden until the game is paused.
  settings()->StopGame();
  frame();
  // Just inside the bar's left end (its very edge may round outside it on the way to screen
  // pixels): still left of where the handle's travel begins.
  tap("SettingsCanvas/SettingsPanel/Card/MusicVolume/Slider", {0.02f, 0.5f});
  const float stored = dg::Prefs::get(StoreKeys::MusicVolume, -1.0f);
  // A tap that missed the slider would leave the key absent and the fallback of -1 would fail
  // here, so this also proves that the touch arrived.
  EXPECT_GE(stored, 0.0f);
  EXPECT_LT(stored, 0.1f);
  // The exact stored value depends on the layout, so the mixer is checked against the mapping of
  // whatever was stored.
  EXPECT_FLOAT_EQ(mixerDb("MusicVolume"), SettingsManager::sliderToDecibels(stored));
  EXPECT_FLOAT_EQ(mixerDb("Master"), 0.0f);
}

struct StoredCase {
  const char* what;
  float stored;  // NaN: not stored
  float slider;
  float db;
  // Whether the stored value has to be reported as a problem, once for each volume.
  bool warns;
};
// GoogleTest finds this by its name and prints the case's label instead of the raw bytes of the
// struct.
void PrintTo(const StoredCase& c, std::ostream* os) {
  *os << c.what;
}

class SettingsStoredTest : public SettingsTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(SettingsStoredTest, TheFirstFrameShowsAndAppliesTheStoredVolumes) {
  const StoredCase& c = GetParam();
  useStage(false);
  start(kStage);
  // NewInstallation and NotANumber both carry NaN, so the label tells them apart: the first leaves
  // the keys absent, the second really stores NaN.
  for (const Channel& ch : kChannels)
    if (!std::isnan(c.stored) || std::string(c.what) == "NotANumber")
      dg::Prefs::set(ch.key, c.stored);
  frame();
  SettingsManager* sm = settings();
  ASSERT_NE(sm, nullptr);
  for (const Channel& ch : kChannels) {
    EXPECT_FLOAT_EQ((sm->*ch.slider)->value(), c.slider) << ch.key.c_str();
    EXPECT_FLOAT_EQ(mixerDb(ch.parameter), c.db) << ch.key.c_str();
  }
  // Four is one problem for each of the four channels. Clamping 3.0 or -2.0 is silent.
  EXPECT_EQ(problems().size(), c.warns ? 4u : 0u);
}

const float kAbsent = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(Settings, SettingsStoredTest,
                         testing::Values(StoredCase{"NewInstallation", kAbsent, 1.0f, 0.0f,
                                                    false},  // read as 1.0, not 0
                                         StoredCase{"Quarter", 0.25f, 0.25f, -60.0f, false},
                                         StoredCase{"Silent", 0.0f, 0.0f, -80.0f, false},
                                         StoredCase{"AboveOne", 3.0f, 1.0f, 0.0f, false},
                                         StoredCase{"BelowZero", -2.0f, 0.0f, -80.0f, false},
                                         StoredCase{"NotANumber", kAbsent, 1.0f, 0.0f, true}),
                         [](const testing::TestParamInfo<StoredCase>& i) {
                           // The label becomes part of the test's name, so it has to be unique and
                           // made of letters and digits.
                           return std::string(i.param.what);
                         });

// Showing a default of 1.0 must not store it. The fallback of -7 comes back only if the key is
// still absent, since no volume is ever set to it here.
TEST_F(SettingsTest, AbsentVolumeKeysAreNotWrittenByTheFirstFrame) {
  useStage(false);
  start(kStage);
  frame(3);
  for (const Channel& ch : kChannels)
    EXPECT_FLOAT_EQ(dg::Prefs::get(ch.key, -7.0f), -7.0f) << ch.key.c_str();
}

// An absent amount reads as 0, and thousands are split by commas up to the largest int,
// 2147483647.
TEST_F(SettingsTest, MoneyLabelShowsTheStoredMoney) {
  const struct {
    int money;  // < 0: not stored
    const char* shown;
  } cases[] = {{-1, "0"}, {0, "0"}, {4321, "4,321"}, {2147483647, "2,147,483,647"}};
  useStage(false);
  for (const auto& c : cases) {
    start(kStage);
    if (c.money >= 0) dg::Prefs::set(StoreKeys::Money, c.money);
    frame();
    EXPECT_EQ(settings()->MoneyText->text(), c.shown) << c.money;
    // Each case needs an empty store and a new engine. SetUp registers the real scenes again, so
    // the stage has to be put back before the next start.
    TearDown();
    SetUp();
    useStage(false);
  }
}

float panelWidth(SettingsManager* sm) {
  return sm->ButtonPanel->sizeDelta().x;
}

// The panel slides by its width alone, from 0 to kOpenPanelWidth. It has to move while the game is
// paused, so the whole test runs at a time scale of 0, with a tween on game time beside it as the
// control.
TEST_F(SettingsTest, ButtonPanelOpensTo500AndShutsOnRealTimeWhilePaused) {
  useStage(false);
  start(kStage);
  frame();
  SettingsManager* sm = settings();
  ASSERT_NE(sm, nullptr);
  EXPECT_FALSE(sm->isPanelOpen);
  EXPECT_FLOAT_EQ(panelWidth(sm), 0.0f);
  // Kept to show later that opening changes the width and leaves the height alone.
  const float height = sm->ButtonPanel->sizeDelta().y;

  press("Escape");
  ASSERT_EQ(dg::Time::timeScale, 0.0f);
  // A game-time tween stands still beside the real-time panel.
  float gameValue = 0.0f;
  dg::Tween::floatTo(
      nullptr, [&] { return gameValue; }, [&](float v) { gameValue = v; }, 1.0f, 0.5f);

  tap("SettingsCanvas/SettingsButton");  // opens, two frames in
  EXPECT_TRUE(sm->isPanelOpen);
  // 30 frames are half a second at 60 a second, the full length of the game-time tween above,
  // which would have reached 1 had game time been running.
  frame(30);
  EXPECT_FLOAT_EQ(panelWidth(sm), SettingsManager::kOpenPanelWidth);
  EXPECT_FLOAT_EQ(sm->ButtonPanel->sizeDelta().y, height);
  EXPECT_FLOAT_EQ(gameValue, 0.0f);

  // Shut again, and reversed half way: the second tween starts where the first one stood.
  sm->ButtonPanelToggle();
  // Ten frames, a sixth of a second, stop the shutting part way. Both bounds below are strict, so
  // the reversal really starts from between the ends.
  frame(10);
  const float midway = panelWidth(sm);
  EXPECT_GT(midway, 0.0f);
  EXPECT_LT(midway, SettingsManager::kOpenPanelWidth);
  sm->ButtonPanelToggle();
  EXPECT_TRUE(sm->isPanelOpen);
  frame();
  // The width may already have grown in this one frame, so it is at least the midway value. A
  // tween started from the shut position would fall below it.
  EXPECT_GE(panelWidth(sm), midway);  // no jump back to 0
  frame(30);
  EXPECT_FLOAT_EQ(panelWidth(sm), SettingsManager::kOpenPanelWidth);
  EXPECT_FALSE(sm->panelTween.isActive());
  EXPECT_EQ(dg::Time::timeScale, 0.0f);
}

// The same button is tapped twice. Three frames into the opening the tap must do nothing, and
// after 40 more, with the panel fully open, it pauses. The second tap shows that the first was
// refused for its timing and not for a wrong path.
TEST_F(SettingsTest, TheHalfOpenButtonPanelTakesNoTouches) {
  useStage(false);
  start(kStage);
  frame();
  SettingsManager* sm = settings();
  sm->ButtonPanelToggle();
  frame(3);
  tap("SettingsCanvas/ButtonPanel/PauseButton");
  EXPECT_EQ(dg::Time::timeScale, 1.0f);
  frame(40);
  tap("SettingsCanvas/ButtonPanel/PauseButton");
  EXPECT_EQ(dg::Time::timeScale, 0.0f);
  EXPECT_TRUE(sm->SettingsPanel->activeSelf());
}

// Runs each way to pause and resume through the same checks on one scene, so each way also has to
// leave the game running and the panel hidden for the next.
TEST_F(SettingsTest, PauseStopsGameTimeAndResumeRestoresIt) {
  useStage(false);
  start(kStage);
  frame();
  SettingsManager* sm = settings();
  ASSERT_NE(sm, nullptr);
  EXPECT_FALSE(sm->SettingsPanel->activeSelf());

  const struct {
    const char* how;
    // Plain function pointers: the lambdas capture nothing and are handed the test and the manager
    // instead.
    void (*pause)(SettingsTest&, SettingsManager*);
    void (*resume)(SettingsTest&, SettingsManager*);
  } ways[] = {
      {"calls", [](SettingsTest&, SettingsManager* s) { s->StopGame(); },
       [](SettingsTest&, SettingsManager* s) { s->ResumeGame(); }},
      {"Escape", [](SettingsTest& t, SettingsManager*) { t.press("Escape"); },
       [](SettingsTest& t, SettingsManager*) { t.press("Escape"); }},
      {"buttons",
       [](SettingsTest& t, SettingsManager* s) {
         // The ways before this one do not touch the button panel, so it is still shut and the
         // toggle opens it. The 40 frames let it open fully, since it takes no touches before
         // that.
         s->ButtonPanelToggle();
         t.frame(40);
         t.tap("SettingsCanvas/ButtonPanel/PauseButton");
       },
       [](SettingsTest& t, SettingsManager*) {
         t.tap("SettingsCanvas/SettingsPanel/Card/ResumeButton");
       }},
      // App switch or hidden page; hidden again while paused it stays paused.
      {"hidden",
       [](SettingsTest& t, SettingsManager*) {
         for (int i = 0; i < 2; ++i) {
           dg::Input::injectAppHidden();
           t.frame();
         }
       },
       [](SettingsTest& t, SettingsManager*) {
         t.tap("SettingsCanvas/SettingsPanel/Card/ResumeButton");
       }},
  };
  for (const auto& w : ways) {
    w.pause(*this, sm);
    EXPECT_EQ(dg::Time::timeScale, 0.0f) << w.how;
    EXPECT_TRUE(sm->SettingsPanel->activeSelf()) << w.how;
    const double before = dg::Time::time;
    frame(20);
    // Compared exactly: at a time scale of 0 a frame adds nothing at all to game time.
    EXPECT_EQ(dg::Time::time, before) << w.how;
    w.resume(*this, sm);
    EXPECT_EQ(dg::Time::timeScale, 1.0f) << w.how;
    EXPECT_FALSE(sm->SettingsPanel->activeSelf()) << w.how;
    const double resumed = dg::Time::time;
    frame(6);
    // Six frames of a sixtieth are 0.1 s. The 20 paused frames must not be caught up on, which
    // would add a third of a second.
    EXPECT_NEAR(dg::Time::time - resumed, 6.0 / 60.0, 1e-6) << w.how;
  }
}

TEST_F(SettingsTest, ThePanelButtonAndThePauseClickButResumeAndSlidersAreSilent) {
  useStage(false);
  start(kStage);
  frame();
  SettingsManager* sm = settings();
  // The channel the stage's sound manager plays clicks on.
  dg::AudioSource* channel = SoundManager::instance->SoundEffect.get();
  ASSERT_NE(channel, nullptr);
  // The order matters: ResumeGame follows StopGame, so it ends a real pause and its silence means
  // something.
  const struct {
    const char* what;
    void (*run)(SettingsManager*);
    bool clicks;
  } cases[] = {
      {"ButtonPanelToggle", [](SettingsManager* s) { s->ButtonPanelToggle(); }, true},
      {"StopGame", [](SettingsManager* s) { s->StopGame(); }, true},
      {"ResumeGame", [](SettingsManager* s) { s->ResumeGame(); }, false},
      {"MusicSlider", [](SettingsManager* s) { s->MusicSlider->setValue(0.3f); }, false},
  };
  for (const auto& c : cases) {
    // Cuts off the click of the case before, so what plays after the run was started by it.
    channel->stop();
    c.run(sm);
    // Counted before the next frame, while a click that has just begun is still playing.
    EXPECT_EQ(channel->oneShotsPlaying() > 0, c.clicks) << c.what;
    frame();
  }
}

// The time scale is static and outlives a scene, so without a reset the new scene would start
// frozen. Loading the same index still builds a new scene, and settings() afterwards finds the new
// manager with its panel hidden.
TEST_F(SettingsTest, APauseDoesNotOutliveItsScene) {
  useStage(false);
  start(kStage);
  frame();
  settings()->StopGame();
  dg::SceneManager::loadScene(kStage);
  frame(3);
  EXPECT_EQ(dg::Time::timeScale, 1.0f);
  EXPECT_FALSE(settings()->SettingsPanel->activeSelf());
}

TEST_F(SettingsTest, EscapeDoesNotPauseASceneOnItsWayOut) {
  // Built as a track, since the way home belongs to the race controls.
  useStage(true);
  start(kStage);
  frame();
  scene().findFirst<SceneNavigator>(true)->Home();
  frame();
  // Home is already under way when the key arrives. A pause now would stop game time during the
  // change of scene, so the key has to be ignored and scene 0 still has to come up.
  press("Escape");
  EXPECT_EQ(dg::Time::timeScale, 1.0f);
  EXPECT_GT(runUntilScene(0, 60), 0);
}

// Leaving a paused track has to set game time running by itself. HomeButton selects map 1 and
// RestartButton the stage's own index, and both pass through scene 0 before the selected scene
// appears.
TEST_F(SettingsTest, HomeAndRestartFromThePausedTrackLeaveWithoutResuming) {
  const struct {
    const char* button;
    int selectedMap;
    int target;
  } cases[] = {{"HomeButton", 1, 1}, {"RestartButton", kStage, kStage}};
  for (const auto& c : cases) {
    useStage(true);
    start(kStage);
    frame();
    press("Escape");
    ASSERT_EQ(dg::Time::timeScale, 0.0f);
    tap(std::string("SettingsCanvas/SettingsPanel/Card/") + c.button);
    // Checked right after the tap, before waiting for scene 0, so the time scale is put back by
    // the button and not by the scene that follows.
    EXPECT_EQ(dg::Time::timeScale, 1.0f) << c.button;
    EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedMap, -1), c.selectedMap) << c.button;
    ASSERT_GT(runUntilScene(0), 0) << c.button;
    ASSERT_GT(runUntilScene(c.target), 0) << c.button;
    EXPECT_EQ(dg::Time::timeScale, 1.0f) << c.button;
    // The next case needs an empty store and the real scenes registered again. The stage itself is
    // put back at the top of the loop.
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace settingstest
