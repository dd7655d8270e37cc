#include "content/hud/Hud.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;
using dg::RectTransform;
using dg::Vec2;

using ui::hudText;

dg::Transform* canvas(dg::Scene& s, const char* name, int order) {
  return &dg::Canvas::create(s, name, order)->transform();
}

void fillRect(std::vector<uint8_t>& px, int w, int h, int x0, int y0, int x1, int y1, Color c) {
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
      uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
      p[0] = static_cast<uint8_t>(c.r * 255);
      p[1] = static_cast<uint8_t>(c.g * 255);
      p[2] = static_cast<uint8_t>(c.b * 255);
      p[3] = static_cast<uint8_t>(c.a * 255);
    }
}

// A pile of `bundles` banknote bundles, stacked in a pyramid from the bottom row up.
dg::Sprite moneyPile(int bundles) {
  constexpr int w = 192, h = 128, bw = 44, bh = 14;
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 0);
  const Color paper{0.35f, 0.72f, 0.38f, 1}, edge{0.18f, 0.45f, 0.22f, 1},
      band{0.95f, 0.85f, 0.35f, 1};
  int placed = 0;
  for (int row = 0; row < 8 && placed < bundles; ++row) {
    const int perRow = 4 - row / 2;
    const int rowWidth = perRow * (bw + 2);
    for (int k = 0; k < perRow && placed < bundles; ++k, ++placed) {
      const int x = (w - rowWidth) / 2 + k * (bw + 2) + (row % 2) * 6;
      const int y = h - 4 - (row + 1) * (bh + 1);
      fillRect(px, w, h, x, y, x + bw, y + bh, edge);
      fillRect(px, w, h, x + 1, y + 1, x + bw - 1, y + bh - 1, paper);
      fillRect(px, w, h, x + bw / 2 - 3, y, x + bw / 2 + 3, y + bh, band);
    }
  }
  dg::Sprite s;
  s.texture = std::make_shared<dg::Texture>(w, h, std::move(px), false, true);
  return s;
}

dg::GameObject* badge(dg::Scene& s, const char* name, dg::Transform* parent, Vec2 pos,
                      const char* text, Color c) {
  dg::Image* img = ui::panel(s, name, parent,
                             RectDesc::at({0.5f, 0.5f}, pos, {kResultCellWidth - 20, 84}), c, 24);
  img->raycastTarget = false;
  ui::label(s, "Label", &img->transform(), RectDesc::stretch(), text, hudText(44));
  img->gameObject().setActive(false);
  return &img->gameObject();
}

// Cover: shown at load, gone 0.4 s into the first frame.
void addCover(dg::Scene& s, RaceHud& h, const std::string& trackTitle) {
  dg::Transform* c = canvas(s, "CoverCanvas", 100);
  dg::Image* bg =
      ui::panel(s, "baslangicCanvasGroup", c, RectDesc::stretch(), Color{0.05f, 0.07f, 0.12f, 1});
  h.cover = bg->gameObject().addComponent<dg::PanelGroup>(1.0f, false, false);
  ui::label(s, "Title", &bg->transform(), RectDesc::at({0.5f, 0.5f}, {0, 80}, {1400, 180}),
            "DriftGate", hudText(150).tinted(ui::palette::kTitle));
  ui::label(s, "Track", &bg->transform(), RectDesc::at({0.5f, 0.5f}, {0, -40}, {1400, 80}),
            trackTitle.c_str(), hudText(52).regular().tinted(Color{0.7f, 0.85f, 1, 1}));
}

// HUD: rank, points and the drift bonus. Faded in at the start signal.
void addRaceHudPanel(dg::Scene& s, RaceHud& h) {
  dg::Transform* c = canvas(s, "RaceHud", 10);
  RectTransform* root = ui::box(s, "HudPanel", c, RectDesc::stretch());
  h.hud = root->gameObject().addComponent<dg::PanelGroup>(0.0f, true, false);
  dg::Image* rankBack =
      ui::keepSafe(ui::panel(s, "RankPanel", &root->transform(),
                             RectDesc::at({0, 1}, {0, 0}, {500, 100}), ui::palette::kHudPanel, 30));
  rankBack->raycastTarget = false;
  h.rank = ui::label(s, "Rank", &rankBack->transform(), RectDesc::stretch(), "",
                     hudText(58).singleLine());
  dg::Image* pointBack = ui::keepSafe(ui::panel(s, "PointPanel", &root->transform(),
                                                RectDesc::at({0.5f, 1}, {0, 0}, {400, 140}),
                                                ui::palette::kHudPanel, 30));
  pointBack->raycastTarget = false;
  ui::label(s, "PointLabel", &pointBack->transform(), RectDesc::at({0.5f, 1}, {0, -6}, {400, 40}),
            "POINTS", hudText(32).tinted(ui::palette::kGold));
  h.points = ui::label(s, "PointText", &pointBack->transform(),
                       RectDesc::at({0.5f, 0}, {0, 8}, {390, 86}), "0", hudText(52).singleLine());
  dg::Image* drift = ui::keepSafe(ui::panel(s, "driftGroup", &root->transform(),
                                            RectDesc::at({0.5f, 1}, {0, -160}, {300, 110}),
                                            ui::palette::kHudBadge, 30));
  drift->raycastTarget = false;
  h.driftGroup = drift->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  h.driftText = ui::label(s, "driftBonusText", &drift->transform(), RectDesc::stretch(), "1 X",
                          hudText(76).singleLine());
}

// Countdown digits and "GO!".
void addCountDown(dg::Scene& s, RaceHud& h) {
  dg::Transform* c = canvas(s, "CountDownCanvas", 20);
  RectTransform* root = ui::box(s, "CountDownCanvasGroup", c, RectDesc::stretch());
  h.countDownGroup = root->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  h.countDownText = ui::label(s, "CountDownText", &root->transform(),
                              RectDesc::at({0.5f, 0.5f}, {0, -20}, {900, 280}), "",
                              ui::TextStyle::outlined(240, 1.0f).tinted(Color{1, 0.9f, 0.2f, 1}));
}

dg::Text* resultLabel(dg::Scene& s, const char* name, dg::Transform* k, float x, float y,
                      float width, float height, const char* text, const ui::TextStyle& style) {
  return ui::label(s, name, k, RectDesc::at({0.5f, 0.5f}, {x, y}, {width, height}), text, style);
}

// The card's two rows share four evenly spaced columns: the time, the difficulty and place
// badges and the best lap above; below, the sum that made the prize, each factor under its
// badge: points x difficulty x place = prize, the prize counted over its growing money pile.
void addResultSum(dg::Scene& s, RaceHud& h, dg::Transform* k) {
  const ui::TextStyle caption = hudText(30).singleLine().tinted(ui::palette::kCaption);
  resultLabel(s, "DifficultyLabel", k, resultColumn(1), kResultCaptionY, kResultCellWidth, 40,
              "DIFFICULTY", caption);
  resultLabel(s, "RankBonusLabel", k, resultColumn(2), kResultCaptionY, kResultCellWidth, 40,
              "PLACE", caption);
  const Color gold{0.85f, 0.65f, 0.1f, 1}, silver{0.6f, 0.62f, 0.68f, 1},
      bronze{0.65f, 0.4f, 0.2f, 1};
  const Vec2 zorlukAt{resultColumn(1), kResultValueY}, rankAt{resultColumn(2), kResultValueY};
  h.zorlukBadges = {badge(s, "EasyBadge", k, zorlukAt, "Easy", Color{0.2f, 0.6f, 0.3f, 1}),
                    badge(s, "MediumBadge", k, zorlukAt, "Medium", Color{0.8f, 0.55f, 0.1f, 1}),
                    badge(s, "HardBadge", k, zorlukAt, "Hard", Color{0.75f, 0.2f, 0.2f, 1})};
  h.rankBadges = {badge(s, "Rank1Badge", k, rankAt, "1st", gold),
                  badge(s, "Rank2Badge", k, rankAt, "2nd", silver),
                  badge(s, "Rank3Badge", k, rankAt, "3rd", bronze)};

  resultLabel(s, "SumPointsCaption", k, resultColumn(0), kResultSumCaptionY, kResultCellWidth, 40,
              "POINTS", caption);
  resultLabel(s, "SumPrizeCaption", k, resultColumn(3), kResultSumCaptionY, kResultCellWidth, 40,
              "PRIZE", caption);
  const ui::TextStyle value = hudText(42).singleLine();
  dg::Text** factors[] = {&h.sumPoints, &h.sumDifficulty, &h.sumRank};
  const char* names[] = {"SumPoints", "SumDifficulty", "SumPlace"};
  for (int c = 0; c < 3; ++c) {
    dg::Text* t = resultLabel(s, names[c], k, resultColumn(c), kResultSumY, kResultSumCellWidth, 60,
                              "0", value);
    t->reserveGlyphs(16);
    *factors[c] = t;
  }
  for (int c = 0; c < 3; ++c)
    resultLabel(s, c == 2 ? "SumEquals" : "SumTimes", k,
                (resultColumn(c) + resultColumn(c + 1)) * 0.5f, kResultSumY, 30, 60,
                c == 2 ? "=" : "\xC3\x97", value.tinted(ui::palette::kCaption));

  // The prize counts in the sum's last cell, over its money pile: the count swaps the pile for
  // a bigger one every 500 (the pile is the prize label's parent, where the count looks).
  const auto& piles = moneyPileSprites();
  dg::Image* pile =
      ui::image(s, "MoneyPile", k, RectDesc::at({0.5f, 0.5f}, {resultColumn(3), -175}, {210, 110}),
                piles.front(), Color{}, ui::Fit::Aspect);
  h.prize = ui::label(s, "PrizeMoneyText", &pile->transform(),
                      RectDesc::at({0.5f, 0.5f}, {0, kResultSumY + 175}, {kResultSumCellWidth, 60}),
                      "0", value.tinted(ui::palette::kMoneyText));
  h.moneyPiles = piles;
}

// End of the race: final rank, the two badges, the sum with its counted prize, the way back.
void addResultCard(dg::Scene& s, RaceHud& h) {
  dg::Transform* c = canvas(s, "GameOverCanvas", 50);
  dg::Image* dim =
      ui::panel(s, "GameOverCanvasGroup", c, RectDesc::stretch(), Color{0, 0, 0, 0.6f});
  h.gameOver = dim->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  // A long prize counts for a minute: a tap anywhere on the screen finishes the count.
  h.skipCount = dim->gameObject().addComponent<dg::Button>();
  dg::Image* card = ui::panel(s, "ResultCard", &dim->transform(),
                              RectDesc::at({0.5f, 0.5f}, {0, 0}, {kResultCardWidth, 820}),
                              Color{0.1f, 0.12f, 0.18f, 0.95f}, 40);
  dg::Transform* k = &card->transform();
  // The title's box as wide as its words, so the record stamp in the corner stays clear of it.
  ui::label(s, "Title", k, RectDesc::at({0.5f, 1}, {0, -30}, {800, 110}), "RACE FINISHED",
            hudText(88).singleLine().tinted(ui::palette::kGold));
  // Wide: a time trial writes its longest line here ("NOT DRIVEN IN FULL: NO TIME KEPT"); it
  // lies below the stamp.
  h.lastRank = ui::label(s, "LastRankText", k, RectDesc::at({0.5f, 1}, {0, -140}, {1100, 80}), "",
                         hudText(64).singleLine());
  addResultSum(s, h, k);

  dg::Text* hint =
      ui::label(s, "SkipHint", k, RectDesc::at({0.5f, 0}, {0, 70}, {480, 70}), "Tap to skip",
                hudText(34).regular().tinted(Color{0.75f, 0.8f, 0.9f, 0.8f}));
  h.skipHint = &hint->gameObject();
  h.skipHint->setActive(false);
  RectTransform* homeRoot =
      ui::box(s, "RetunHomeCanvasGroup", k, RectDesc::at({0.5f, 0}, {0, 40}, {480, 120}));
  h.home = homeRoot->gameObject().addComponent<dg::PanelGroup>(0.0f, false, true);
  h.homeButton = ui::clicks(ui::button(s, "HomeButton", &homeRoot->transform(), RectDesc::stretch(),
                                       Color{0.2f, 0.7f, 0.35f, 1}, 40, "CONTINUE", hudText(56)));
}

}  // namespace

const std::vector<dg::Sprite>& moneyPileSprites(int count) {
  static std::vector<dg::Sprite> piles;
  // Even the first pile is a small stack, so a small prize still shows money.
  while (static_cast<int>(piles.size()) < count)
    piles.push_back(moneyPile(static_cast<int>(piles.size()) * 2 + 3));
  return piles;
}

RaceHud buildRaceHud(dg::Scene& s, const std::string& trackTitle) {
  RaceHud h;
  addCover(s, h, trackTitle);
  addRaceHudPanel(s, h);
  addCountDown(s, h);
  addResultCard(s, h);
  return h;
}

}  // namespace content
