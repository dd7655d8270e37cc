// The roster: speed bands by stored difficulty, numbering, mini-map slots and the race-end stop.
#include <cstdio>
#include <filesystem>
#include <set>

#include "Assets/StoreKeys.h"
#include "BotFixture.h"
#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"

using namespace dgtest;

namespace {

// A fresh, empty preference store for one test.
struct TempPrefs {
  // Kept so that the destructor can delete the same file.
  std::string path;
  explicit TempPrefs(const char* name) {
    path = (std::filesystem::temp_directory_path() / name).string();
    // A file left by a run that broke off would otherwise supply old values to the test.
    std::filesystem::remove(path);
    (void)dg::Prefs::open(path);
  }
  // The store is closed first, so the file is no longer in use when it is deleted.
  ~TempPrefs() {
    dg::Prefs::close();
    std::filesystem::remove(path);
  }
};

}  // namespace

// Checks BotManager through the values it writes into the bots' records. Activating the scene
// triggers the set-up, so a test creates markers, roster and bots before that and changes records
// or calls the manager again after it. Some tests use the fixture's world; the table tests build a
// small scene for each case and unload it at the end.
class BotRoster : public BotWorld {};

TEST_F(BotRoster, SpeedBandByStoredDifficulty) {
  struct Case {
    int stored;      // -1: nothing stored
    float min, max;  // expected band
  } cases[] = {
      {-1, 20, 30},  // no stored difficulty reads as easy
      {0, 20, 30},  {1, 30, 40},
      {2, 40, 50},  {3, 7, 9},  // out of range: the designer's own Min/Max stay
      {-5, 7, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TempPrefs prefs("dg-bots-band.db");
    // For -1 the key stays absent, which differs from storing a number outside the range such as
    // -5.
    if (c.stored != -1) dg::Prefs::set(StoreKeys::Zorluk, c.stored);
    dg::Scene s(2, "band");
    auto* m = s.createObject("BotManager")->addComponent<BotManager>();
    m->EasyMin = 20, m->EasyMax = 30, m->MidMin = 30, m->MidMax = 40, m->HardMin = 40,
    m->HardMax = 50;
    // 7 and 9 are no end of any band, so finding them after activation proves that no band was
    // applied.
    m->Min = 7, m->Max = 9;
    s.activate();
    // The previous case's manager went with its scene, so the instance must be the one made in
    // this pass.
    EXPECT_EQ(BotManager::instance.get(), m);
    EXPECT_FLOAT_EQ(m->Min, c.min);
    EXPECT_FLOAT_EQ(m->Max, c.max);
    s.unload();
  }
}

TEST_F(BotRoster, SetUpNumbersBotsFillsSlotsAndDrawsSpeeds) {
  addRoad();
  addStraightMarkers(8);
  BotManager* m = addRoster();
  m->Min = 30, m->Max = 40;
  auto* map = scene().createObject("MiniMap")->addComponent<MiniMapBots>();
  map->Bots.resize(2);
  m->miniMap = map;
  TestBot a = addBot("A"), b = addBot("B");
  // Left-overs of an earlier race are written afresh.
  a.record->speed = 12, a.record->paces = 9, b.record->paces = 4;
  dg::Random::seed(7);
  m->pickBand(1);
  scene().activate();

  ASSERT_EQ(m->bots.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    BotSO& r = *m->bots[static_cast<size_t>(i)];
    // Numbers and names follow the position in the roster, so the test does not depend on which of
    // A and B comes first.
    EXPECT_EQ(r.botNumber, i);
    EXPECT_EQ(r.name, "bot" + std::to_string(i));
    EXPECT_EQ(r.speed, 0.0f);
    EXPECT_EQ(r.paces, 0);
    EXPECT_EQ(map->Bots[static_cast<size_t>(i)].get(), &r.controller->transform());
    EXPECT_FALSE(r.controller->driver->smoothPath.empty()) << "set-up builds the racing line";
  }
}

// Each speed is the band's end plus a whole offset from -2 to 1: with the band 30 to 40, maxSpeed
// is 38 to 41 and minSpeed 28 to 31. Six bots over 20 rounds give 120 draws of each, and the fixed
// seed makes them repeatable.
TEST_F(BotRoster, DrawsLieInTheBandAndAreIndependent) {
  addStraightMarkers(4);
  BotManager* m = addRoster();
  for (int i = 0; i < 6; ++i) addBot("B" + std::to_string(i));
  m->HardMin = 30, m->HardMax = 40;
  dg::Random::seed(3);
  std::set<float> maxes, mins;
  std::set<std::pair<float, float>> pairs;
  scene().activate();
  for (int round = 0; round < 20; ++round) {
    m->pickBand(2);
    m->setUpBots();  // a fresh set-up each round
    for (auto& r : m->bots) {
      maxes.insert(r->maxSpeed);
      mins.insert(r->minSpeed);
      // Taking off the band's ends leaves the two offsets, so 41 and 28 are stored as the pair (1,
      // -2).
      pairs.insert({r->maxSpeed - 40, r->minSpeed - 30});
    }
  }
  // Comparing whole sets shows both that nothing falls outside the range and that each of the four
  // values turns up.
  EXPECT_EQ(maxes, (std::set<float>{38, 39, 40, 41}));
  EXPECT_EQ(mins, (std::set<float>{28, 29, 30, 31}));
  // One offset shared by both speeds could give only 4 different pairs; separate draws can give up
  // to 16.
  EXPECT_GT(pairs.size(), 4u) << "the two draws are independent";
}

TEST_F(BotRoster, ReEnablingTheRosterKeepsThePaceCounts) {
  addStraightMarkers(4);
  BotManager* m = addRoster();
  TestBot a = addBot("A");
  scene().activate();
  // Set after activation, because the set-up writes paces back to 0.
  a.record->paces = 7;
  m->setEnabled(false);
  m->setEnabled(true);
  EXPECT_EQ(a.record->paces, 7);
  // Switching the roster back on must not add the same bot a second time.
  EXPECT_EQ(m->bots.size(), 1u);
}

TEST_F(BotRoster, FewerMiniMapSlotsStillSetsUpEveryBot) {
  addStraightMarkers(6);
  BotManager* m = addRoster();
  auto* map = scene().createObject("MiniMap")->addComponent<MiniMapBots>();
  map->Bots.resize(1);
  m->miniMap = map;
  addBot("A"), addBot("B"), addBot("C");
  scene().activate();
  ASSERT_EQ(m->bots.size(), 3u);
  EXPECT_TRUE(map->Bots[0]);
  // The slot list is not grown for the second and third bots; they are set up without a place on
  // the map.
  EXPECT_EQ(map->Bots.size(), 1u);
  for (auto& r : m->bots) EXPECT_FALSE(r->controller->driver->smoothPath.empty());
  EXPECT_EQ(m->bots[2]->botNumber, 2);
}

// The stop lasts speed / 30 + 1 seconds, so 60 takes 60 / 30 + 1 = 3 s. Both speeds fall evenly
// over that time, whatever maxSpeed was.
TEST_F(BotRoster, StopBotTimingAndValues) {
  struct Case {
    float speed, maxSpeed;
    double seconds;  // speed / 30 + 1
  } cases[] = {
      {60, 70, 3.0},
      {0, 40, 1.0},  // already standing: a second of falling maxSpeed
      {15, 15, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    dg::Scene s(2, "stop");
    auto* m = s.createObject("BotManager")->addComponent<BotManager>();
    s.activate();  // no brains: the set-up leaves an empty roster
    auto rec = std::make_shared<BotSO>();
    rec->speed = c.speed, rec->maxSpeed = c.maxSpeed, rec->minSpeed = 20;
    // The record is added by hand after activation and has no bot behind it, so nothing but the
    // stop routine changes its speeds.
    m->bots.push_back(rec);
    m->StopBots();
    EXPECT_EQ(rec->minSpeed, 0.0f) << "minSpeed drops at once";
    stepSeconds(s, c.seconds / 2);
    // Halfway, 60 should read 30, give or take 1.8; the small constant leaves a tolerance when the
    // speed starts at 0.
    EXPECT_NEAR(rec->speed, c.speed / 2, c.speed * 0.03f + 1e-4f);
    EXPECT_NEAR(rec->maxSpeed, c.maxSpeed / 2, c.maxSpeed * 0.03f);
    // Two extra frames at 60 Hz let the routine write its final zeros and finish despite rounding
    // in the time steps.
    stepSeconds(s, c.seconds / 2 + 2.0 / 60);
    EXPECT_EQ(rec->speed, 0.0f);
    EXPECT_EQ(rec->maxSpeed, 0.0f);
    EXPECT_EQ(dg::RoutineScheduler::count(), 0u) << "the stop routine has ended";
    s.unload();
  }
}

TEST_F(BotRoster, StopBotsWithAnEmptyRosterDoesNothing) {
  auto* m = scene().createObject("BotManager")->addComponent<BotManager>();
  scene().activate();
  m->StopBots();
  // With no records to slow down, not even a routine may be started.
  EXPECT_EQ(dg::RoutineScheduler::count(), 0u);
}
