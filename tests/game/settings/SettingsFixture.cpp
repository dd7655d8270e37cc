#include "SettingsFixture.h"

#include <unistd.h>

#include "Assets/SettingsManager.h"
#include "Assets/SoundManager.h"
#include "content/audio/Sounds.h"
#include "content/settings/SettingsUi.h"
#include "content/shell/Scenes.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace settingstest {
namespace {

class Stage : public dg::SceneBuilder {
 public:
  explicit Stage(bool race) : race_(race) {}
  void build(dg::Scene& scene) override {
    auto* sounds = scene.createObject("SoundManager")->addComponent<SoundManager>();
    dg::AudioSourceDesc effect;
    effect.group = dg::AudioGroup::Effect;
    sounds->SoundEffect = sounds->gameObject().addComponent<dg::AudioSource>(effect);
    sounds->Button = content::raceSounds().Button;
    content::SettingsOptions o;
    o.raceControls = race_;
    content::addSettings(scene, o);
  }

 private:
  bool race_;
};

}  // namespace

void SettingsTest::SetUp() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  dir = std::filesystem::temp_directory_path() /
        ("dg-settings-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  content::registerScenes();
}

void SettingsTest::TearDown() {
  if (engine) {
    dg::SceneManager::removeSceneLoadedListener(listener_);
    engine->shutdown();
    engine.reset();
  }
  if (sink_) dg::Log::removeSink(sink_);
  dg::Audio::mixer().reset();
  std::filesystem::remove_all(dir);
}

void SettingsTest::useStage(bool raceControls) {
  dg::SceneManager::registerScene(kStage, "SettingsStage",
                                  [raceControls] { return std::make_unique<Stage>(raceControls); });
}

void SettingsTest::start(int sceneIndex) {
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
  dg::Audio::mixer().reset();
  engine->addFrameHook([this] {
    for (const Pending& p : pending_) {
      if (p.pointerPhase < 0)
        dg::Input::injectKey(p.key, p.down);
      else
        dg::Input::injectPointer(0, static_cast<dg::PointerPhase>(p.pointerPhase), p.at);
    }
    pending_.clear();
  });
}

void SettingsTest::frame(int count) {
  for (int i = 0; i < count; ++i) engine->frame(1.0f / 60.0f);
}

int SettingsTest::runUntilScene(int index, int maxFrames) {
  for (int i = 1; i <= maxFrames; ++i) {
    frame();
    if (activeIndex() == index) return i;
  }
  return -1;
}

int SettingsTest::activeIndex() const {
  const dg::Scene* s = dg::SceneManager::activeScene();
  return s ? s->buildIndex() : -1;
}

dg::Scene& SettingsTest::scene() const {
  return *dg::SceneManager::activeScene();
}

dg::GameObject* SettingsTest::find(const std::string& path) const {
  return scene().find(path);
}

SettingsManager* SettingsTest::settings() const {
  return scene().findFirst<SettingsManager>();
}

void SettingsTest::tap(const std::string& path, dg::Vec2 at) {
  dg::GameObject* target = find(path);
  ASSERT_NE(target, nullptr) << path;
  auto* rt = target->getComponent<dg::RectTransform>();
  ASSERT_NE(rt, nullptr) << path;
  const dg::UiRect r = rt->screenRect();
  const dg::Vec2 screen = dg::UiSystem::toScreen({r.x + r.width * at.x, r.y + r.height * at.y});
  pending_.push_back({static_cast<int>(dg::PointerPhase::Down), screen, nullptr, false});
  frame();
  pending_.push_back({static_cast<int>(dg::PointerPhase::Up), screen, nullptr, false});
  frame();
}

void SettingsTest::press(const char* key) {
  pending_.push_back({-1, {}, key, true});
  frame();
  pending_.push_back({-1, {}, key, false});
  frame();
}

}  // namespace settingstest
