#pragma once
// Whole headless races for balance tables: one race per child process (nothing of one race
// reaches the next), many at once, each from a fresh store holding the difficulty and the
// upgrade levels asked for.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace balance {

struct RaceSpec {
  RaceSpec() = default;
  RaceSpec(int scene_, int difficulty_, int level_, std::string style_, uint64_t seed_)
      : scene(scene_),
        difficulty(difficulty_),
        level(level_),
        style(std::move(style_)),
        seed(seed_) {}
  int scene = 2;               ///< 2 to 5 (4: the track of the day of `day`)
  int difficulty = 0;          ///< stored "Zorluk"
  int level = 1;               ///< all three upgrades of car 0
  std::string style = "good";  ///< an --autopilot style
  uint64_t seed = 1;
  int fps = 60;     ///< frames of 1/fps s
  std::string day;  ///< YYYY-MM-DD for scene 4; empty: today
};

struct RaceResult {
  bool finished = false;  ///< the race reached its end within the time allowed
  int rank = 0;
  int points = 0;
  int prize = 0;
  double raceSeconds = 0.0;
  /// Seconds between the player and the nearest bot at the player's finish: positive when the
  /// player leads (how long ago the player passed the bot's last checkpoint), negative when a
  /// bot finished first (how long before the player it did).
  double botGap = 0.0;
  int longestDrift = 0;  ///< the highest multiplier a drift reached
  int drifts = 0;
  /// The cars in the order they finished by the race's end ("bot0", "player", ...).
  std::string order;
};

/// Runs one race in this process (the engine must not be running) and reads its events.
RaceResult runRaceHere(const RaceSpec& spec, const std::string& dir);

/// Runs the races in child processes, at most `jobs` at once; results in the order of specs.
std::vector<RaceResult> runRaces(const std::vector<RaceSpec>& specs, int jobs);

/// The prize count's length on the result screen, in seconds (3 s plus 1 s per whole 500).
double prizeCountSeconds(int prize);

}  // namespace balance
