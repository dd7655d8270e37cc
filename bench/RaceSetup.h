#pragma once
// The seeded race: track 2, headless, the autopilot against both bots, seed 7. The race
// benchmarks run it, and the game's test context (tests/game/support/GameContext.h) starts every
// test from it, changing only what the test is about.
#include <string>

#include "engine/runtime/Engine.h"

inline dg::EngineOptions seededRaceOptions(const std::string& prefsPath) {
  dg::EngineOptions o;
  o.headless = true;
  o.startScene = 2;
  o.autopilot = true;
  o.seed = 7;
  o.seedGiven = true;
  o.prefsPath = prefsPath;
  return o;
}
