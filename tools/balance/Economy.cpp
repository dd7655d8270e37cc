/*
 * Turns measured mean prizes into a career. For each race simulateEconomy asks PrizeTable::at what
 * it pays at the car's mean level, banks that and spends it on upgrades. The functions after it
 * read the steps and need them in race order.
 */
#include "tools/balance/Economy.h"

#include <algorithm>

#include "Assets/Market.h"

namespace balance {

double PrizeTable::at(int difficulty, double level) const {
  const auto& p = prize[static_cast<size_t>(difficulty)];
  // A prize list whose length differs from levels pays 0 instead of being read out of range.
  if (levels.empty() || p.size() != levels.size()) return 0.0;
  if (level <= levels.front()) return p.front();
  for (size_t i = 1; i < levels.size(); ++i)
    if (level <= levels[i]) {
      // Prizes 100 at level 1 and 200 at level 3 give t = 0.5 and 150 at level 2.
      const double t = (level - levels[i - 1]) / static_cast<double>(levels[i] - levels[i - 1]);
      return p[i - 1] + (p[i] - p[i - 1]) * t;
    }
  return p.back();
}

std::vector<EconomyStep> simulateEconomy(const PrizeTable& table, int races) {
  std::vector<EconomyStep> out;
  int64_t money = 0;
  std::array<int, 3> levels{1, 1, 1};
  for (int race = 1; race <= races; ++race) {
    if (money == 0) money = 1000;  // the garage's grant to a player with nothing
    const double mean = (levels[0] + levels[1] + levels[2]) / 3.0;
    // A new player's first race is an easy one; then the difficulty that pays best.
    int best = 0;
    // The strict comparison leaves a tie with the lower difficulty.
    for (int d = 1; d < 3 && race > 1; ++d)
      if (table.at(d, mean) > table.at(best, mean)) best = d;
    const int prize = static_cast<int>(table.at(best, mean));
    money += prize;
    for (;;) {
      // Ties go to the first upgrade: 1,1,1 becomes 2,1,1, then 2,2,1.
      const auto low = std::min_element(levels.begin(), levels.end());
      const int price = Market::CalculatePrice(*low);
      if (money < price || *low >= Market::HighestBuyableLevel()) break;
      money -= price;
      ++*low;
    }
    out.push_back(
        {race, best, prize, static_cast<int>(std::min<int64_t>(money, INT32_MAX)), levels});
  }
  return out;
}

int racesToLevel(const std::vector<EconomyStep>& steps, int level) {
  for (const auto& s : steps)
    if (*std::min_element(s.levels.begin(), s.levels.end()) >= level) return s.race;
  return 0;
}

int levelsAfterFirstRace(const std::vector<EconomyStep>& steps) {
  if (steps.empty()) return 0;
  return steps[0].levels[0] + steps[0].levels[1] + steps[0].levels[2] - 3;
}

}  // namespace balance
