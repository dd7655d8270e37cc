#include "ShellFixture.h"

#include <unistd.h>

#include "Assets/LoadingScreenController.h"
#include "Assets/SceneNavigator.h"
#include "content/shell/NavigatorUi.h"
#include "content/shell/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace shelltest {
namespace {

class StandInTrack : public dg::SceneBuilder {
 public:
  void build(dg::Scene& scene) override {
    dg::Canvas* canvas = dg::Canvas::create(scene, "RaceCanvas");
    content::addSceneNavigator(scene, &canvas->gameObject());
  }
};

}  // namespace

void registerStandInTracks() {
  for (int index : {2, 3})
    dg::SceneManager::registerScene(index, "StandInTrack",
                                    [] { return std::make_unique<StandInTrack>(); });
}

void ShellTest::SetUp() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  dir = std::filesystem::temp_directory_path() /
        ("dg-shell-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  content::registerScenes();
  registerStandInTracks();
}

void ShellTest::TearDown() {
  if (engine) {
    dg::SceneManager::removeSceneLoadedListener(listener_);
    engine->shutdown();
    engine.reset();
  }
  if (sink_) dg::Log::removeSink(sink_);
  std::filesystem::remove_all(dir);
}

void ShellTest::start(int sceneIndex) {
  dg::EngineOptions o;
  o.headless = true;
  o.startScene = sceneIndex;
  o.prefsPath = (dir / "prefs.db").string();
  o.seed = 7;
  o.seedGiven = true;
  sink_ = dg::Log::addSink([this](dg::LogLevel level, const char* text) {
    if (level != dg::LogLevel::Info) problems.emplace_back(text);
  });
  listener_ =
      dg::SceneManager::addSceneLoadedListener([this](int index) { arrivals.push_back(index); });
  engine = std::make_unique<dg::Engine>(o);
  ASSERT_TRUE(engine->init());
  engine->addFrameHook([this] {
    for (const PendingPointer& p : pointer_)
      dg::Input::injectPointer(0, static_cast<dg::PointerPhase>(p.phase), p.at);
    pointer_.clear();
  });
}

void ShellTest::frame(int count) {
  for (int i = 0; i < count; ++i) engine->frame(1.0f / 60.0f);
}

int ShellTest::runUntilScene(int index, int maxFrames) {
  for (int i = 1; i <= maxFrames; ++i) {
    frame();
    if (activeIndex() == index) return i;
  }
  return -1;
}

int ShellTest::activeIndex() const {
  const dg::Scene* s = dg::SceneManager::activeScene();
  return s ? s->buildIndex() : -1;
}

dg::Scene& ShellTest::scene() const {
  return *dg::SceneManager::activeScene();
}

dg::GameObject* ShellTest::find(const std::string& path) const {
  return scene().find(path);
}

void ShellTest::tap(const std::string& path) {
  dg::GameObject* target = find(path);
  ASSERT_NE(target, nullptr) << path;
  tapOn(target);
}

void ShellTest::tapOn(dg::GameObject* target) {
  ASSERT_NE(target, nullptr);
  dg::Vec2 at;
  ASSERT_TRUE(dg::UiSystem::screenCenterOf(target, at)) << target->name();
  pointer_.push_back({static_cast<int>(dg::PointerPhase::Down), at});
  frame();
  pointer_.push_back({static_cast<int>(dg::PointerPhase::Up), at});
  frame();
}

SceneNavigator* ShellTest::navigator() const {
  return scene().findFirst<SceneNavigator>();
}

LoadingScreenController* ShellTest::loadingScreen() const {
  return scene().findFirst<LoadingScreenController>();
}

}  // namespace shelltest
