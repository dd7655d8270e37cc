/*
 * Sets up the scene registry for the shell tests and finds the components they drive in the active
 * scene.
 */
#include "ShellFixture.h"

#include "Assets/LoadingScreenController.h"
#include "Assets/SceneNavigator.h"
#include "content/shell/NavigatorUi.h"
#include "content/shell/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"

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
  content::registerScenes();
  registerStandInTracks();
}

void ShellTest::TearDown() {
  wipe();
}

void ShellTest::start(int sceneIndex) {
  ASSERT_TRUE(GameContext::start(sceneOptions(sceneIndex), /*registered=*/true));
}

SceneNavigator* ShellTest::navigator() const {
  return scene().findFirst<SceneNavigator>();
}

LoadingScreenController* ShellTest::loadingScreen() const {
  return scene().findFirst<LoadingScreenController>();
}

}  // namespace shelltest
