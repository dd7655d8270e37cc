#pragma once
// A time trial: the chosen track and car alone against the ghost of the best race, no bots and
// no rank. The records and the ghost are the races' own (RaceClock writes them either way). The
// points still pay, at the rate of an easy race's third place (points x 1 x 1): a trial never
// pays more than racing the bots would, so it is a place to practise, not to farm money.
#include <string>

#include "engine/core/Math.h"

struct TimeTrial {
  /// What the stored choice (StoreKeys::RaceMode) starts; a value that is neither is logged
  /// and read as a race.
  static bool chosen();
  /// Stores the garage's choice.
  static void choose(bool timeTrial);

  /// The money a time trial's points pay: points x 1 x 1, never negative.
  static int prize(int points);

  /// How a split against the ghost reads on the HUD.
  enum class Against { Ahead, Behind, Level, NoGhost };
  struct SplitLook {
    Against against = Against::NoGhost;
    std::string text;  ///< "-0.42", "+1.10", "0.00", or the no-ghost line
    dg::Color color;
  };
  /// hundredths: the player's time minus the ghost's at the same place (negative: ahead);
  /// ghost: false when there is no ghost to compare with.
  static SplitLook splitLook(bool ghost, int hundredths);

  static constexpr const char* kNoGhost = "NO GHOST YET \xE2\x80\x94 SET A TIME";
  static constexpr dg::Color kAhead{0.35f, 1.0f, 0.45f, 1.0f};
  static constexpr dg::Color kBehind{1.0f, 0.35f, 0.3f, 1.0f};
  static constexpr dg::Color kLevel{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr dg::Color kNoGhostColor{0.8f, 0.85f, 0.95f, 1.0f};
};
