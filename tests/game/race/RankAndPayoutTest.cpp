// The live rank and its tie-breaks, the payout, the race end and the prize count.
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "Assets/GhostFile.h"
#include "Assets/RaceClock.h"
#include "Assets/RaceRecords.h"
#include "Assets/StoreKeys.h"
#include "FaultyVfs.h"
#include "RaceFixture.h"
#include "engine/core/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

struct Rank : racetest::RaceWorld {
  GameManager* gm = nullptr;
  std::vector<dg::Transform*> pacePoints;
  void SetUp() override {
    RaceWorld::SetUp();
    gm = scene.createObject("GameManager")->addComponent<GameManager>();  // scene not activated
    // Pace points every 10 m along +z.
    for (int k = 0; k < 4; ++k) {
      dg::GameObject* p = scene.createObject("Pace" + std::to_string(k));
      p->transform().setPosition({0, 0, 10.0f * static_cast<float>(k + 1)});
      pacePoints.push_back(&p->transform());
      gm->paceTransforms.emplace_back(&p->transform());
    }
  }
};

TEST_F(Rank, PaceCountsThenTieBreaksAgainstTheNextPacePoint) {
  struct Case {
    int p, b1, b2;
    float playerZ, bot1Z, bot2Z;
    int rank;
    const char* note;
  } cases[] = {
      {3, 2, 1, 35, 0, 0, 1, "more checkpoints than both bots"},
      {1, 2, 3, 15, 0, 0, 3, "both bots ahead on count, whatever the positions"},
      {1, 1, 0, 15, 12, 0, 1, "tie, bot behind the player's plane"},
      {1, 1, 0, 15, 18, 0, 2, "tie, bot between the player and the pace point"},
      {1, 1, 0, 15, 15, 0, 2, "tie, bot exactly on the player's plane counts as ahead"},
      {1, 1, 1, 20, 5, 5, 3, "player on the pace point: every tied bot is ahead"},
      {4, 4, 4, 55, 60, 60, 1, "pace count past the last pace point: ties count as behind"},
      {-1, -1, 0, 5, 8, 0, 2,
       "negative pace count: no valid index, the tie stands broken as behind"},
  };
  BotSO* bot1 = addBot(0, {});
  BotSO* bot2 = addBot(1, {});
  gm->Bot1 = bot1;
  gm->Bot2 = bot2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    car->paces = c.p;
    bot1->paces = c.b1;
    bot2->paces = c.b2;
    car->transform().setPosition({0, 0, c.playerZ});
    bot1->controller->transform().setPosition({2, 0, c.bot1Z});
    bot2->controller->transform().setPosition({-2, 0, c.bot2Z});
    gm->UpdateRank();
    EXPECT_EQ(gm->currentRank, c.rank);
  }
}

TEST_F(Rank, AnUnbreakableTieSkipsTheRemainingTieBreaks) {
  BotSO* bot1 = addBot(0, {});
  BotSO* bot2 = addBot(1, {2, 0, 30});
  bot1->controller = nullptr;  // bot 1's car is gone
  gm->Bot1 = bot1;
  gm->Bot2 = bot2;
  car->paces = bot1->paces = bot2->paces = 1;
  car->transform().setPosition({0, 0, 15});
  gm->UpdateRank();
  EXPECT_EQ(gm->currentRank, 1);  // bot 2 would be ahead, but its tie-break is skipped
}

TEST_F(Rank, ChangedRankRewritesBothLabels) {
  auto* rank =
      dg::RectTransform::create(scene, "Rank", nullptr)->gameObject().addComponent<dg::Text>();
  auto* last = dg::RectTransform::create(scene, "LastRankText", nullptr)
                   ->gameObject()
                   .addComponent<dg::Text>();
  gm->Rank = rank;
  gm->LastRankText = last;
  gm->Bot1 = addBot(0, {});
  gm->Bot1->paces = 5;
  gm->UpdateRank();
  EXPECT_EQ(rank->text(), "You are 2.");
  EXPECT_EQ(last->text(), "You are 2.");
}

TEST(Payout, PointsTimesDifficultyTimesPlace) {
  struct Case {
    int points, zorluk, rank, prize;
  } cases[] = {
      {100, 0, 1, 300}, {100, 1, 1, 600},
      {100, 2, 1, 900}, {100, 0, 2, 200},
      {100, 1, 2, 400}, {100, 2, 2, 600},
      {100, 0, 3, 100}, {100, 1, 3, 200},
      {100, 2, 3, 300}, {500, 1, 1, 3000},
      {0, 2, 1, 0},     {INT_MAX, 2, 1, INT_MAX},  // saturates instead of wrapping
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameManager::prizeFor(c.points, c.zorluk, c.rank), c.prize) << c.points;
  EXPECT_EQ(GameManager::addMoney(INT_MAX - 10, 500), INT_MAX);
  EXPECT_EQ(GameManager::addMoney(100, 500), 600);
}

// A whole race manager with its end screen, driven by the H key.
struct RaceEnd : racetest::RaceWorld {
  GameManager* gm = nullptr;
  dg::Text* prize = nullptr;
  dg::Image* pile = nullptr;
  dg::PanelGroup* home = nullptr;
  std::vector<dg::GameObject*> rankBadges;

  void build() {
    gm = scene.createObject("GameManager")->addComponent<GameManager>();
    gm->turnSeconds = 0.5f;
    gm->countDown = 1;
    auto* over = dg::RectTransform::create(scene, "GameOverCanvasGroup", nullptr);
    gm->GameOverCanvasGroup = over->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
    auto* pileRect = dg::RectTransform::create(scene, "MoneyPile", &over->transform());
    pile = pileRect->gameObject().addComponent<dg::Image>();
    prize = dg::RectTransform::create(scene, "PrizeMoneyText", &pileRect->transform())
                ->gameObject()
                .addComponent<dg::Text>();
    gm->PrizeMoneyText = prize;
    home = dg::RectTransform::create(scene, "RetunHomeCanvasGroup", nullptr)
               ->gameObject()
               .addComponent<dg::PanelGroup>(0.0f, false, true);
    gm->RetunHomeCanvasGroup = home;
    for (int k = 0; k < 8; ++k) {
      dg::Sprite s;
      s.uv = {0, 0, 1, static_cast<float>(k)};  // tells the piles apart
      gm->ParaSprites.push_back(s);
    }
    pile->sprite = gm->ParaSprites[0];
    for (int k = 1; k <= 3; ++k) {
      dg::GameObject* b = scene.createObject("Rank" + std::to_string(k) + "Badge");
      b->setActive(false);
      rankBadges.push_back(b);
      gm->FinalRankMultipliers.emplace_back(b);
    }
    scene.activate();
  }
  void pressH() { tapKey(scene, "H"); }
};

TEST_F(RaceEnd, HBeforeTheFirstRankComputesTheRankFirst) {
  gm = nullptr;
  BotSO* bot = addBot(0, {0, 0, -20});
  build();
  gm->Bot1 = bot;
  gm->Point = 100;
  dg::Prefs::set(StoreKeys::Zorluk, 1);
  step(2.0);
  ASSERT_EQ(gm->currentRank, 0);
  pressH();
  EXPECT_EQ(gm->currentRank, 1);
  EXPECT_TRUE(rankBadges[0]->activeSelf());
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money), 100 * 2 * 3);
}

TEST_F(RaceEnd, TheResultScreenNamesThePlaceThatWasPaid) {
  // A bot level on pace count that stopped dead just short of the player reads as "behind" in
  // the refresh after the payout; the result screen keeps the paid place.
  BotSO* bot = addBot(0, {0, 0, 40});
  build();
  auto* last = dg::RectTransform::create(scene, "LastRankText", nullptr)
                   ->gameObject()
                   .addComponent<dg::Text>();
  gm->LastRankText = last;
  gm->Bot1 = bot;
  gm->paceTransforms.emplace_back(&scene.createObject("Pace0")->transform());
  gm->paceTransforms[0]->setPosition({0, 0, 50});
  gm->Point = 100;
  step(4.5);
  ASSERT_EQ(gm->currentRank, 2);  // tie on 0 paces, the bot nearer the pace point
  bot->controller->transform().setPosition({0, 0, -5});
  gm->GameOver();
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money), 100 * 1 * 2);
  EXPECT_TRUE(rankBadges[1]->activeSelf());
  EXPECT_EQ(last->text(), "You are 2.");
}

TEST_F(RaceEnd, ASecondHPaysNothingAndCountsNothing) {
  racetest::EventLog log;
  build();
  gm->Point = 1200;
  dg::Prefs::set(StoreKeys::Money, 50);
  step(1.0);
  pressH();
  const int afterFirst = dg::Prefs::get(StoreKeys::Money);
  EXPECT_EQ(afterFirst, 50 + 1200 * 3);
  step(3.0);
  pressH();
  step(1.0);
  pressH();
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money), afterFirst);
  EXPECT_EQ(log.count("race_end"), 1);
}

TEST_F(RaceEnd, MoneySaturatesAtTheLargestInt) {
  racetest::EventLog log;
  build();
  gm->Point = 1000;
  dg::Prefs::set(StoreKeys::Money, INT_MAX - 7);
  step(0.5);
  pressH();
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money), INT_MAX);
  EXPECT_EQ(gm->creditedPrize(), 7);
}

// The ghost of a record race lands only once the payout that stores its record has committed:
// at the commit it is not there yet, and a payout the store refuses leaves no ghost (a kill
// between the two would leave a ghost that beats the stored record).
TEST_F(RaceEnd, TheRecordsGhostLandsOnlyAfterThePayoutStoresItsRecord) {
  ASSERT_NE(faulty::install(), nullptr);
  struct Case {
    const char* what;
    bool storeRefuses;
  } cases[] = {{"the payout is stored", false}, {"the store refuses the payout", true}};
  const auto dir =
      std::filesystem::temp_directory_path() / ("dg-payout-ghost-" + std::to_string(getpid()));
  static bool ghostAtCommit = false;
  static std::string ghostPath;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    dg::Prefs::close();
    dg::Prefs::setVfs(faulty::install());
    ASSERT_EQ(dg::Prefs::open((dir / "prefs.db").string()), dg::PrefsOpenResult::Opened);
    ghostPath = GhostFile::pathFor(2, 0);
    if (!gm) build();
    auto* clock = scene.createObject("RaceClock")->addComponent<RaceClock>();
    clock->lapsNeeded = 1;
    gm->Point = 100;
    step(3.0);
    clock->OnLapLine(1, true);
    ghostAtCommit = false;
    dg::Prefs::setAfterCommit([] { ghostAtCommit = std::filesystem::exists(ghostPath); });
    faulty::faults.full = c.storeRefuses;
    gm->GameOver();
    faulty::faults = {};
    dg::Prefs::setAfterCommit(nullptr);
    EXPECT_FALSE(ghostAtCommit) << "the ghost was there before its record";
    const int stored = dg::Prefs::get(StoreKeys::bestRace(2, 0));
    if (c.storeRefuses) {
      EXPECT_FALSE(std::filesystem::exists(ghostPath));
    } else {
      ASSERT_TRUE(std::filesystem::exists(ghostPath));
      EXPECT_EQ(GhostFile::read(ghostPath).data.raceTime, stored);
    }
    EXPECT_FALSE(std::filesystem::exists(ghostPath + ".tmp"));
    dg::Prefs::close();
    dg::Prefs::setVfs(nullptr);
    ASSERT_EQ(dg::Prefs::open(prefsPath), dg::PrefsOpenResult::Opened);
    TearDown();
    SetUp();
    gm = nullptr;
  }
  std::filesystem::remove_all(dir);
}

struct PrizeCase {
  int points;       // rank 1, difficulty 0: prize = 3 x points
  double duration;  // 3 s + 1 s per whole 500
  int finalPile;
};
struct PrizeCount : RaceEnd, ::testing::WithParamInterface<PrizeCase> {};

TEST_P(PrizeCount, DurationPilesAndCoinTicks) {
  const PrizeCase c = GetParam();
  build();
  gm->Point = c.points;
  step(0.2);
  pressH();
  // The end panel fades in over 1 s, then the count runs.
  step(1.0 + c.duration - 0.1);
  EXPECT_FALSE(home->interactable);
  step(0.3);
  EXPECT_TRUE(home->interactable);
  EXPECT_EQ(prize->text(), std::to_string(c.points * 3));
  EXPECT_EQ(gm->currentSayac, c.finalPile);
  EXPECT_EQ(pile->sprite.uv.w, static_cast<float>(c.finalPile));
  // One coin tick per 0.1 s of the count.
  EXPECT_NEAR(gm->currenParaSayac, static_cast<int>(c.duration * 10), 1);
}

// A long count (a prize of 30000 counts for 63 s) ends at the first tap: the whole prize and its
// pile show on the next frame and the way back follows. A tap before the count or after it
// changes nothing, and the stored money is what it was before the tap.
TEST_F(RaceEnd, ATapFinishesALongPrizeCountAtOnce) {
  build();
  auto* hint = scene.createObject("SkipHint");
  hint->setActive(false);
  gm->SkipHint = hint;
  gm->Point = 10000;
  step(0.2);
  gm->SkipPrizeCount();  // racing: nothing to skip
  pressH();
  const int money = dg::Prefs::get(StoreKeys::Money);
  step(0.5);
  gm->SkipPrizeCount();  // the end panel still fading in: the count has not begun
  step(0.6 + 2.0);
  ASSERT_TRUE(gm->countingPrize());
  EXPECT_TRUE(hint->activeSelf());
  EXPECT_LT(std::stoi(prize->text()), 30000 / 10);
  gm->SkipPrizeCount();
  step(1.0 / 60.0);
  EXPECT_EQ(prize->text(), "30000");
  EXPECT_EQ(pile->sprite.uv.w, 7.0f);  // the biggest pile there is
  EXPECT_FALSE(gm->countingPrize());
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_TRUE(home->interactable);
  step(0.3);
  EXPECT_FLOAT_EQ(home->alpha(), 1.0f);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money), money);
  gm->SkipPrizeCount();  // after the count: nothing
  EXPECT_FALSE(gm->countingPrize());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrizeCount,
    ::testing::Values(PrizeCase{0, 3.0, 0},       // a prize of 0: 3 s, shows 0, no pile change
                      PrizeCase{400, 5.0, 2},     // 1200: 5 s, piles at 500 and 1000
                      PrizeCase{1000, 9.0, 6}));  // 3000

}  // namespace
