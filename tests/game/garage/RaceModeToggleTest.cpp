// The garage's RACE / TIME TRIAL switch on the real garage and track: a tap or T flips it, the
// choice is stored and read back, the start button says what it starts and starts it, the
// difficulty dims for a trial, and a stored value that is neither is logged and races.
#include <gtest/gtest.h>

#include <string>

#include "Assets/Bot/BotBrain.h"
#include "Assets/GhostSplit.h"
#include "Assets/Market.h"
#include "Assets/MenuController.h"
#include "Assets/StoreKeys.h"
#include "GameContext.h"
#include "content/garage/RaceModeToggle.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Text.h"

namespace {

class RaceModeSwitch : public testing::Test {
 protected:
  gametest::GameContext game{gametest::testFolderName("racemode")};

  void startGarage() {
    ASSERT_TRUE(game.start(game.sceneOptions(1)));
    game.frame(90);  // the first panel's fade-in
    toggle = game.first<content::RaceModeToggle>(true);
    ASSERT_NE(toggle, nullptr);
  }
  std::string startLabel() {
    return game.find("Canvas/RaceButton/Label")->getComponent<dg::Text>()->text();
  }
  content::RaceModeToggle* toggle = nullptr;
};

TEST_F(RaceModeSwitch, ATapOrTFlipsItAndTheStartButtonStartsWhatItSays) {
  startGarage();
  EXPECT_FALSE(toggle->timeTrial());
  EXPECT_EQ(startLabel(), "RACE");
  game.tap("Canvas/RaceModePanel/TimeTrialButton");
  EXPECT_TRUE(toggle->timeTrial());
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RaceMode), 1);
  EXPECT_EQ(startLabel(), "TRIAL");
  dg::PanelGroup* difficulty = toggle->Difficulty.get();
  ASSERT_NE(difficulty, nullptr);
  EXPECT_FALSE(difficulty->interactable) << "no bots to set a difficulty for";
  EXPECT_LT(difficulty->alpha(), 1.0f);

  game.key("T");
  EXPECT_FALSE(toggle->timeTrial());
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RaceMode), 0);
  EXPECT_EQ(startLabel(), "RACE");
  EXPECT_TRUE(difficulty->interactable);
  game.key("T");
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RaceMode), 1);

  // The market's buy screen has its CLOSE where the switch stands: the switch steps aside.
  MenuController* menu = game.first<MenuController>();
  while (menu->menuItem > 0) menu->ChangeMenuItem(false);
  game.frame(100);
  ASSERT_NE(Market::instance.get(), nullptr);
  Market::instance->OpenBuyScreen(0);
  game.frame(2);
  EXPECT_EQ(game.find("Canvas/RaceModePanel"), nullptr);
  Market::instance->HideBuyScreen();
  game.frame(2);
  EXPECT_NE(game.find("Canvas/RaceModePanel"), nullptr);

  // The start button goes to the chosen track as a trial.
  game.tap("Canvas/RaceButton");
  ASSERT_GE(game.runUntilScene(2, 60 * 20), 0);
  game.frame(2);
  EXPECT_NE(GhostSplit::instance.get(), nullptr);
  EXPECT_EQ(game.first<BotBrain>(true), nullptr);

  // The next visit shows the stored choice.
  game.stop();
  startGarage();
  EXPECT_TRUE(toggle->timeTrial());
  EXPECT_EQ(startLabel(), "TRIAL");
  EXPECT_EQ(game.errors(), 0);
}

TEST_F(RaceModeSwitch, AStoredValueThatIsNeitherShowsARaceWithOneLogLine) {
  ASSERT_TRUE(game.store({{StoreKeys::RaceMode, -3}}));
  startGarage();
  EXPECT_FALSE(toggle->timeTrial());
  EXPECT_EQ(startLabel(), "RACE");
  int said = 0;
  for (const std::string& p : game.problems())
    said += p.find("stored race mode -3") != std::string::npos ? 1 : 0;
  EXPECT_EQ(said, 1);
  // Choosing writes a good value over it.
  game.tap("Canvas/RaceModePanel/RaceModeButton");
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RaceMode), 0);
}

}  // namespace
