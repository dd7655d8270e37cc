// The stand-in garage: money for a new player, the stored track and difficulty, and the race
// button, all pressed the way a finger does.
#include <gtest/gtest.h>

#include "Assets/StoreKeys.h"
#include "ShellFixture.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"

namespace shelltest {
namespace {

// Drives the garage scene through stored preferences and button taps, then reads the preferences
// back. The parameterized cases seed the store between start and the first frame, so the scene's
// opening logic meets them, and then compare what it stored and showed. The other two tests follow
// taps through to the stored choices and the loaded track, and a quit through to the map kept for
// the next launch.
struct OpeningCase {
  const char* what;
  int money;  // < 0: not stored
  int shown;
  int realMap;  // < 0: not stored
  int storedMap;
  bool warns;
};

void PrintTo(const OpeningCase& c, std::ostream* os) {
  *os << c.what;
}

class GarageOpeningTest : public ShellTest, public testing::WithParamInterface<OpeningCase> {};

TEST_P(GarageOpeningTest, GivesANewPlayerMoneyAndStoresTheTrackAtOnce) {
  const OpeningCase& c = GetParam();
  start(1);
  // A negative value leaves the key absent, which differs from a stored 0: NewInstallation has no
  // key and SpentToZero stores 0. Both end at 1000, while OneLeft keeps its 1.
  if (c.money >= 0) dg::Prefs::set(StoreKeys::Money, c.money);
  if (c.realMap >= 0) dg::Prefs::set(StoreKeys::RealSelectedMap, c.realMap);
  // Starts at 1, a value no case expects, so the check on SelectedMap passes only if the opening
  // frame overwrote it. UnknownTrack's 9, for instance, must leave 2 in both keys.
  dg::Prefs::set(StoreKeys::SelectedMap, 1);
  frame();
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money, -1), c.shown);
  EXPECT_EQ(find("Canvas/MoneyText")->getComponent<dg::Text>()->text(), std::to_string(c.shown));
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RealSelectedMap, -1), c.storedMap);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedMap, -1), c.storedMap);
  EXPECT_EQ(!problems().empty(), c.warns);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, GarageOpeningTest,
    testing::Values(OpeningCase{"NewInstallation", -1, 1000, -1, 2, false},
                    OpeningCase{"SpentToZero", 0, 1000, 3, 3, false},  // given 1000 again
                    OpeningCase{"OneLeft", 1, 1, 2, 2, false},
                    OpeningCase{"UnknownTrack", 2500, 2500, 9, 2, true}),
    [](const testing::TestParamInfo<OpeningCase>& i) { return std::string(i.param.what); });

TEST_F(ShellTest, ButtonsStoreTheChoicesAndRaceGoesToTheChosenTrack) {
  start(1);
  frame();
  struct Tap {
    const char* button;
    const dg::IntKey& key;
    int value;
  };
  // The order matters: neighbouring taps on the same key expect different values, so a dead button
  // can't pass on what the tap before it stored. The last taps leave track 3 and difficulty 2 for
  // the checks after the race button.
  const Tap taps[] = {
      {"Track3Button", StoreKeys::SelectedMap, 3},
      {"Track2Button", StoreKeys::RealSelectedMap, 2},
      {"Track3Button", StoreKeys::RealSelectedMap, 3},
      {"HardButton", StoreKeys::Zorluk, 2},
      {"MediumButton", StoreKeys::Zorluk, 1},
      {"EasyButton", StoreKeys::Zorluk, 0},
      {"HardButton", StoreKeys::Zorluk, 2},
  };
  for (const Tap& t : taps) {
    // The first letter picks the parent panel: "Track3Button" is looked up under TrackPanel,
    // "HardButton" under DifficultyPanel.
    tap(std::string("Canvas/") + (t.button[0] == 'T' ? "TrackPanel/" : "DifficultyPanel/") +
        t.button);
    EXPECT_EQ(dg::Prefs::get(t.key, -1), t.value) << t.button;
  }
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedMap, -1), 3);

  tap("Canvas/RaceButton");
  tap("Canvas/RaceButton");  // the overlay takes the second press
  ASSERT_GT(runUntilScene(3), 0);
  // One pass through loading scene 0, although the button was pressed twice.
  EXPECT_EQ(arrivals(), (std::vector<int>{1, 0, 3}));
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Zorluk, -1), 2);
  EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(ShellTest, QuittingTheGarageSendsTheNextLaunchToTheGarage) {
  start(1);
  dg::Prefs::set(StoreKeys::RealSelectedMap, 3);
  frame();
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedMap, -1), 3);
  engine().requestQuit();
  engine().run();  // ends at once and tells the scene the application quits
  // Only SelectedMap goes back to 1. RealSelectedMap keeps the 3, from which the opening frame
  // above had filled SelectedMap.
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedMap, -1), 1);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RealSelectedMap, -1), 3);
}

}  // namespace
}  // namespace shelltest
