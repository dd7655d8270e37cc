#pragma once
// The race's screens: the cover panel, the HUD (rank, points, drift bonus), the countdown, the
// end-of-race panel with its badges and counted prize, and the return panel.
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace dg {
class Button;
class GameObject;
class PanelGroup;
class Scene;
class Text;
}  // namespace dg

namespace content {

/// The result card, reference px: four evenly spaced columns across it, column 0 on the left.
inline constexpr float kResultCardWidth = 1400.0f;
inline constexpr float kResultColumnStep = 330.0f;
inline constexpr float kResultCellWidth = 300.0f;
/// The sum's cells meet: the prize column holds any int's ten digits.
inline constexpr float kResultSumCellWidth = kResultColumnStep;
inline constexpr float kResultCaptionY = 140.0f, kResultValueY = 78.0f;
inline constexpr float kResultSumCaptionY = -20.0f, kResultSumY = -80.0f;
constexpr float resultColumn(int c) {
  return (static_cast<float>(c) - 1.5f) * kResultColumnStep;
}

struct RaceHud {
  dg::PanelGroup* cover = nullptr;           ///< baslangicCanvasGroup
  dg::PanelGroup* hud = nullptr;             ///< faded in at the start signal
  dg::Text* rank = nullptr;                  ///< "Rank"
  dg::Text* points = nullptr;                ///< "PointText"
  dg::PanelGroup* driftGroup = nullptr;      ///< "driftGroup"
  dg::Text* driftText = nullptr;             ///< "driftBonusText"
  dg::PanelGroup* countDownGroup = nullptr;  ///< "CountDownCanvasGroup"
  dg::Text* countDownText = nullptr;         ///< "CountDownText"
  dg::PanelGroup* gameOver = nullptr;        ///< "GameOverCanvasGroup"
  dg::Text* lastRank = nullptr;              ///< "LastRankText"
  dg::Text* prize = nullptr;  ///< "PrizeMoneyText", the sum's result, over its money pile
  std::vector<dg::GameObject*> rankBadges;    ///< x3, x2, x1 for ranks 1..3
  std::vector<dg::GameObject*> zorlukBadges;  ///< x1, x2, x3 for difficulties 0..2
  dg::PanelGroup* home = nullptr;             ///< "RetunHomeCanvasGroup"
  dg::Button* homeButton = nullptr;
  dg::Button* skipCount = nullptr;     ///< the whole result screen, while the prize counts
  dg::GameObject* skipHint = nullptr;  ///< "Tap to skip", where the button will be
  std::vector<dg::Sprite> moneyPiles;  ///< ParaSprites: pile k shows k + 1 bundles
  /// The sum on the result card: points x difficulty factor x rank factor = the counted prize.
  dg::Text* sumPoints = nullptr;
  dg::Text* sumDifficulty = nullptr;
  dg::Text* sumRank = nullptr;
};

/// Builds the race's screens; trackTitle shows on the cover panel.
RaceHud buildRaceHud(dg::Scene& scene, const std::string& trackTitle);

/// Pictures of growing piles of money (count of them), generated once per run.
const std::vector<dg::Sprite>& moneyPileSprites(int count = 8);

}  // namespace content
