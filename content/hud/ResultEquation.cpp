/*
 * Polls the race on each update until its game-over is done, then copies the payout's three
 * numbers into the labels.
 */
#include "content/hud/ResultEquation.h"

#include "Assets/GameManager.h"
#include "engine/core/Format.h"
#include "engine/ui/Text.h"

namespace content {
namespace {

void show(dg::Text* t, int value) {
  if (!t) return;
  char digits[24];
  t->setText(dg::groupThousands(digits, sizeof digits, value));
}

}  // namespace

void ResultEquation::Update() {
  GameManager* gm = race.get();
  if (shown_ || !gm || !gm->gameOverDone()) return;
  // Set even when a label is null, so one assigned later stays unwritten.
  shown_ = true;
  const GameManager::Payout& p = gm->payout();
  show(points.get(), p.points);
  show(difficulty.get(), p.difficultyFactor);
  show(rank.get(), p.rankFactor);
}

}  // namespace content
