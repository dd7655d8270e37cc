// The garage played with a finger: first start, the market, browsing and locks, the colour,
// the track and the turntable, on the real scene at 1/60 s frames.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "Assets/CylinderDragRotator.h"
#include "Assets/Market.h"
#include "Assets/MenuController.h"
#include "Assets/SoundManager.h"
#include "Assets/StoreKeys.h"
#include "ShellFixture.h"
#include "content/garage/TrackStrip.h"
#include "engine/ads/Ads.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace shelltest {
namespace {

class GarageTest : public ShellTest {
 protected:
  MenuController* menu() { return scene().findFirst<MenuController>(); }
  std::string text(const std::string& path) { return find(path)->getComponent<dg::Text>()->text(); }
  bool shown(const std::string& path) {
    dg::GameObject* o = scene().find(path, false);
    return o && o->activeInHierarchy();
  }
  // Walks the menu to the market and waits out the panel fade-in.
  void openMarket() {
    tap("Canvas/MenuLeftButton");
    tap("Canvas/MenuLeftButton");
    frame(90);
  }
  void buy(int upgrade) {
    tap("Canvas/UpgradePanel/Upgrades/Upgrade" + std::to_string(upgrade) + "Button");
    tap("Canvas/UpgradePanel/BuyScreen/BuyButton");
  }
};

TEST_F(GarageTest, FirstStartShowsCarZeroTrackTwoEasyLockedCarsLevelOneAndMoney) {
  start(1);
  frame(2);
  MenuController* m = menu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->selectedCar, 0);
  EXPECT_EQ(m->menuItem, 2);
  EXPECT_TRUE(m->Cars[0]->gameObject().activeInHierarchy());
  for (int c = 1; c < 4; ++c)
    EXPECT_FALSE(m->Cars[static_cast<size_t>(c)]->gameObject().activeInHierarchy()) << c;
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedVariant, -1), 0);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RealSelectedMap, -1), 2);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedMap, -1), 2);
  EXPECT_TRUE(m->ZorlukTicks[0]->activeSelf());
  EXPECT_FALSE(m->ZorlukTicks[1]->activeSelf());
  for (auto& lock : m->CarLocks) EXPECT_TRUE(lock->activeSelf());
  EXPECT_EQ(text("Canvas/MoneyText"), "1,000");
  Market* market = Market::instance.get();
  ASSERT_NE(market, nullptr);
  for (int u = 0; u < 3; ++u) {
    EXPECT_EQ(market->upgradeLevelTexts[static_cast<size_t>(u)]->text(), "LVL: 1");
    EXPECT_FLOAT_EQ(market->upgradeSliders[static_cast<size_t>(u)]->value(), 0.05f);
  }
  // The garage car wears colour 0 of car 0.
  auto* body = m->Cars[0]->gameObject().getComponentInChildren<dg::MeshRenderer>(true);
  EXPECT_EQ(body->material(0)->color(), m->SelectedCarColor);
  EXPECT_TRUE(problems().empty()) << problems().front();
}

struct PriceCase {
  int level;
  int price;
};

TEST(MarketPrice, GrowsByHalfALevelInFloatStepsAndStopsAtTheIntLimit) {
  const PriceCase cases[] = {
      {-3, 1000},        {0, 1000}, {1, 1000},
      {2, 1500},         {3, 2250}, {5, 5062},  // 5062.5, the fraction dropped
      {19, 1477892},      // the float steps give one more than the exact product
      {60, INT_MAX},      // beyond the int range
      {100000, INT_MAX},  // float infinity
  };
  for (const PriceCase& c : cases)
    EXPECT_EQ(Market::CalculatePrice(c.level), c.price) << "level " << c.level;
}

struct MoneyCase {
  const char* what;
  int stored;  // < 0: absent
  int shown;
};

TEST_F(GarageTest, MarketGivesMoneyOnlyToAPlayerWithNone) {
  const MoneyCase cases[] = {{"new player", -1, 1000}, {"spent to 0", 0, 1000}, {"one left", 1, 1}};
  for (const MoneyCase& c : cases) {
    SCOPED_TRACE(c.what);
    start(1);
    if (c.stored >= 0) dg::Prefs::set(StoreKeys::Money, c.stored);
    frame();
    EXPECT_EQ(dg::Prefs::get(StoreKeys::Money, -1), c.shown);
    EXPECT_EQ(text("Canvas/MoneyText"), dg::groupedThousands(c.shown));
    TearDown();
    SetUp();
  }
}

TEST_F(GarageTest, BuyingForCarTwoWritesItsOwnKeyLogsAndSpendsTheMoney) {
  std::vector<std::string> lines;
  const int sink = dg::Log::addSink([&](dg::LogLevel, const char* t) { lines.emplace_back(t); });
  start(1);
  dg::Prefs::set(StoreKeys::carUnlocked(2), 1);
  dg::Prefs::set(StoreKeys::SelectedCar, 2);
  frame();
  frame(10);
  EXPECT_FALSE(shown("Canvas/CarPanel/UnlockCheer")) << "a car unlocked before is not cheered";
  openMarket();
  buy(1);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(2, 1), -1), 2);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(0, 1), -1), -1);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money, -1), 0);
  EXPECT_EQ(text("Canvas/UpgradePanel/Upgrades/Upgrade1Level"), "LVL: 2");
  EXPECT_FLOAT_EQ(Market::instance->upgradeSliders[1]->value(), 0.1f);
  EXPECT_FALSE(shown("Canvas/UpgradePanel/BuyScreen"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "2Upgrade1Level atladı"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Yeni level: 2"), lines.end());

  // 1499 is one short of level 2's price: refused, the screen stays open.
  dg::Prefs::set(StoreKeys::Money, 1499);
  buy(1);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(2, 1), -1), 2);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money, -1), 1499);
  EXPECT_TRUE(shown("Canvas/UpgradePanel/BuyScreen"));
  // The price said so: red while the money falls short, green once it covers the price.
  const dg::Color shortColour = Market::instance->priceText->color;
  dg::Prefs::set(StoreKeys::Money, 1500);
  tap("Canvas/UpgradePanel/Upgrades/Upgrade1Button");
  const dg::Color okColour = Market::instance->priceText->color;
  EXPECT_GT(shortColour.r, shortColour.g);
  EXPECT_GT(okColour.g, okColour.r);
  // The upgrade on sale is framed in the list while its buy screen is open.
  frame();
  EXPECT_TRUE(shown("Canvas/UpgradePanel/Upgrades/Upgrade1Chosen"));
  EXPECT_FALSE(shown("Canvas/UpgradePanel/Upgrades/Upgrade0Chosen"));
  tap("Canvas/UpgradePanel/BuyScreen/CloseButton");
  EXPECT_FALSE(shown("Canvas/UpgradePanel/Upgrades/Upgrade1Chosen"));

  // Opening another upgrade replaces the pending purchase.
  dg::Prefs::set(StoreKeys::Money, 5000);
  tap("Canvas/UpgradePanel/Upgrades/Upgrade0Button");
  tap("Canvas/UpgradePanel/Upgrades/Upgrade2Button");
  tap("Canvas/UpgradePanel/BuyScreen/BuyButton");
  EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(2, 0), -1), -1);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(2, 2), -1), 2);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money, -1), 4000);
  dg::Log::removeSink(sink);
}

// The buy screen never sells at a price it no longer shows: car 3's gas (level 12) costs 86497,
// and the screen opened on car 0's gas at 1000 must not sell it for 1000.
TEST_F(GarageTest, BuyScreenNeverSellsAtAStalePrice) {
  struct Case {
    const char* what;
    bool roundTrip;  // leave the market, pick car 3, come back
  };
  const Case cases[] = {{"menu item and car changed while open", true},
                        {"store changed under the open screen", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(1);
    dg::Prefs::set(StoreKeys::carUnlocked(3), 1);
    dg::Prefs::set(StoreKeys::upgradeLevel(3, 1), 12);
    dg::Prefs::set(StoreKeys::Money, 100000);
    frame(60);
    openMarket();
    tap("Canvas/UpgradePanel/Upgrades/Upgrade1Button");
    EXPECT_EQ(text("Canvas/UpgradePanel/BuyScreen/PriceText"), "1,000");
    if (c.roundTrip) {
      tap("Canvas/MenuRightButton");
      tap("Canvas/MenuRightButton");
      frame(90);
      for (int k = 0; k < 3; ++k) tap("Canvas/CarPanel/CarRightButton");
      ASSERT_EQ(dg::Prefs::get(StoreKeys::SelectedCar, -1), 3);
      openMarket();
      EXPECT_FALSE(shown("Canvas/UpgradePanel/BuyScreen"));
      Market::instance->buyButton->onClick();  // a tap that slipped through sells nothing
      EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(3, 1), -1), 12);
      tap("Canvas/UpgradePanel/Upgrades/Upgrade1Button");
    } else {
      // The car changes under the open screen (as an edited store would do it).
      dg::Prefs::set(StoreKeys::SelectedCar, 3);
      tap("Canvas/UpgradePanel/BuyScreen/BuyButton");
      EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(3, 1), -1), 12);
      EXPECT_EQ(dg::Prefs::get(StoreKeys::Money, -1), 100000);
      EXPECT_TRUE(shown("Canvas/UpgradePanel/BuyScreen"));
    }
    EXPECT_EQ(text("Canvas/UpgradePanel/BuyScreen/PriceText"), "86,497");
    tap("Canvas/UpgradePanel/BuyScreen/BuyButton");
    EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(3, 1), -1), 13);
    EXPECT_EQ(dg::Prefs::get(StoreKeys::Money, -1), 100000 - 86497);
    EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(0, 1), -1), -1);
    TearDown();
    SetUp();
  }
}

// A purchase raises the level and takes the price, or does neither: a level already at the top
// of the int range is not sold.
TEST_F(GarageTest, APurchaseAtTheIntLimitRaisesTheLevelOrSellsNothing) {
  struct Case {
    const char* what;
    int level, money;
    int levelAfter, moneyAfter;
  } cases[] = {
      {"level at the limit", INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {"one below the limit", INT_MAX - 1, INT_MAX, INT_MAX, 0},
      {"level at the limit, no money", INT_MAX, 5, INT_MAX, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(1);
    dg::Prefs::set(StoreKeys::Money, c.money);
    dg::Prefs::set(StoreKeys::upgradeLevel(0, 0), c.level);
    frame(60);
    openMarket();
    buy(0);
    EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(0, 0)), c.levelAfter);
    EXPECT_EQ(dg::Prefs::get(StoreKeys::Money), c.moneyAfter);
    TearDown();
    SetUp();
  }
}

// Another program holds the store at start: the garage says progress cannot be loaded, sells
// nothing against the defaults, and RETRY brings the player's own progress once it can.
TEST_F(GarageTest, ProgressThatCannotBeLoadedIsNeverSpentAndRetryLoadsIt) {
  const std::string store = prefsPath().string();
  ASSERT_EQ(dg::Prefs::open(store), dg::PrefsOpenResult::Opened);
  dg::Prefs::set(StoreKeys::Money, 4242);
  dg::Prefs::set(StoreKeys::upgradeLevel(0, 0), 3);
  dg::Prefs::close();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  dg::Prefs::setBusyTimeout(0);
  start(1);
  frame(60);
  EXPECT_FALSE(dg::Prefs::loaded());
  EXPECT_TRUE(shown("ProgressCanvas/ProgressPanel"));
  EXPECT_EQ(text("ProgressCanvas/ProgressPanel/Message"), "PROGRESS CANNOT BE LOADED");
  // The market under it would sell at the defaults: it does not.
  Market::instance->OpenBuyScreen(0);
  Market::instance->buyButton->onClick();
  EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(0, 0)), 1);
  tap("ProgressCanvas/ProgressPanel/RetryButton");
  EXPECT_TRUE(shown("ProgressCanvas/ProgressPanel")) << "still held";
  sqlite3_close(holder);
  tap("ProgressCanvas/ProgressPanel/RetryButton");
  EXPECT_TRUE(dg::Prefs::loaded());
  const size_t before = arrivals().size();
  ASSERT_TRUE(runUntil([&] { return arrivals().size() >= before + 2; }, 900));
  EXPECT_EQ(std::vector<int>(arrivals().begin() + static_cast<long>(before), arrivals().end()),
            (std::vector<int>{0, 1}))
      << "the garage starts again";
  frame(60);
  EXPECT_FALSE(shown("ProgressCanvas/ProgressPanel"));
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money), 4242);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::upgradeLevel(0, 0)), 3);
  dg::Prefs::setBusyTimeout(2000);
}

TEST_F(GarageTest, BrowsingOntoLockedCarsKeepsTheLastUnlockedOne) {
  start(1);
  dg::Prefs::set(StoreKeys::carUnlocked(2), 1);
  frame(60);
  struct Step {
    bool right;
    int displayed;
    int stored;
  };
  const Step steps[] = {
      {true, 1, 0},  // locked: car 0 still races
      {true, 2, 2},  // unlocked by its key
      {true, 3, 2},  // locked
      {true, 3, 2},  // no wrap at the end
      {false, 2, 2}, {false, 1, 2}, {false, 0, 0}, {false, 0, 0},
  };
  for (const Step& s : steps) {
    tap(s.right ? "Canvas/CarPanel/CarRightButton" : "Canvas/CarPanel/CarLeftButton");
    EXPECT_EQ(menu()->iteratorCar, s.displayed);
    EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedCar, -1), s.stored);
    EXPECT_TRUE(menu()->Cars[static_cast<size_t>(s.displayed)]->gameObject().activeInHierarchy());
  }
  EXPECT_FALSE(
      shown("Canvas/CarPanel/ColorSelector2/CarLock"));  // car 2's key hid its lock at start
}

TEST_F(GarageTest, ColourGoesToTheSelectedCarWhileALockedOneIsShown) {
  start(1);
  frame(60);
  tap("Canvas/CarPanel/CarRightButton");  // locked car 1 displayed, car 0 selected
  tap("Canvas/CarPanel/ColorSelector1/ColorButton3");
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedVariant, -1), 3);
  auto* body = menu()->Cars[0]->gameObject().getComponentInChildren<dg::MeshRenderer>(true);
  EXPECT_EQ(body->material(0)->color(), menu()->SelectedCarColor);
  auto* stand = menu()->UpgradeCars[0]->gameObject().getComponentInChildren<dg::MeshRenderer>(true);
  EXPECT_EQ(stand->material(0)->color(), menu()->SelectedCarColor);
}

// The colour the car wears has a tick under its button; on a locked car on show the tick marks
// the colour it will race in once unlocked (the one chosen last).
TEST_F(GarageTest, TheWornColourWearsATick) {
  start(1);
  dg::Prefs::set(StoreKeys::SelectedVariant,
                 2);  // read by the menu and the mark on the first frame
  frame(60);
  auto tickX = [&](int car) {
    return scene()
        .find("Canvas/CarPanel/ColorSelector" + std::to_string(car) + "/ColourTick", false)
        ->getComponent<dg::RectTransform>()
        ->screenCenter()
        .x;
  };
  auto buttonX = [&](int car, int v) {
    return scene()
        .find("Canvas/CarPanel/ColorSelector" + std::to_string(car) + "/ColorButton" +
                  std::to_string(v),
              false)
        ->getComponent<dg::RectTransform>()
        ->screenCenter()
        .x;
  };
  EXPECT_TRUE(shown("Canvas/CarPanel/ColorSelector0/ColourTick"));
  EXPECT_NEAR(tickX(0), buttonX(0, 2), 0.5f);
  tap("Canvas/CarPanel/ColorSelector0/ColorButton4");
  frame();
  EXPECT_NEAR(tickX(0), buttonX(0, 4), 0.5f);
  tap("Canvas/CarPanel/CarRightButton");
  frame();
  EXPECT_TRUE(shown("Canvas/CarPanel/ColorSelector1/ColourTick"));
  EXPECT_NEAR(tickX(1), buttonX(1, 4), 0.5f);
  tap("Canvas/CarPanel/ColorSelector1/ColorButton1");
  frame();
  EXPECT_NEAR(tickX(1), buttonX(1, 1), 0.5f);
}

// Every colour button shows what it paints: no two buttons of a car look alike, and car 1's
// buttons carry the livery texture they put on the car.
TEST_F(GarageTest, ColourButtonsShowTheColourTheCarGets) {
  start(1);
  frame(2);
  MenuController* m = menu();
  for (int car = 0; car < 4; ++car) {
    SCOPED_TRACE(car);
    std::vector<dg::Color> faces;
    for (int v = 0; v < 5; ++v) {
      const std::string button = "Canvas/CarPanel/ColorSelector" + std::to_string(car) +
                                 "/ColorButton" + std::to_string(v);
      faces.push_back(scene().find(button, false)->getComponent<dg::Image>()->color);
      if (car != 1) continue;
      dg::GameObject* livery = scene().find(button + "/Livery", false);
      ASSERT_NE(livery, nullptr);
      EXPECT_EQ(livery->getComponent<dg::Image>()->sprite.texture,
                m->ArcadeColors[static_cast<size_t>(v)]);
    }
    for (size_t a = 0; a < faces.size(); ++a)
      for (size_t b = a + 1; b < faces.size(); ++b) EXPECT_NE(faces[a], faces[b]) << a << " " << b;
  }
}

// An edited store that selects a car never unlocked races car 0, and the turntable shows only it.
TEST_F(GarageTest, ALockedSelectionShowsOneCarOnTheTurntable) {
  start(1);
  dg::Prefs::set(StoreKeys::SelectedCar, 2);
  frame(2);
  int shown = 0;
  for (auto& car : menu()->Cars) shown += car->gameObject().activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(menu()->Cars[0]->gameObject().activeSelf());
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedCar, -1), 0);
}

// The chosen track is marked in the strip (frame and name), and the mark follows the choice.
TEST_F(GarageTest, TheChosenTrackWearsItsMark) {
  start(1);
  frame(60);
  const struct {
    const char* tap;
    bool marked2, marked3;
  } steps[] = {{nullptr, true, false},
               {"Canvas/TrackPanel/Track3Button", false, true},
               {"Canvas/TrackPanel/Track2Button", true, false}};
  for (const auto& s : steps) {
    if (s.tap) tap(s.tap);
    EXPECT_EQ(shown("Canvas/TrackPanel/Track2Mark"), s.marked2) << (s.tap ? s.tap : "start");
    EXPECT_EQ(shown("Canvas/TrackPanel/Track3Mark"), s.marked3) << (s.tap ? s.tap : "start");
  }
  EXPECT_EQ(
      scene().find("Canvas/TrackPanel/Track3Mark/Name", false)->getComponent<dg::Text>()->text(),
      "Sunset Canyon");
}

// Buttons whose action makes no sound of its own still answer the finger with the Button clip.
TEST_F(GarageTest, SilentButtonsPlayTheButtonClip) {
  const char* buttons[] = {"Canvas/CarPanel/ColorSelector1/CarLock/WatchAdButton",
                           "Canvas/RaceButton"};
  for (const char* b : buttons) {
    SCOPED_TRACE(b);
    start(1);
    frame(60);
    if (std::string(b).find("ColorSelector1") != std::string::npos)
      tap("Canvas/CarPanel/CarRightButton");
    frame(30);
    dg::AudioSource* channel = SoundManager::instance->SoundEffect.get();
    channel->stop();
    tap(b);
    EXPECT_GT(channel->oneShotsPlaying(), 0);
    TearDown();
    SetUp();
  }
}

TEST_F(GarageTest, TrackStaysWithinTheStripAndQuitStoresTheGarage) {
  start(1);
  dg::Prefs::set(StoreKeys::RealSelectedMap, 3);
  frame(2);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedMap, -1), 3);
  // The strip's order: the two circuits, the night harbour, the track of the day. The arrows
  // stop at either end; the stored choice is the scene number.
  ASSERT_EQ(menu()->trackOrder, (std::vector<int>{2, 3, 5, 4}));
  const struct {
    bool right;
    int map;
  } steps[] = {{true, 5},  {true, 4},  {true, 4},  {false, 5},
               {false, 3}, {false, 2}, {false, 2}, {true, 3}};
  for (auto& s : steps) {
    menu()->ChangeMap(s.right);
    EXPECT_EQ(dg::Prefs::get(StoreKeys::RealSelectedMap, -1), s.map);
    EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedMap, -1), s.map);
    EXPECT_EQ(menu()->PCEkrani->material(1)->getTexture("_EmissionMap"),
              menu()->MapSS[static_cast<size_t>(menu()->selectedMapSlot())]);
  }
  engine().requestQuit();
  engine().run();
  EXPECT_EQ(dg::Prefs::get(StoreKeys::SelectedMap, -1), 1);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RealSelectedMap, -1), 3);
}

TEST_F(GarageTest, MenuStopsAtBothEndsAndStagesTheRoom) {
  start(1);
  frame(60);
  MenuController* m = menu();
  const struct {
    bool right;
    int item;
    bool doorOpen;
  } steps[] = {{true, 3, true},   {true, 3, true},   {false, 2, false},
               {false, 1, false}, {false, 0, false}, {false, 0, false}};
  for (auto& s : steps) {
    m->ChangeMenuItem(s.right);
    EXPECT_EQ(m->menuItem, s.item);
    EXPECT_EQ(m->Door->getBool("IsOpen"), s.doorOpen);
  }
  EXPECT_EQ(m->UpgradeCam->priority, 1);
  EXPECT_EQ(m->CarCam->priority, 0);
  frame(80);
  EXPECT_TRUE(m->UpgradeCars[0]->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(m->UpgradeLights[0]->intensity, 50.0f);
  EXPECT_FLOAT_EQ(m->CarLights[0]->intensity, 0.0f);
  EXPECT_FALSE(m->Canvases[2]->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(m->Canvases[0]->alpha(), 1.0f);
}

TEST(Turntable, DragTurnsFreeSpinSlowsAndStops) {
  // At the UI's reference size a screen pixel is a reference pixel.
  const int savedW = dg::Screen::width, savedH = dg::Screen::height;
  dg::Screen::width = 1920;
  dg::Screen::height = 1080;
  dg::Scene s(1, "t");
  auto* table = s.createObject("Table");
  auto* rot = s.createObject("Drag")->addComponent<CylinderDragRotator>();
  rot->cylinder = &table->transform();
  s.activate();
  dg::Time::deltaTime = 0.02f;
  dg::PointerEventData e;
  e.position = {500.0f, 300.0f};
  rot->OnPointerDown(e);
  e.position.x = 600.0f;
  rot->OnDrag(e);
  const float yaw = dg::math::eulerAngles(table->transform().rotation()).y;
  EXPECT_NEAR(yaw, 340.0f, 1e-3f);  // -20 degrees
  e.position.x = 610.0f;
  rot->OnDrag(e);
  rot->OnEndDrag(e);
  EXPECT_FLOAT_EQ(rot->angularVelocity, 100.0f);
  int frames = 0;
  while (rot->angularVelocity > 0.01f && frames < 5000) {
    rot->Update();
    ++frames;
  }
  EXPECT_NEAR(frames * 0.02f, 20.0f, 0.03f);  // 100 deg/s at 5 deg/s^2
  rot->angularVelocity = 0.01f;               // too slow to turn any more
  const dg::Quat before = table->transform().rotation();
  rot->Update();
  EXPECT_EQ(table->transform().rotation(), before);
  dg::Screen::width = savedW;
  dg::Screen::height = savedH;
}

// A swipe is measured in the UI's reference pixels: the same swipe across the glass turns the
// car as far on a 4K phone as at 1080p. A flick with the garage's values settles within 3 s.
TEST(Turntable, ASwipeTurnsAlikeAtEveryDensityAndAFlickSettles) {
  const int savedW = dg::Screen::width, savedH = dg::Screen::height;
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}, std::pair{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    dg::Screen::width = w;
    dg::Screen::height = h;
    dg::Scene s(1, "t");
    auto* table = s.createObject("Table");
    auto* rot = s.createObject("Drag")->addComponent<CylinderDragRotator>();
    rot->cylinder = &table->transform();
    rot->friction = 90.0f;  // the garage's values
    rot->maxSpin = 270.0f;
    s.activate();
    dg::Time::deltaTime = 1.0f / 60.0f;
    dg::PointerEventData e;
    e.position = {100.0f, 300.0f};
    rot->OnPointerDown(e);
    // 100 reference pixels, in this screen's pixels.
    e.position.x += 100.0f * dg::Canvas::referenceScale();
    rot->OnDrag(e);
    EXPECT_NEAR(dg::math::eulerAngles(table->transform().rotation()).y, 340.0f, 0.01f);
    // A hard flick: half the screen in one frame.
    e.position.x += 0.5f * static_cast<float>(w);
    rot->OnDrag(e);
    rot->OnEndDrag(e);
    EXPECT_FLOAT_EQ(rot->angularVelocity, 270.0f);
    int frames = 0;
    while (rot->angularVelocity > 0.0f && frames < 600) {
      rot->Update();
      ++frames;
    }
    EXPECT_LE(frames, 181) << "spins on for at most 3 s";
  }
  dg::Screen::width = savedW;
  dg::Screen::height = savedH;
}

}  // namespace
}  // namespace shelltest

namespace {

// The track strip: two pictures fit, the rest scroll in, each with its name and best time.
class TrackStripTest : public shelltest::ShellTest {
 protected:
  bool shown(const std::string& path) {
    dg::GameObject* o = scene().find(path, false);
    return o && o->activeInHierarchy();
  }
  std::string text(const std::string& path) {
    dg::GameObject* o = scene().find(path, false);
    dg::Text* t = o ? o->getComponent<dg::Text>() : nullptr;
    return t ? t->text() : "<none>";
  }
  MenuController* menu() { return scene().findFirst<MenuController>(); }
};

TEST(TrackStripWindow, KeepsTheChoiceInViewMovingAsLittleAsItCan) {
  struct Case {
    int first, selected, visible, count, want;
  };
  const Case cases[] = {
      {0, 0, 2, 4, 0},  {0, 1, 2, 4, 0}, {0, 2, 2, 4, 1},  {0, 3, 2, 4, 2}, {2, 2, 2, 4, 2},
      {2, 1, 2, 4, 1},  {2, 0, 2, 4, 0}, {3, 3, 2, 4, 2},   // never past the last full window
      {0, 1, 2, 2, 0},  {1, 0, 2, 2, 0}, {0, -1, 2, 4, 0},  // nothing chosen: stays
      {5, -1, 2, 4, 2}, {0, 0, 2, 1, 0},                    // fewer tracks than fit
  };
  for (const Case& c : cases)
    EXPECT_EQ(content::stripWindowStart(c.first, c.selected, c.visible, c.count), c.want)
        << c.first << " " << c.selected << " " << c.visible << " " << c.count;
}

TEST_F(TrackStripTest, ScrollsToTheChosenTrackAndShowsEveryNameAndBest) {
  ASSERT_TRUE(store({{StoreKeys::bestRace(5, 0), 8345}, {StoreKeys::bestRace(4, 0), 7000}}));
  start(1);
  frame(60);
  // Two fit: the first two circuits at the start, with the first chosen.
  EXPECT_TRUE(shown("Canvas/TrackPanel/Track2Button"));
  EXPECT_TRUE(shown("Canvas/TrackPanel/Track3Button"));
  EXPECT_FALSE(shown("Canvas/TrackPanel/Track5Button"));
  EXPECT_FALSE(shown("Canvas/TrackPanel/Track4Button"));
  EXPECT_EQ(text("Canvas/TrackPanel/Track5Mark/Name"), "Harbour Nights");
  EXPECT_EQ(text("Canvas/TrackPanel/Track4Mark/Name"), "Today's Track");
  EXPECT_EQ(text("Canvas/TrackPanel/Track5Button/Picture/BestTimeStrip/BestTimeText"),
            "BEST 1:23.45");
  // The day's track shows the day's best only: a time under the key of every day is not it.
  EXPECT_EQ(text("Canvas/TrackPanel/Track4Button/Picture/BestTimeStrip/BestTimeText"),
            "NO TIME YET");

  // Choosing the last track scrolls it into view, its frame with it.
  menu()->SelectMap(4);
  frame(2);
  EXPECT_FALSE(shown("Canvas/TrackPanel/Track2Button"));
  EXPECT_FALSE(shown("Canvas/TrackPanel/Track3Button"));
  EXPECT_TRUE(shown("Canvas/TrackPanel/Track5Button"));
  EXPECT_TRUE(shown("Canvas/TrackPanel/Track4Button"));
  EXPECT_TRUE(shown("Canvas/TrackPanel/Track4Mark"));
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RealSelectedMap, -1), 4);
  // A tap on the picture beside it chooses that track and the strip stays.
  tap("Canvas/TrackPanel/Track5Button");
  frame(2);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RealSelectedMap, -1), 5);
  EXPECT_TRUE(shown("Canvas/TrackPanel/Track4Button"));
  EXPECT_TRUE(shown("Canvas/TrackPanel/Track5Mark"));
  EXPECT_FALSE(shown("Canvas/TrackPanel/Track4Mark"));

  // A finger dragged to the right across the strip brings the first tracks back, without
  // changing the choice.
  hold("Canvas/TrackPanel/Track5Button");
  drag(1, {600.0f, 0.0f}, 10);
  release(1);
  frame(3);
  EXPECT_TRUE(shown("Canvas/TrackPanel/Track2Button"));
  EXPECT_TRUE(shown("Canvas/TrackPanel/Track3Button"));
  EXPECT_FALSE(shown("Canvas/TrackPanel/Track5Mark"));
  EXPECT_EQ(dg::Prefs::get(StoreKeys::RealSelectedMap, -1), 5);
}

}  // namespace
