// The frame loop: fixed steps, --seconds, the events file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/EngineKeys.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/Engine.h"

namespace fs = std::filesystem;

namespace {

// Counts calls in static fields, so the totals can still be read after the engine and its scene
// are gone. They also carry over between tests, so a test that reads them has to zero them first.
struct Counter : dg::Component {
  static inline int fixed = 0, updates = 0;
  void FixedUpdate() override { ++fixed; }
  void Update() override { ++updates; }
};

class CounterScene : public dg::SceneBuilder {
 public:
  void build(dg::Scene& scene) override { scene.createObject("counter")->addComponent<Counter>(); }
};

TEST(EngineRunTest, FixedStepsFollowGameTimeAndEventsAreWritten) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const fs::path dir = fs::temp_directory_path() / ("dg-engine-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  dg::SceneManager::registerScene(0, "counter", [] { return std::make_unique<CounterScene>(); });
  Counter::fixed = Counter::updates = 0;
  dg::EngineOptions o;
  o.headless = true;
  o.seconds = 2.0;
  o.prefsPath = (dir / "p.db").string();
  o.eventsPath = (dir / "e.jsonl").string();
  {
    // The engine has its own scope and is shut down before the events file is read back, so its
    // output is complete by then.
    dg::Engine engine(o);
    ASSERT_TRUE(engine.init());
    EXPECT_TRUE(engine.fixedFrameTime()) << "headless runs step a fixed frame time";
    EXPECT_EQ(engine.run(), 0);
    EXPECT_NEAR(dg::Time::time, 2.0, 1e-6);
    engine.shutdown();
  }
  EXPECT_EQ(Counter::updates, 120);     // 2 s of 1/60 frames
  // 0.02 has no exact float form and neither has 1/60, so the last step may fall on either side of
  // the 2 s mark; hence the margin of one.
  EXPECT_NEAR(Counter::fixed, 100, 1);  // 2 s of 0.02 steps
  std::ifstream in(dir / "e.jsonl");
  std::stringstream ss;
  ss << in.rdbuf();
  // The record must carry time zero with six decimals and the index under which the scene was
  // registered.
  EXPECT_NE(ss.str().find("{\"t\":0.000000,\"event\":\"scene\",\"index\":0}"), std::string::npos)
      << ss.str();
  fs::remove_all(dir);
}

// Game time stands still while the game is paused, in the settings panel or on an open ad:
// --seconds bounds the run by its running time too, so a headless run always ends.
TEST(EngineRunTest, SecondsEndARunWhoseGameTimeStandsStill) {
  const fs::path dir =
      fs::temp_directory_path() / ("dg-engine-pause-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  dg::SceneManager::registerScene(0, "counter", [] { return std::make_unique<CounterScene>(); });
  struct Case {
    const char* what;
    // Counted from 1 by the frame hook: 60 lets half of the 120 frames run at normal game speed
    // before the pause.
    int pauseAtFrame;
  } cases[] = {{"paused from the first frame", 1}, {"paused after a second", 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dg::EngineOptions o;
    o.headless = true;
    o.seconds = 2.0;
    o.prefsPath = (dir / "p.db").string();
    dg::Engine engine(o);
    ASSERT_TRUE(engine.init());
    int frames = 0;
    dg::Engine* e = &engine;
    engine.addFrameHook([&frames, &c, e] {
      // From here on game time no longer grows. The run must still end after 120 frames, the same
      // number as without a pause, which shows that the limit also counts running time.
      if (++frames == c.pauseAtFrame) dg::Time::timeScale = 0.0f;
      // A way out if the limit fails: the exit code 3 differs from the 0 expected below, so the
      // test fails instead of hanging.
      if (frames > 100000) e->requestQuit(3);  // would run for ever
    });
    EXPECT_EQ(engine.run(), 0);
    EXPECT_EQ(frames, 120) << "2 s of 1/60 frames";
    engine.shutdown();
    // The time scale is global and outlives the engine; left at 0 it would pause the next row from
    // its start.
    dg::Time::timeScale = 1.0f;
  }
  fs::remove_all(dir);
}

}  // namespace

namespace {

TEST(EngineRunTest, RenderQualityComesFromTheRunOrTheStoredChoice) {
  const fs::path dir = fs::temp_directory_path() / ("dg-quality-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  dg::SceneManager::registerScene(0, "counter", [] { return std::make_unique<CounterScene>(); });
  const struct {
    int stored;  // -99: nothing stored
    std::optional<dg::RenderQuality> forRun;
    // Low is 0.5 and medium 0.7, while high and auto both start at 1. The scale alone cannot tell
    // those two apart, so the row with the stored 7 also relies on the warning.
    float scale;
    bool warns;
    const char* what;
  } cases[] = {
      {-99, std::nullopt, 1.0f, false, "first start: auto, starting at full resolution"},
      {1, std::nullopt, 0.5f, false, "stored low"},
      {2, std::nullopt, 0.7f, false, "stored medium"},
      {1, dg::RenderQuality::High, 1.0f, false, "the command line wins for the run"},
      {7, std::nullopt, 1.0f, true, "a stored value out of range: auto, and a log line"},
  };
  for (const auto& c : cases) {
    const fs::path prefs = dir / "p.db";
    // Deleting the file gives each row an empty store; otherwise the choice saved by an earlier
    // row would still be there.
    fs::remove(prefs);
    dg::EngineOptions o;
    o.headless = true;
    o.prefsPath = prefs.string();
    o.quality = c.forRun;
    int warnings = 0;
    const int sink = dg::Log::addSink([&](dg::LogLevel level, const char* text) {
      // Only warnings about the render quality count, so an unrelated one cannot make a row pass
      // or fail.
      if (level == dg::LogLevel::Warning &&
          std::string(text).find("render quality") != std::string::npos)
        ++warnings;
    });
    {
      if (c.stored != -99) {
        // The choice is written and the store closed before the engine exists, so the engine finds
        // it as a setting saved by an earlier run.
        ASSERT_EQ(dg::Prefs::open(prefs.string()), dg::PrefsOpenResult::Opened);
        dg::Prefs::set(dg::EngineKeys::RenderQuality, c.stored);
        dg::Prefs::close();
      }
      dg::Engine engine(o);
      ASSERT_TRUE(engine.init());
      engine.frame(1.0f / 60.0f);
      EXPECT_FLOAT_EQ(dg::RenderSettings::renderScale, c.scale) << c.what;
      EXPECT_EQ(warnings > 0, c.warns) << c.what;
      engine.shutdown();
    }
    dg::Log::removeSink(sink);
  }
  // The scale is global too, so it goes back to full resolution for the tests that follow.
  dg::RenderSettings::renderScale = 1.0f;
  fs::remove_all(dir);
}

}  // namespace
