#pragma once
// A player's progress played from measured prizes: every race on the difficulty that pays best
// for the car's levels, every upgrade bought as soon as it is affordable, the lowest first.
#include <array>
#include <vector>

namespace balance {

/// Mean prize of a race by difficulty at a few upgrade levels (all three upgrades at that level).
struct PrizeTable {
  std::vector<int> levels;                   ///< ascending
  std::array<std::vector<double>, 3> prize;  ///< [difficulty][index into levels]
  /// Interpolated between the measured levels (held flat past either end).
  double at(int difficulty, double level) const;
};

struct EconomyStep {
  int race = 0;        ///< 1 for the first race
  int difficulty = 0;  ///< the one raced
  int prize = 0;
  int money = 0;                       ///< after the race and the purchases
  std::array<int, 3> levels{1, 1, 1};  ///< after the purchases
};

/// `races` races from a new player's start (1000 granted by the garage).
std::vector<EconomyStep> simulateEconomy(const PrizeTable& table, int races);

/// The first race after which every upgrade is at `level` or more; 0 when never.
int racesToLevel(const std::vector<EconomyStep>& steps, int level);

/// Levels bought in total (over level 1 each) after the first race.
int levelsAfterFirstRace(const std::vector<EconomyStep>& steps);

}  // namespace balance
