// A seeded headless race on track 2, the autopilot driving, with a bot attack (A) and a respawn
// (RESET) on top: from the frame that shows "GO!" to the finish, no frame touches the heap.
// Gates, drifts, laps, the rank, sounds, tweens and routines all run on storage prepared at
// set-up. This binary links the allocation hook (bench/AllocCounter.cpp): in the sanitizer
// build the sanitizer's allocator reports to it, elsewhere malloc itself is replaced, so the C
// libraries' allocations (Bullet, SQLite) count as well.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Assets/GameManager.h"
#include "GameContext.h"
#include "bench/AllocCounter.h"
#include "engine/core/Events.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Text.h"

namespace fs = std::filesystem;

namespace {

// Counts event lines by kind without allocating (the listener runs inside the race).
struct Seen {
  int gates = 0, drifts = 0, respawns = 0, attacks = 0, laps = 0;
};
void countEvent(const char* line, void* user) {
  Seen& s = *static_cast<Seen*>(user);
  const auto is = [line](const char* event) { return std::strstr(line, event) != nullptr; };
  if (is("\"event\":\"gate\"")) ++s.gates;
  if (is("\"event\":\"drift_start\"")) ++s.drifts;
  if (is("\"event\":\"respawn\"")) ++s.respawns;
  if (is("\"event\":\"bot_state\"") && is("\"state\":\"Attack")) ++s.attacks;
  if (is("\"event\":\"lap\"") && !is("\"car\":\"bot")) ++s.laps;
}

bool startSignalShown() {
  const GameManager* gm = GameManager::instance.get();
  const dg::Text* t = gm ? gm->CountDownText.get() : nullptr;
  return t && t->text() == "GO!";
}

TEST(RaceAllocations, NoFrameOfARaceTouchesTheHeap) {
  if (!alloccount::coversMalloc())
    GTEST_SKIP() << "allocations are not fully counted here (" << alloccount::coverage() << ")";
  gametest::GameContext game("race-allocs");
  const fs::path script = game.dir() / "script.txt";
  // The bots are let loose on the player 12 s into the race; a RESET 10 s later.
  std::ofstream(script) << "wait 20\nkey tap A\nwait 10\ntap RespawnButton\n";

  dg::EngineOptions o = game.raceOptions();
  o.scriptPath = script.string();
  Seen seen;
  const int listener = dg::Events::addListener(countEvent, &seen);
  ASSERT_TRUE(game.start(o));

  bool started = false;
  uint64_t raceAllocs = 0, raceFrames = 0;
  int firstAllocatingFrame = -1;
  for (int frame = 0; frame < 60 * 400 && !GameManager::RaceFinished; ++frame) {
    const uint64_t before = gAllocCount.load();
    game.frame();
    const uint64_t n = gAllocCount.load() - before;
    if (!started) started = startSignalShown();
    if (!started || GameManager::RaceFinished) continue;  // the finish frame pays out
    ++raceFrames;
    raceAllocs += n;
    if (n > 0 && firstAllocatingFrame < 0) firstAllocatingFrame = frame;
  }
  const bool finished = GameManager::RaceFinished;
  dg::Events::removeListener(listener);
  game.stop();

  ASSERT_TRUE(finished) << "the race did not end";
  // What the race went through, so that a quiet race cannot pass for a clean one.
  EXPECT_GE(seen.laps, 3);
  EXPECT_GE(seen.gates, 5);
  EXPECT_GE(seen.drifts, 3);
  EXPECT_GE(seen.respawns, 1);
  EXPECT_GE(seen.attacks, 1);
  EXPECT_GT(raceFrames, 60u * 100);
  EXPECT_EQ(raceAllocs, 0u) << "heap allocations in the race over " << raceFrames
                            << " frames; the first in frame " << firstAllocatingFrame
                            << " (DG_ALLOC_TRACE with BM_HeadlessRace shows where)";
}

}  // namespace
