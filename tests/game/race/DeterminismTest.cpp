// A seeded headless race on track 2 with the autopilot at the wheel, pinned by a hash of its
// event log. Two races in one process give the same log, and the log's hash is stored here: a
// change that alters the simulation shows up as a new hash, to be taken on purpose.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GameContext.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Engine.h"

namespace fs = std::filesystem;

namespace {

// The event log of `race()` below, hashed with fnv1a(). Update it when a change is meant to alter
// the simulation (the failure message prints the new value).
constexpr uint64_t kRaceLogHash = 0x1e8d77b83a9e03c7ull;

uint64_t fnv1a(const std::vector<std::string>& lines) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const std::string& l : lines)
    for (const char c : l + "\n") {
      h ^= static_cast<unsigned char>(c);
      h *= 0x100000001b3ull;
    }
  return h;
}

struct Race {
  std::vector<std::string> lines;  // game events only: log lines carry paths and wording
  dg::ObjectId carId;              // the player's car at the end
};

// Each race on a fresh store.
Race race() {
  Race out;
  gametest::GameContext game("determinism");
  dg::EngineOptions o = game.raceOptions();
  o.seed = 11;
  o.seconds = 45.0;
  gametest::EventLog log;
  EXPECT_TRUE(game.start(o));
  game.runToEnd();
  if (const dg::GameObject* car = game.find("PlayerCar")) out.carId = car->id();
  for (const std::string& line : log.lines)
    if (line.find("\"event\":\"log\"") == std::string::npos) out.lines.push_back(line);
  return out;
}

TEST(Determinism, ASeededRaceGivesTheStoredEventLog) {
  const Race one = race();
  const Race two = race();
  // Each run hands out object ids afresh: the same objects get the same ids.
  EXPECT_EQ(one.carId.index, two.carId.index);
  EXPECT_EQ(one.carId.generation, two.carId.generation);
  EXPECT_NE(one.carId, two.carId) << "a handle from the first race must not reach the second";
  const std::vector<std::string>& first = one.lines;
  const std::vector<std::string>& second = two.lines;
  ASSERT_GT(first.size(), 20u) << "the race logged almost nothing";
  // The first line that differs says most about what went astray.
  for (size_t i = 0; i < std::min(first.size(), second.size()); ++i)
    ASSERT_EQ(first[i], second[i]) << "two races in one process differ at line " << i;
  ASSERT_EQ(first.size(), second.size());

  const uint64_t hash = fnv1a(first);
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(hash));
  EXPECT_EQ(hash, kRaceLogHash)
      << "The seeded race's event log changed; its hash is now " << hex
      << ". If the change to the simulation is meant, set kRaceLogHash in "
         "tests/game/race/DeterminismTest.cpp to that value in the same commit.";
}

}  // namespace
