// The player's aids on a whole track loaded headless: the first race's hints, the swapped
// hands, the grace after a respawn, auto-gas and the vibrations, and the steering assist's
// rule that the player's wheel always wins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Assets/Bot/BotBrain.h"
#include "Assets/GameManager.h"
#include "Assets/PlayOptions.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/SteeringWheelController.h"
#include "Assets/StoreKeys.h"
#include "GameContext.h"
#include "content/player/FirstRaceHints.h"
#include "content/player/KeyHints.h"
#include "content/player/PlayerAids.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Haptics.h"
#include "engine/ui/Ui.h"

namespace {

namespace fs = std::filesystem;

class PlayerAidsTrack : public ::testing::Test {
 protected:
  gametest::GameContext game{"aids"};

  void stop() { game.stop(); }

  /// A track from the stored values (written first).
  void start(std::vector<std::pair<dg::IntKey, int>> keys = {}, int scene = 2) {
    stop();
    ASSERT_TRUE(game.store(keys));
    ASSERT_TRUE(game.start(game.sceneOptions(scene)));
  }
  void released() {
    for (int i = 0; i < 60 * 20 && !(car() && car()->isActiveAndEnabled()); ++i) frames(1);
    ASSERT_TRUE(car() && car()->isActiveAndEnabled()) << "the car was never let go";
  }

  void frames(int n) { game.frame(n); }
  dg::GameObject* find(const char* name) {
    return dg::SceneManager::activeScene()->find(name, false);
  }
  RaceCarController* car() { return RaceCarController::instance.get(); }
  content::FirstRaceHints* hints() {
    dg::GameObject* go = find("PlayerAids");
    return go ? go->getComponent<content::FirstRaceHints>() : nullptr;
  }
  float bannerAlpha() {
    dg::GameObject* b = find("HintBanner");
    return b ? b->getComponent<dg::PanelGroup>()->alpha() : -1.0f;
  }
};

TEST_F(PlayerAidsTrack, HintsRunOnTheFirstRaceOnlyUntilTheSettingBringsThemBack) {
  start();
  released();
  frames(120);  // the first hint waits for the countdown's "GO!" to fade
  ASSERT_NE(hints(), nullptr);
  EXPECT_EQ(hints()->showing(), content::FirstRaceHints::Gas);
  EXPECT_GT(bannerAlpha(), 0.9f);
  // The banner takes no touches: the pedal under the screen's top still gets the press.
  EXPECT_FALSE(find("HintBanner")->getComponent<dg::PanelGroup>()->blocksRaycasts);

  // Followed: the gas hint goes, the wheel's comes.
  car()->GiveGas();
  frames(30);
  EXPECT_TRUE(hints()->followed(content::FirstRaceHints::Gas));
  EXPECT_EQ(hints()->showing(), content::FirstRaceHints::Steer);
  for (int i = 0; i < 30; ++i) {
    SteeringWheelController::anglePass = 40.0f;
    frames(1);
  }
  SteeringWheelController::anglePass = 0.0f;
  EXPECT_TRUE(hints()->followed(content::FirstRaceHints::Steer));
  EXPECT_NE(hints()->showing(), content::FirstRaceHints::Steer);

  // The race ends: the flag is stored and the next race has none.
  GameManager::instance->GameOver();
  frames(5);
  stop();
  start();
  released();
  car()->GiveGas();
  for (int i = 0; i < 60 * 8; ++i) {
    frames(1);
    ASSERT_LT(bannerAlpha(), 0.01f) << "a hint in the second race, frame " << i;
  }

  // The settings' switch clears the flag: the next race teaches again.
  stop();
  start({{PlayOptions::kHintsDone, 0}});
  released();
  frames(120);
  EXPECT_EQ(hints()->showing(), content::FirstRaceHints::Gas);
}

TEST_F(PlayerAidsTrack, AutoGasDrivesAndTheBrakeStillWorks) {
  start({{PlayOptions::kAutoGas, 1}, {PlayOptions::kHintsDone, 1}});
  released();
  frames(120);
  EXPECT_EQ(car()->gas, 1);
  const float cruising = car()->Player->speed;
  EXPECT_GT(cruising, 15.0f);
  car()->StartBrake();
  frames(60);
  EXPECT_EQ(car()->gas, 0);
  EXPECT_LT(car()->Player->speed, cruising * 0.7f);
  car()->EndBrake();
  frames(30);
  EXPECT_EQ(car()->gas, 1);
}

TEST_F(PlayerAidsTrack, HandSwapMirrorsEveryControl) {
  const char* controls[] = {"SteeringWheel", "GasPedal", "BrakePedal", "RespawnButton",
                            "WheelCentre"};
  std::vector<dg::UiRect> plain;
  start({{PlayOptions::kHintsDone, 1}});
  frames(2);
  for (const char* c : controls)
    plain.push_back(find(c)->getComponent<dg::RectTransform>()->screenRect());
  const float width = find("RaceCanvas")->getComponent<dg::RectTransform>()->screenRect().width;
  start({{PlayOptions::kHandSwap, 1}});
  frames(2);
  for (size_t i = 0; i < std::size(controls); ++i) {
    const dg::UiRect m = find(controls[i])->getComponent<dg::RectTransform>()->screenRect();
    EXPECT_NEAR(m.x, width - plain[i].x - plain[i].width, 0.5f) << controls[i];
    EXPECT_NEAR(m.y, plain[i].y, 0.5f) << controls[i];
    EXPECT_NEAR(m.width, plain[i].width, 0.5f) << controls[i];
    EXPECT_NEAR(m.height, plain[i].height, 0.5f) << controls[i];
  }
  // The wheel on the right, the gas on the left.
  EXPECT_GT(find("SteeringWheel")->getComponent<dg::RectTransform>()->screenRect().x, width * 0.5f);
  EXPECT_LT(find("GasPedal")->getComponent<dg::RectTransform>()->screenRect().x, width * 0.5f);
}

// A bot parked on the car: during the grace second the car goes through it without a hit;
// after it the same bot is hit and stunned.
TEST_F(PlayerAidsTrack, RespawnGracePassesThroughBotsAndBlinks) {
  start({{PlayOptions::kHintsDone, 1}});
  released();
  car()->GiveGas();
  frames(90);
  const int pulsesBefore = dg::Haptics::pulseCount();
  car()->RespawnCheckPoint();
  auto* aids = find("PlayerAids")->getComponent<content::PlayerAids>();
  dg::GameObject* bot = find("Bot0");
  ASSERT_NE(bot, nullptr);
  auto* brain = bot->getComponent<BotBrain>();
  while (dg::Time::time < car()->respawnLandsAt) frames(1);
  EXPECT_TRUE(aids->inGrace());
  bool blinked = false;
  int stuns = 0;
  auto onCar = [&] {
    const dg::Vec3 p = car()->transform().position();
    bot->transform().setPosition(p + car()->transform().forward() * 0.5f);
  };
  std::vector<dg::MeshRenderer*> bodies;
  car()->MainCar->gameObject().getComponentsInChildren<dg::MeshRenderer>(bodies, true);
  while (aids->inGrace()) {
    onCar();
    frames(1);
    stuns += brain->currentState == BotBrain::states::Stunned;
    for (auto* r : bodies) blinked = blinked || !r->enabled();
  }
  EXPECT_EQ(stuns, 0) << "the car hit a bot during the grace";
  EXPECT_TRUE(blinked);
  for (auto* r : bodies) EXPECT_TRUE(r->enabled());
  EXPECT_NEAR(dg::Time::time, car()->respawnLandsAt + content::kRespawnGraceSeconds, 0.05);
  // Solid again: the parked bot is hit now, and the hit is felt.
  for (int i = 0; i < 20 && brain->currentState != BotBrain::states::Stunned; ++i) {
    onCar();
    frames(1);
  }
  EXPECT_EQ(brain->currentState, BotBrain::states::Stunned);
  EXPECT_GT(dg::Haptics::pulseCount(), pulsesBefore);
}

TEST_F(PlayerAidsTrack, VibrationOffStaysStill) {
  start({{PlayOptions::kHintsDone, 1}, {PlayOptions::kVibration, 0}});
  released();
  const int before = dg::Haptics::pulseCount();
  dg::Events::emit("gate", {{"index", 0}});
  dg::Events::emit("bot_state", {{"car", "bot1"}, {"state", "Stunned"}});
  EXPECT_EQ(dg::Haptics::pulseCount(), before);
  stop();
  start({{PlayOptions::kVibration, 1}});
  released();
  dg::Events::emit("gate", {{"index", 0}});
  dg::Events::emit("bot_state", {{"car", "bot1"}, {"state", "Stunned"}});
  EXPECT_EQ(dg::Haptics::pulseCount(), before + 2);
}

// The keys written on the controls show at a keyboard and go at the first finger, for the rest
// of the run (the next race too); a mouse click is no finger.
TEST_F(PlayerAidsTrack, KeyHintsGoAtTheFirstFinger) {
  start({{PlayOptions::kHintsDone, 1}});
  released();
  const char* hints[] = {"GasPedal/Key", "BrakePedal/Key", "WheelHint"};
  for (const char* h : hints) EXPECT_TRUE(find(h)->activeSelf()) << h;
  game.tapAt(0, {5, 5});
  for (const char* h : hints) EXPECT_TRUE(find(h)->activeSelf()) << h << " after a click";
  game.tapAt(1, {5, 5});
  for (const char* h : hints) EXPECT_FALSE(find(h)->activeSelf()) << h << " after a finger";
  // The next race of the same run.
  dg::SceneManager::loadScene(2);
  frames(3);
  for (const char* h : hints) EXPECT_FALSE(find(h)->activeSelf()) << h << " next race";
}

// A touch screen shows no keyboard hints at all, not even before the first finger.
TEST_F(PlayerAidsTrack, ATouchScreenShowsNoKeyHints) {
  start({{PlayOptions::kHintsDone, 1}});
  dg::Input::setTouchScreen(true);  // what the platform says of a phone at start
  frames(1);
  released();
  for (const char* h : {"GasPedal/Key", "BrakePedal/Key", "WheelHint"})
    EXPECT_FALSE(find(h)->activeSelf()) << h;
}

// The settings panel's switches: off by default (vibration on, hints due), stored at a tap and
// applied to the race at once.
TEST_F(PlayerAidsTrack, SettingsSwitchesStoreAndApplyAtOnce) {
  start({{PlayOptions::kHintsDone, 1}});
  released();
  auto* aids = find("PlayerAids")->getComponent<content::PlayerAids>();
  EXPECT_FALSE(aids->autoGas);
  EXPECT_FALSE(aids->steeringAssist);
  EXPECT_TRUE(aids->vibration);
  auto tap = [&](const char* name) { find(name)->getComponent<dg::Button>()->onClick(); };
  auto label = [&](const char* name) {
    return std::string(
        find((std::string(name) + "/Label").c_str())->getComponent<dg::Text>()->text());
  };
  EXPECT_EQ(label("AutoGasSwitch"), "AUTO-GAS  OFF");
  const float wheelX = find("SteeringWheel")->getComponent<dg::RectTransform>()->screenRect().x;
  for (const char* s : {"AutoGasSwitch", "SteeringAssistSwitch", "HandSwapSwitch",
                        "VibrationSwitch", "HintsSwitch"})
    tap(s);
  EXPECT_TRUE(PlayOptions::get(PlayOptions::kAutoGas));
  EXPECT_TRUE(PlayOptions::get(PlayOptions::kSteeringAssist));
  EXPECT_TRUE(PlayOptions::get(PlayOptions::kHandSwap));
  EXPECT_FALSE(PlayOptions::get(PlayOptions::kVibration));
  EXPECT_FALSE(PlayOptions::get(PlayOptions::kHintsDone)) << "hints are due again";
  EXPECT_EQ(label("AutoGasSwitch"), "AUTO-GAS  ON");
  EXPECT_EQ(label("HintsSwitch"), "RACE HINTS  ON");
  EXPECT_TRUE(aids->autoGas);
  EXPECT_TRUE(aids->steeringAssist);
  EXPECT_FALSE(aids->vibration);
  frames(1);
  EXPECT_GT(find("SteeringWheel")->getComponent<dg::RectTransform>()->screenRect().x,
            wheelX + 100.0f)
      << "the wheel moved to the right at once";
}

TEST(SteeringAssist, PullsGentlyAndThePlayersWheelWins) {
  struct Row {
    float player, line, assist;
  } rows[] = {
      {60.0f, 90.0f, 9.0f},      // a share of the gap
      {60.0f, 180.0f, 20.0f},    // never more than the bound
      {-30.0f, -30.0f, 0.0f},    // on the line: nothing
      {10.0f, -120.0f, -10.0f},  // the line says the other way: softened to straight, not past
      {-10.0f, 120.0f, 10.0f},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(content::PlayerAids::assistFor(r.player, r.line), r.assist, 1e-4f)
        << r.player << " " << r.line;
}

}  // namespace
