#pragma once
// The race the race benchmarks run: track 2, the autopilot against both bots, seed 7.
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
