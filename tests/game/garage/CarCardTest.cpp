// The car item's card (the car's name and its bars from its levels), and a locked car on show:
// which car the race takes, and the colour picked for the locked car shown on it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Assets/Market.h"
#include "Assets/MenuController.h"
#include "Assets/StoreKeys.h"
#include "ShellFixture.h"
#include "content/garage/CarCard.h"
#include "content/player/Cars.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace shelltest {
namespace {

TEST(CarBars, FollowTheLevelsAndStayInTheirBoxes) {
  const int top = Market::HighestBuyableLevel();
  const content::CarBars first = content::carBars(1, 1, 1);
  const content::CarBars best = content::carBars(top, top, top);
  EXPECT_FLOAT_EQ(best.speed, 1.0f);
  EXPECT_FLOAT_EQ(best.acceleration, 1.0f);
  EXPECT_FLOAT_EQ(best.respawn, 1.0f);
  // A new car shows a short bar of each, not an empty one.
  for (float b : {first.speed, first.acceleration, first.respawn}) {
    EXPECT_GT(b, 0.1f);
    EXPECT_LT(b, 0.4f);
  }
  // Each bar answers its own upgrade, and only it.
  const content::CarBars power = content::carBars(10, 1, 1);
  EXPECT_GT(power.speed, first.speed);
  EXPECT_FLOAT_EQ(power.acceleration, first.acceleration);
  EXPECT_FLOAT_EQ(power.respawn, first.respawn);
  EXPECT_GT(content::carBars(1, 10, 1).acceleration, first.acceleration);
  EXPECT_GT(content::carBars(1, 1, 10).respawn, first.respawn);
  // Levels no player can buy (an edited store) read as the nearest that exists.
  const struct { int stored, reads; } odd[] = {{0, 1}, {-7, 1}, {top + 50, top}, {2147483647, top}};
  for (const auto& o : odd) {
    SCOPED_TRACE(o.stored);
    const content::CarBars b = content::carBars(o.stored, o.stored, o.stored);
    const content::CarBars want = content::carBars(o.reads, o.reads, o.reads);
    EXPECT_FLOAT_EQ(b.speed, want.speed);
    EXPECT_FLOAT_EQ(b.acceleration, want.acceleration);
    EXPECT_FLOAT_EQ(b.respawn, want.respawn);
  }
}

TEST(CarNames, AreShortDistinctCapitalsTheFontsHold) {
  std::set<std::string> seen;
  for (int c = 0; c < content::kCarCount; ++c) {
    const std::string n = content::carName(c);
    EXPECT_GE(n.size(), 3u);
    EXPECT_LE(n.size(), 7u) << n << " must fit the card and \"RACING: " << n << "\"";
    for (char ch : n) EXPECT_TRUE(ch >= 'A' && ch <= 'Z') << n;
    EXPECT_TRUE(seen.insert(n).second) << n;
  }
  EXPECT_STREQ(content::carName(-1), content::carName(0));
  EXPECT_STREQ(content::carName(99), content::carName(0));
}

class CarCardTest : public ShellTest {
 protected:
  MenuController* menu() { return scene().findFirst<MenuController>(); }
  std::string text(const std::string& path) {
    return scene().find(path, true)->getComponent<dg::Text>()->text();
  }
  bool shown(const std::string& path) {
    dg::GameObject* o = scene().find(path, false);
    return o && o->activeInHierarchy();
  }
  float fill(const char* bar) {
    return scene()
        .find(std::string("Canvas/CarPanel/CarCard/") + bar + "Bar/Fill", true)
        ->getComponent<dg::RectTransform>()
        ->sizeDelta()
        .x;
  }
  float alpha(const std::string& path) {
    return scene().find(path, false)->getComponent<dg::PanelGroup>()->alpha();
  }
  dg::Material* body(int car, bool stand = false) {
    auto& list = stand ? menu()->UpgradeCars : menu()->Cars;
    return list[static_cast<size_t>(car)]
        ->gameObject()
        .getComponentInChildren<dg::MeshRenderer>(true)
        ->material(0);
  }
};

// The card names the car on show and draws its bars from that car's own stored levels; a level
// bought in the market shows when the player comes back to the car.
TEST_F(CarCardTest, TheCardNamesTheShownCarAndDrawsItsLevels) {
  ASSERT_TRUE(store({{StoreKeys::upgradeLevel(2, 0), 12}}));
  start(1);
  frame(60);
  EXPECT_EQ(text("Canvas/CarPanel/CarCard/CarName"), content::carName(0));
  const float speed0 = fill("SPEED"), accel0 = fill("ACCEL");
  tap("Canvas/CarPanel/CarRightButton");
  tap("Canvas/CarPanel/CarRightButton");
  frame();
  EXPECT_EQ(text("Canvas/CarPanel/CarCard/CarName"), content::carName(2));
  EXPECT_GT(fill("SPEED"), speed0 * 1.5f);
  EXPECT_FLOAT_EQ(fill("ACCEL"), accel0);

  tap("Canvas/CarPanel/CarLeftButton");
  tap("Canvas/CarPanel/CarLeftButton");
  frame();
  tap("Canvas/MenuLeftButton");
  tap("Canvas/MenuLeftButton");
  frame(90);
  tap("Canvas/UpgradePanel/Upgrades/Upgrade1Button");  // gas, for car 0
  tap("Canvas/UpgradePanel/BuyScreen/BuyButton");
  ASSERT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(0, 1)), 2);
  tap("Canvas/MenuRightButton");
  tap("Canvas/MenuRightButton");
  frame(90);
  EXPECT_GT(fill("ACCEL"), accel0);
  EXPECT_FLOAT_EQ(fill("SPEED"), speed0);
}

// While a locked car is on show, the player is told which car races, and a colour tapped is
// shown on the locked car (the colour it gets once unlocked) with a word about it; the race
// still takes the last unlocked car, in that colour. Once unlocked, nothing is left to say.
TEST_F(CarCardTest, ALockedCarSaysWhoRacesAndWearsThePickedColour) {
  start(1);
  frame(60);
  EXPECT_FALSE(shown("Canvas/CarPanel/RacingPlate"));
  EXPECT_LT(alpha("Canvas/CarPanel/CarLeftButton"), 0.5f);  // car 0 is the first
  EXPECT_FLOAT_EQ(alpha("Canvas/CarPanel/CarRightButton"), 1.0f);
  tap("Canvas/CarPanel/CarRightButton");  // car 1, locked; car 0 races
  frame();
  ASSERT_TRUE(shown("Canvas/CarPanel/RacingPlate"));
  EXPECT_EQ(text("Canvas/CarPanel/RacingPlate/RacingText"),
            std::string("RACING: ") + content::carName(0));
  EXPECT_FALSE(shown("Canvas/CarPanel/LockedColourNote"));

  tap("Canvas/CarPanel/ColorSelector1/ColorButton2");
  frame();
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedCar, -1), 0);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedVariant, -1), 2);
  // Car 1 wears its livery 2 on the turntable and on the stand; car 0 got its colour 2.
  EXPECT_EQ(body(1)->getTexture("_MainTex"), content::carTextures()[2]);
  EXPECT_EQ(body(1, true)->getTexture("_MainTex"), content::carTextures()[2]);
  EXPECT_EQ(body(0)->color(), content::carColors(0)[2]);
  ASSERT_TRUE(shown("Canvas/CarPanel/LockedColourNote"));
  EXPECT_NE(text("Canvas/CarPanel/LockedColourNote/Text").find(content::carName(1)),
            std::string::npos);
  frame(60 * 3);
  EXPECT_FALSE(shown("Canvas/CarPanel/LockedColourNote"));

  // Another locked car shown wears the same choice at once; car 3 is painted by colour.
  tap("Canvas/CarPanel/CarRightButton");
  tap("Canvas/CarPanel/CarRightButton");
  frame();
  EXPECT_EQ(body(3)->color(), content::carColors(3)[2]);
  EXPECT_EQ(text("Canvas/CarPanel/RacingPlate/RacingText"),
            std::string("RACING: ") + content::carName(0));
  // The last car: its ">" has nowhere to go and fades back, its "<" does not.
  EXPECT_LT(alpha("Canvas/CarPanel/CarRightButton"), 0.5f);
  EXPECT_FLOAT_EQ(alpha("Canvas/CarPanel/CarLeftButton"), 1.0f);

  menu()->UnlockCar();  // the ad's reward
  frame();
  EXPECT_FALSE(shown("Canvas/CarPanel/RacingPlate"));
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedCar, -1), 3);
  EXPECT_EQ(body(3)->color(), content::carColors(3)[2]);
  EXPECT_EQ(body(3, true)->color(), content::carColors(3)[2]);
  // An unlocked car's colour is the menu's to paint: no note.
  tap("Canvas/CarPanel/ColorSelector3/ColorButton1");
  frame();
  EXPECT_FALSE(shown("Canvas/CarPanel/LockedColourNote"));
}

}  // namespace
}  // namespace shelltest
