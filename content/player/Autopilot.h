#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dg {
class Engine;
}

namespace content {

/// How well the autopilot drives: the pace it cruises at (a share of the car's top speed, so
/// upgrades make it faster), how hard it leans into a drift, and how often it fumbles a corner
/// (turns in without committing to a drift and brakes too much). Balance tables are run with it.
struct PilotSkill {
  const char* name = "good";
  float cruiseShare = 34.0f / 55.0f;  ///< of the car's top speed, on the straights
  float driftHoldWheel = 58.0f;  ///< least wheel (of 180) held toward the inside while drifting
  float cornerSpeed = 1.0f;      ///< share of the planned corner speeds it dares
  float missChance = 0.0f;       ///< chance a corner is fumbled
};

/// A pattern the autopilot plays on the straights instead of steering (it still keeps the car on
/// the road): the tricks the scoring must not pay for.
enum class PilotTrick {
  None,
  Snap,    ///< the wheel flicked across the centre every 0.1 s, between 60 and 89 degrees a side
  Saw,     ///< the wheel swept smoothly between the locks, 1.5 times a second
  ZigZag,  ///< the wheel held past the drift angle one side then the other, a second each
  Keys,    ///< the arrow keys tapped and held in turn
};

struct PilotStyle {
  std::string name = "good";
  PilotSkill skill;
  PilotTrick trick = PilotTrick::None;
};

/// "novice", "good", "fast" (a skill) or "snap", "saw", "zigzag", "keys" (the good pilot playing
/// a trick on the straights); nullopt for anything else.
std::optional<PilotStyle> pilotStyle(std::string_view name);

/// --autopilot: drives the player's car through the player's own controls; with steeringOnly
/// it works the wheel alone (the pedals are left to auto-gas).
void installAutopilot(dg::Engine& engine, bool steeringOnly = false,
                      const PilotStyle& style = PilotStyle{});
}  // namespace content
