// The automation script runner, end to end on the real frame loop, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Assets/StoreKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/ScriptRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace fs = std::filesystem;

namespace {

// Gives the scripts a label to print and two buttons to tap. The click counts are static because
// every run builds its own scene, which is gone by the time a test reads them.
class LabelScene : public dg::SceneBuilder {
 public:
  void build(dg::Scene& scene) override {
    auto* canvas = &dg::Canvas::create(scene, "Canvas")->gameObject();
    auto* label = scene.createObject("Label", &canvas->transform());
    label->addComponent<dg::RectTransform>();
    // The letters outside ASCII take two bytes each in UTF-8, so printing this label also shows
    // that such text comes through unchanged.
    label->addComponent<dg::Text>()->setText("Merhaba şoför");
    for (int i = 0; i < 2; ++i) {
      auto* b = scene.createObject(i == 0 ? "Left" : "Right", &canvas->transform());
      // The buttons sit 600 units apart and are 200 wide, which leaves 400 between them, so a tap
      // on one cannot land on the other.
      b->addComponent<dg::RectTransform>(
          dg::RectDesc::at({0.5f, 0.5f}, {i == 0 ? -300.0f : 300.0f, 0}, {200, 100}));
      b->addComponent<dg::Image>();
      // The index is captured by value, since the loop variable no longer exists when a click
      // arrives.
      b->addComponent<dg::Button>()->addListener([i] { ++clicks[i]; }, true);
    }
  }
  static inline int clicks[2] = {0, 0};
};

// The directory carries the process id, so test binaries running side by side do not share a
// store. Runs within one test do share p.db, and TearDown removes it before the next test.
struct ScriptTest : testing::Test {
  fs::path dir = fs::temp_directory_path() / ("dg-script-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::create_directories(dir);
    dg::SceneManager::registerScene(0, "label", [] { return std::make_unique<LabelScene>(); });
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs a script headless; returns the exit code and what it printed.
  int run(const std::string& script, std::string& out) {
    const fs::path file = dir / "s.txt";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the engine is created.
    std::ofstream(file) << script;
    dg::EngineOptions o;
    o.headless = true;
    o.prefsPath = (dir / "p.db").string();
    o.scriptPath = file.string();
    o.seconds = 30;
    testing::internal::CaptureStdout();
    int code;
    {
      // The inner scope destroys the engine before the capture is read, so anything printed on the
      // way down is still part of the output.
      dg::Engine engine(o);
      // A failed init gives 2, the same code that the malformed scripts below are expected to end
      // with.
      code = engine.init() ? engine.run() : 2;
      engine.shutdown();
    }
    out = testing::internal::GetCapturedStdout();
    return code;
  }
};

TEST_F(ScriptTest, SetsAndPrintsStoredValuesAndLabels) {
  std::string out;
  const int code =
      run("# money for the market\n"
          "set prefs Money int 1234\n"
          "set prefs MusicVolume float 0.5\n"
          "frames 3\n"
          "print prefs Money int\n"
          "print prefs MusicVolume float\n"
          "print text Canvas/Label\n"
          "print active Label\n"
          "print scene\n"
          "quit\n",
          out);
  EXPECT_EQ(code, 0);
  // The closing brace in the expected text pins the whole number: 12345 would not match.
  EXPECT_NE(out.find("\"print\":\"prefs\",\"name\":\"Money\",\"value\":1234}"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\"name\":\"MusicVolume\",\"value\":0.5}"), std::string::npos) << out;
  EXPECT_NE(out.find("\"value\":\"Merhaba şoför\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"print\":\"active\",\"name\":\"Label\",\"value\":true"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\"print\":\"scene\",\"value\":0"), std::string::npos) << out;
  // The value went to the store, not just to memory.
  ASSERT_EQ(dg::Prefs::open((dir / "p.db").string()), dg::PrefsOpenResult::Opened);
  EXPECT_EQ(dg::Prefs::get(StoreKeys::Money), 1234);
  dg::Prefs::close();
}

TEST_F(ScriptTest, PrintsTheGamesRaceClockOrMinusOneWithoutIt) {
  // The source is static and outlives the test, so it is put back at the end. The checks in
  // between are EXPECT, not ASSERT, so a failure still reaches that line.
  const auto saved = dg::ScriptRunner::raceTimeSource;
  std::string out;
  dg::ScriptRunner::raceTimeSource = nullptr;
  EXPECT_EQ(run("print racetime\nquit\n", out), 0);
  EXPECT_NE(out.find("\"print\":\"racetime\",\"value\":-1}"), std::string::npos) << out;
  dg::ScriptRunner::raceTimeSource = [] { return 83.46; };
  EXPECT_EQ(run("print racetime\nquit\n", out), 0);
  EXPECT_NE(out.find("\"print\":\"racetime\",\"value\":83.46}"), std::string::npos) << out;
  dg::ScriptRunner::raceTimeSource = saved;
}

TEST_F(ScriptTest, EveryPrintIsOneValidJsonLine) {
  // A key with a control byte and bytes that are not UTF-8, a float near the top of its range,
  // an absent key and a position all print as valid JSON.
  ASSERT_EQ(dg::Prefs::open((dir / "p.db").string()), dg::PrefsOpenResult::Opened);
  dg::Prefs::close();
  std::string out;
  // 3e38 still fits a 32-bit float, whose largest value is about 3.4e38; the malformed cases
  // further down use 1e39, which does not.
  const int code =
      run("set prefs K\x01\xff\xfe int 5\nprint prefs K\x01\xff\xfe int\n"
          "set prefs Big float 3e38\nprint prefs Big float\nprint prefs Missing float\n"
          "print position Label\nquit\n",
          out);
  EXPECT_EQ(code, 0);
  std::istringstream lines(out);
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n)
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
  // The script has four prints, so a value that broke its line in two, or any other text on
  // stdout, would change the count.
  EXPECT_EQ(n, 4);
  EXPECT_NE(out.find("\"value\":5}"), std::string::npos) << out;
}

TEST_F(ScriptTest, TapsInARowAreSeparateClicks) {
  // The counters keep their values from earlier runs in this process, so they start from zero
  // here.
  LabelScene::clicks[0] = LabelScene::clicks[1] = 0;
  std::string out;
  EXPECT_EQ(run("frames 2\ntap Left\ntap Right\ntap Left\nquit\n", out), 0);
  // No frames are asked for between the taps, so taps merged into one click would leave fewer than
  // two here.
  EXPECT_EQ(LabelScene::clicks[0], 2);
  EXPECT_EQ(LabelScene::clicks[1], 1);
}

TEST_F(ScriptTest, WaitCountsFramesOfTheRun) {
  std::string out;
  EXPECT_EQ(run("wait 1.5\nprint timescale\nquit\n", out), 0);
  // The script starts on the first frame (t = 1/60); the print comes 1.5 s later.
  const size_t at = out.find("\"t\":");
  ASSERT_NE(at, std::string::npos);
  // The offset 4 skips the characters of "t": itself. The expected time is 1.5 + 0.0167 = 1.5167
  // s, and the tolerance is far below one frame, so being a single frame off fails.
  EXPECT_NEAR(std::stod(out.substr(at + 4)), 1.5 + 1.0 / 60, 1e-4);
}

TEST_F(ScriptTest, ADirectoryIsNotAScript) {
  dg::Engine engine(dg::EngineOptions{});
  dg::ScriptRunner runner(engine);
  // Linux lets a directory be opened for reading and fails only at the read, so a successful open
  // alone does not prove there is a script.
  EXPECT_FALSE(runner.load(dir.string()));
}

TEST_F(ScriptTest, UnknownNameAndMalformedLinesExitWith2) {
  struct Case {
    const char* script;
    const char* why;
  } cases[] = {
      {"frames 1\ntap NoSuchButton\n", "unknown object"},
      {"print text Nowhere\n", "unknown object in a print"},
      {"wait soon\n", "not a number"},
      {"key press H\n", "bad key action"},
      {"set prefs Money int 1.5\n", "int with a fraction"},
      {"fly away\n", "unknown command"},
      {"set prefs Money int 4294967296\n", "int beyond 32 bits (would store 0)"},
      {"set prefs Money int 0x10\n", "hex"},
      {"set prefs V float 1e39\n", "beyond a 32-bit float"},
      {"wait inf\n", "not finite"},
      {"wait 1.5s\n", "trailing junk"},
      {"wait -1\n", "negative wait"},
      {"frames +3\n", "sign"},
      {"hold Left 1 2\n", "one word too many"},
      {"print speed\n", "a print without its name"},
      {"print nothing\n", "unknown print"},
  };
  // None of these scripts has a quit line, so the exit code has to come from the bad line. Each
  // case gets a new engine but the same store.
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(run(c.script, out), 2) << c.why;
  }
}

}  // namespace
