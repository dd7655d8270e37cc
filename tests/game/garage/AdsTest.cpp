// The rewarded unlock and the interstitials through the simulated network, deterministic at
// 1/60 s frames (latency counted in frame time).
#include <gtest/gtest.h>

#include <algorithm>

#include "Assets/AdManager.h"
#include "Assets/MenuController.h"
#include "Assets/SceneNavigator.h"
#include "Assets/SettingsManager.h"
#include "Assets/SoundManager.h"
#include "Assets/StoreKeys.h"
#include "ShellFixture.h"
#include "content/garage/WatchAdLabel.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"

namespace shelltest {
namespace {

class AdsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    sink_ = dg::Log::addSink([this](dg::LogLevel, const char* t) { lines.emplace_back(t); });
  }
  void TearDown() override {
    ShellTest::TearDown();  // the engine drops the installed network
    dg::Log::removeSink(sink_);
  }
  dg::SimulatedAdNetwork* install(dg::SimulatedAdSettings s) {
    s.loadLatency = 0.5f;
    s.adSeconds = 2.0f;
    auto net = std::make_unique<dg::SimulatedAdNetwork>(s);
    dg::SimulatedAdNetwork* raw = net.get();
    dg::Ads::install(std::move(net));
    return raw;
  }
  int count(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  void showCar(int car) {
    for (int i = 0; i < car; ++i) tap("Canvas/CarPanel/CarRightButton");
  }
  std::vector<std::string> lines;
  int sink_ = 0;
};

TEST_F(AdsTest, WatchingARewardedAdToItsEndUnlocksTheShownCar) {
  dg::SimulatedAdNetwork* net = install({});
  start(1);
  frame(60);  // loads answered after 0.5 s
  EXPECT_EQ(count("Ödüllü reklam başarıyla yüklendi."), 1);
  showCar(2);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedCar, -1), 0);
  tap("Canvas/CarPanel/ColorSelector2/CarLock/WatchAdButton");
  ASSERT_TRUE(net->showing());
  EXPECT_NE(dg::SceneManager::persistentScene().find("AdCanvas/CloseButton"), nullptr);
  frame(130);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::carUnlocked(2), -1), 1);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedCar, -1), 2);
  EXPECT_FALSE(MenuController::isUnlocked(1));
  EXPECT_FALSE(scene().find("Canvas/CarPanel/ColorSelector2/CarLock", false)->activeSelf());
  EXPECT_EQ(count("Kullanıcı ödül kazandı: Reward, miktar: 1"), 1);
  // The ad's own X answers the finger with the game's button click, like every other button.
  dg::AudioSource* channel = SoundManager::instance->SoundEffect.get();
  channel->stop();
  tapOn(dg::SceneManager::persistentScene().find("AdCanvas/CloseButton"));
  EXPECT_FALSE(net->showing());
  EXPECT_GT(channel->oneShotsPlaying(), 0);
  frame(2);
  EXPECT_EQ(count("Ödüllü reklam kapatıldı."), 1);
  EXPECT_EQ(net->loadsPending(), 1);  // the next one is on its way
  // Back in the garage, the unlock is cheered where the lock stood, for a moment.
  frame(30);
  EXPECT_TRUE(scene().find("Canvas/CarPanel/UnlockCheer", false)->activeInHierarchy());
  frame(150);
  EXPECT_FALSE(scene().find("Canvas/CarPanel/UnlockCheer", false)->activeSelf());
}

TEST_F(AdsTest, ClosingEarlyOrTappingBeforeTheLoadUnlocksNothing) {
  dg::SimulatedAdNetwork* net = install({});
  dg::SimulatedAdSettings slow = net->settings();
  slow.loadLatency = 2.0f;
  net->setSettings(slow);
  start(1);
  frame(45);   // the car panel takes touches
  showCar(1);  // before the load has answered
  tap("Canvas/CarPanel/ColorSelector1/CarLock/WatchAdButton");
  EXPECT_EQ(count("Ödüllü reklam hazır değil."), 1);
  frame(80);
  tap("Canvas/CarPanel/ColorSelector1/CarLock/WatchAdButton");
  ASSERT_TRUE(net->showing());
  frame(30);  // half the ad
  net->closeShowingAd();
  frame(200);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::carUnlocked(1), -1), -1);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedCar, -1), 0);
  EXPECT_EQ(count("Ödüllü reklam başarıyla yüklendi."), 2);
}

TEST_F(AdsTest, AFailingNetworkLogsAndUnlocksNothing) {
  const struct {
    const char* what;
    dg::SimulatedAdSettings settings;
    const char* line;
  } cases[] = {
      {"no network", {.failLoads = true}, "Ödüllü reklam yüklenemedi: code 2: network unreachable"},
      {"no fill", {.fillRate = 0.0f}, "Ödüllü reklam yüklenemedi: code 3: no fill"},
      {"show fails",
       {.failShows = true},
       "Ödüllü reklam tam ekran içeriği açılamadı: code 1: the ad content could not be opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    install(c.settings);
    start(1);
    frame(60);
    showCar(3);
    tap("Canvas/CarPanel/ColorSelector3/CarLock/WatchAdButton");
    frame(200);
    // The tap finds no ad: it is logged, and the tap asks for one again (which fails alike).
    EXPECT_GE(count(c.line), 1);
    EXPECT_EQ(dg::Prefs::get(StoreKeys::carUnlocked(3), -1), -1);
    EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedCar, -1), 0);
    TearDown();
    lines.clear();
    SetUp();
  }
}

TEST_F(AdsTest, EveryThirdArrivalInTheLoadingSceneShowsAnInterstitial) {
  dg::SimulatedAdNetwork* net = install({});
  start(1);
  frame(60);
  AdManager* ads = AdManager::instance.get();
  ASSERT_NE(ads, nullptr);
  // Garage, track, garage, track, garage, track: passes 1..5 through the loading scene.
  int passes = 0;
  for (int leg = 0; leg < 5; ++leg) {
    // Legs 0 to 4 head for scenes 2, 1, 2, 1, 2, each by way of loading scene 0.
    const int target = leg % 2 == 0 ? 2 : 1;
    if (target == 2)
      tap("Canvas/RaceButton");
    else
      navigator()->Home();
    ASSERT_GT(runUntilScene(0), 0);
    ++passes;
    EXPECT_EQ(AdManager::instance.get(), ads);
    EXPECT_EQ(ads->scene0LoadCount, passes);
    EXPECT_EQ(net->showing(), passes == 3) << passes;
    // Closing the ad produces the single closed line and the second load counted at the end; the
    // 40 frames after arrival cover that load's 30.
    if (net->showing()) net->closeShowingAd();
    ASSERT_GT(runUntilScene(target), 0);
    frame(40);
  }
  EXPECT_EQ(count("Sahne 0'a 3 kez geçildi."), 1);
  EXPECT_EQ(count("Geçiş reklamı kapatıldı."), 1);
  EXPECT_EQ(count("Geçiş reklamı başarıyla yüklendi."), 2);
  // The garage scene brought its own AdManager each time; the first stayed in charge.
  std::vector<AdManager*> all;
  // The surviving manager may sit outside the current scene, so both scenes are searched before
  // counting.
  dg::SceneManager::persistentScene().findAll(all, true);
  scene().findAll(all, true);
  EXPECT_EQ(all.size(), 1u);
}

// WATCH AD tapped again right after an ad closed: the next ad is still loading. The button says
// so, the tap is kept and the ad shows when it arrives; a load that fails says so too.
TEST_F(AdsTest, ATapWhileTheNextAdLoadsSaysSoAndShowsItWhenItArrives) {
  dg::SimulatedAdNetwork* net = install({});
  start(1);
  frame(60);
  showCar(2);
  const std::string button = "Canvas/CarPanel/ColorSelector2/CarLock/WatchAdButton";
  auto label = [&] { return find(button)->getComponentInChildren<dg::Text>()->text(); };
  EXPECT_EQ(label(), content::WatchAdLabel::kReady);
  tap(button);
  ASSERT_TRUE(net->showing());
  net->closeShowingAd();
  frame(2);
  tap(button);  // the next ad is 0.5 s away
  EXPECT_FALSE(net->showing());
  frame();
  EXPECT_EQ(label(), content::WatchAdLabel::kLoading);
  frame(40);
  EXPECT_TRUE(net->showing()) << "the kept tap shows the ad once it has loaded";
  // The network has nothing more to give: the wait ends in a word, then the button is itself.
  dg::SimulatedAdSettings none = net->settings();
  none.fillRate = 0.0f;
  net->setSettings(none);
  net->closeShowingAd();
  frame(2);
  EXPECT_EQ(label(), content::WatchAdLabel::kReady);
  frame(40);  // the load after the close fails
  tap(button);
  frame();
  EXPECT_EQ(label(), content::WatchAdLabel::kLoading);
  frame(40);
  EXPECT_FALSE(net->showing());
  EXPECT_EQ(label(), content::WatchAdLabel::kUnavailable);
  frame(160);
  EXPECT_EQ(label(), content::WatchAdLabel::kReady);

  // A wish left behind on another car shows nothing there.
  dg::SimulatedAdSettings full = net->settings();
  full.fillRate = 1.0f;
  net->setSettings(full);
  tap(button);
  tap("Canvas/CarPanel/CarRightButton");
  frame(60);
  EXPECT_FALSE(net->showing());
}

// The pause card and the clock agree whatever comes between them: a full-screen ad holds the
// clock on its own, and Escape or a hidden page under it must not leave the card up over a
// running garage once the ad closes.
TEST_F(AdsTest, ThePausePanelAndTheClockAgreeAroundAnAd) {
  enum Step { Ad, Close, Escape, Hidden };
  const struct {
    const char* what;
    std::vector<Step> steps;
    bool panel;
    float timeScale;
  } cases[] = {
      {"Escape pauses", {Escape}, true, 0.0f},
      {"Escape twice resumes", {Escape, Escape}, false, 1.0f},
      {"Escape under an ad, then the close", {Ad, Escape, Close}, false, 1.0f},
      {"a hidden page under an ad, then the close", {Ad, Hidden, Close}, false, 1.0f},
      {"an ad closed, then Escape", {Ad, Close, Escape}, true, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dg::SimulatedAdNetwork* net = install({});
    start(1);
    frame(60);
    showCar(2);
    for (Step step : c.steps) {
      switch (step) {
        case Ad:
          tap("Canvas/CarPanel/ColorSelector2/CarLock/WatchAdButton");
          ASSERT_TRUE(net->showing());
          break;
        case Close:
          net->closeShowingAd();
          break;
        case Escape:
          dg::Input::injectKey("Escape", true);
          frame();
          dg::Input::injectKey("Escape", false);
          break;
        case Hidden:
          dg::Input::injectAppHidden();
          break;
      }
      frame(3);
    }
    SettingsManager* sm = scene().findFirst<SettingsManager>();
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->SettingsPanel->activeSelf(), c.panel);
    EXPECT_EQ(dg::Time::timeScale, c.timeScale);
    TearDown();
    lines.clear();
    SetUp();
  }
}

}  // namespace
}  // namespace shelltest
