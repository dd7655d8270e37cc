// The frame loop: fixed steps, --seconds, the events file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/runtime/Engine.h"

namespace fs = std::filesystem;

namespace {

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
    dg::Engine engine(o);
    ASSERT_TRUE(engine.init());
    EXPECT_TRUE(engine.fixedFrameTime()) << "headless runs step a fixed frame time";
    EXPECT_EQ(engine.run(), 0);
    EXPECT_NEAR(dg::Time::time, 2.0, 1e-6);
    engine.shutdown();
  }
  EXPECT_EQ(Counter::updates, 120);     // 2 s of 1/60 frames
  EXPECT_NEAR(Counter::fixed, 100, 1);  // 2 s of 0.02 steps
  std::ifstream in(dir / "e.jsonl");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("{\"t\":0.000000,\"event\":\"scene\",\"index\":0}"), std::string::npos)
      << ss.str();
  fs::remove_all(dir);
}

}  // namespace
