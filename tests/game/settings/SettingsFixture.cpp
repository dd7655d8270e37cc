/*
 * Builds a scene that holds a sound manager and the settings, and starts and clears the game
 * context around each test. SetUp registers the real scenes, and useStage then replaces the one at
 * kStage, so it has to come after SetUp and before start. The factory it registers keeps a copy of
 * the flag and builds a fresh stage when the scene is made. TearDown wipes the context, after
 * which SetUp can begin another case.
 */
#include "SettingsFixture.h"

#include "Assets/SettingsManager.h"
#include "Assets/SoundManager.h"
#include "content/audio/Sounds.h"
#include "content/settings/SettingsUi.h"
#include "content/shell/Scenes.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace settingstest {
namespace {

class Stage : public dg::SceneBuilder {
 public:
  explicit Stage(bool race) : race_(race) {}
  void build(dg::Scene& scene) override {
    auto* sounds = scene.createObject("SoundManager")->addComponent<SoundManager>();
    dg::AudioSourceDesc effect;
    effect.group = dg::AudioGroup::Effect;
    // The settings' clicks play on this source, and tests count them on it through
    // SoundManager::instance.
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
  content::registerScenes();
}

void SettingsTest::TearDown() {
  wipe();
}

void SettingsTest::useStage(bool raceControls) {
  dg::SceneManager::registerScene(kStage, "SettingsStage",
                                  [raceControls] { return std::make_unique<Stage>(raceControls); });
}

void SettingsTest::start(int sceneIndex) {
  ASSERT_TRUE(GameContext::start(sceneOptions(sceneIndex), /*registered=*/true));
}

SettingsManager* SettingsTest::settings() const {
  return scene().findFirst<SettingsManager>();
}

}  // namespace settingstest
