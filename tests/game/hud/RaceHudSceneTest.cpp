// Both tracks loaded whole, headless, with the autopilot driving: the widgets are wired to the
// race and the lamps near the car switch on while the rest stay off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Assets/FPSDisplay.h"
#include "Assets/GaugeController.h"
#include "Assets/LampManager.h"
#include "Assets/MiniMap.h"
#include "Assets/ProximityLamp.h"
#include "FrameStepper.h"
#include "content/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Light.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Text.h"

namespace {

namespace fs = std::filesystem;

class RaceHudScene : public ::testing::TestWithParam<int> {
 protected:
  fs::path dir = fs::temp_directory_path() / ("dg-hud-" + std::to_string(::getpid()));
  std::unique_ptr<dg::Engine> engine;

  RaceHudScene() { fs::create_directories(dir); }
  ~RaceHudScene() override {
    if (engine) engine->shutdown();
    engine.reset();
    fs::remove_all(dir);
  }
  void start(int sceneIndex) {
    dgtest::EngineReset::reset();
    content::registerScenes();
    dg::EngineOptions o;
    o.headless = true;
    o.startScene = sceneIndex;
    o.autopilot = true;
    o.prefsPath = (dir / "p.db").string();
    o.seed = 5;
    o.seedGiven = true;
    engine = std::make_unique<dg::Engine>(o);
    ASSERT_TRUE(engine->init());
    content::installTools(*engine);
  }
  template <class T>
  T* first() {
    return dg::SceneManager::activeScene()->findFirst<T>(true);
  }
};

TEST_P(RaceHudScene, WidgetsFollowTheRaceAndOnlyNearbyLampsLight) {
  start(GetParam());
  auto* lamps = first<LampManager_EnableDisable>();
  ASSERT_NE(lamps, nullptr);
  ASSERT_GT(lamps->lampObjects.size(), 8u);
  int mostLit = 0;
  for (int frame = 0; frame < 60 * 25; ++frame) {
    engine->frame(1.0f / 60.0f);
    if (frame % 30 != 0) continue;
    int active = 0, lit = 0;
    for (auto& lamp : lamps->lampObjects) {
      dg::GameObject* go = lamp.get();
      ASSERT_NE(go, nullptr);
      if (!go->activeSelf()) continue;
      ++active;
      if (go->getComponent<dg::Light>()->intensity > 0.0f) ++lit;
    }
    // A renderer lights a draw with at most 8 lamps: more switched on would be wasted.
    EXPECT_LE(active, 8) << "frame " << frame;
    mostLit = std::max(mostLit, lit);
  }
  EXPECT_GT(mostLit, 0) << "the car drove past no lamp that came on";

  auto* map = first<MiniMap>();
  ASSERT_NE(map, nullptr);
  ASSERT_GE(map->Bots.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(map->Bots[static_cast<size_t>(i)]) << "the roster filled slot " << i;
    EXPECT_NE(map->botIcon(i), nullptr) << i;
  }
  auto* gauge = first<GaugeController>();
  ASSERT_NE(gauge, nullptr);
  ASSERT_TRUE(gauge->Speed);
  EXPECT_GT(std::stoi(gauge->Speed->text()), 30) << "the autopilot is racing by now";
  auto* fps = first<FPSDisplay>();
  ASSERT_NE(fps, nullptr);
  EXPECT_EQ(fps->fpsText->text().rfind("FPS: ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Tracks, RaceHudScene, ::testing::Values(2, 3));

}  // namespace
