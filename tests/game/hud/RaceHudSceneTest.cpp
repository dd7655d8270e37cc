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
#include "GameContext.h"
#include "content/shell/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

namespace fs = std::filesystem;

class RaceHudScene : public ::testing::TestWithParam<int> {
 protected:
  gametest::GameContext game{"hud"};

  void start(int sceneIndex) {
    dg::EngineOptions o = game.raceOptions();
    o.startScene = sceneIndex;
    o.seed = 5;
    ASSERT_TRUE(game.start(o));
  }
  template <class T>
  T* first() {
    return game.first<T>(true);
  }
};

TEST_P(RaceHudScene, WidgetsFollowTheRaceAndOnlyNearbyLampsLight) {
  start(GetParam());
  auto* lamps = first<LampManager_EnableDisable>();
  ASSERT_NE(lamps, nullptr);
  ASSERT_GT(lamps->lampObjects.size(), 8u);
  int mostLit = 0;
  for (int frame = 0; frame < 60 * 25; ++frame) {
    game.frame();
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

// The player's car waiting on the grid, as the race camera frames it, is in full view at every
// phone shape: no widget at the bottom of the screen covers it.
TEST_P(RaceHudScene, TheCarOnTheGridIsClearOfTheBottomWidgets) {
  start(GetParam());
  for (int i = 0; i < 60 * 8; ++i) game.frame();  // past the intro orbit
  dg::Scene* scene = dg::SceneManager::activeScene();
  dg::GameObject* car = scene->find("PlayerCar", false);
  ASSERT_NE(car, nullptr);
  ASSERT_NE(dg::Camera::main(), nullptr);
  const struct {
    int w, h;
  } shapes[] = {{1920, 1080}, {2532, 1170}, {2400, 1080}, {2160, 1440}, {2048, 1536}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    dg::Screen::width = shape.w;
    dg::Screen::height = shape.h;
    const dg::Camera& cam = *dg::Camera::main();
    const dg::Mat4 viewProj =
        cam.projectionMatrix(static_cast<float>(shape.w) / static_cast<float>(shape.h)) *
        cam.viewMatrix();
    // The screen box round the corners of the body's meshes (wider than the car itself).
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const dg::MeshRenderer* r : dg::MeshRenderer::all()) {
      if (!r->mesh || !r->gameObject().transform().isChildOf(&car->transform())) continue;
      // The ground shadow fades to nothing well inside its quad: the car itself must be clear.
      if (r->gameObject().name() == "Shadow") continue;
      const dg::Mat4 m = viewProj * r->gameObject().transform().localToWorld();
      const dg::Vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
      for (int c = 0; c < 8; ++c) {
        const dg::Vec4 p =
            m * dg::Vec4(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, 1.0f);
        const float x = (p.x / p.w * 0.5f + 0.5f) * static_cast<float>(shape.w);
        const float y = (p.y / p.w * 0.5f + 0.5f) * static_cast<float>(shape.h);
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    ASSERT_LT(x0, x1) << "no meshes on the car";
    for (const char* widget : {"SpeedGauge", "SteeringWheel", "GasPedal", "BrakePedal"}) {
      dg::GameObject* go = scene->find(widget, false);
      ASSERT_NE(go, nullptr) << widget;
      const dg::UiRect w = go->getComponent<dg::RectTransform>()->screenRect();
      const bool clear = w.x + w.width <= x0 || x1 <= w.x || w.y + w.height <= y0 || y1 <= w.y;
      EXPECT_TRUE(clear) << widget << " " << w.x << "," << w.y << " " << w.width << "x" << w.height
                         << " covers the car at " << x0 << "," << y0 << " .. " << x1 << "," << y1;
    }
  }
}

// The bots' labels float over the world: they draw under every HUD panel (the multiplier badge,
// the mini-map, the gauge), never over one.
TEST_P(RaceHudScene, BotLabelsDrawUnderEveryHudPanel) {
  start(GetParam());
  game.frame();
  dg::Scene* scene = dg::SceneManager::activeScene();
  auto canvasOf = [](dg::GameObject* go) -> const dg::Canvas* {
    for (dg::Transform* t = &go->transform(); t; t = t->parent())
      if (auto* c = t->gameObject().getComponent<dg::Canvas>()) return c;
    return nullptr;
  };
  std::vector<dg::Text*> texts;
  scene->findAll(texts, true);
  int labels = 0;
  for (dg::Text* t : texts) {
    if (t->gameObject().name() != "BotLabel") continue;
    ++labels;
    const dg::Canvas* own = canvasOf(&t->gameObject());
    ASSERT_NE(own, nullptr);
    for (const char* panel :
         {"PointPanel", "driftGroup", "RankPanel", "MiniMapBack", "SpeedGauge"}) {
      dg::GameObject* go = scene->find(panel, true);
      ASSERT_NE(go, nullptr) << panel;
      const dg::Canvas* hud = canvasOf(go);
      ASSERT_NE(hud, nullptr) << panel;
      EXPECT_LT(own->sortOrder, hud->sortOrder) << "a bot label draws over " << panel;
    }
  }
  EXPECT_EQ(labels, 2);
}

// Every panel of the race HUD that carries a text is near opaque: the road and the cars
// moving behind it never show through the numbers.
TEST_P(RaceHudScene, NoSeeThroughPanelBehindAHudText) {
  start(GetParam());
  game.frame();
  dg::Scene* scene = dg::SceneManager::activeScene();
  std::vector<dg::Text*> texts;
  scene->findAll(texts, true);
  int checked = 0;
  for (dg::Text* t : texts) {
    // The panel behind a text is its nearest ancestor with a picture (the gauge's figures sit
    // on an empty hub inside the gauge).
    dg::Transform* up = t->transform().parent();
    dg::Image* back = nullptr;
    for (; up; up = up->parent())
      if ((back = up->gameObject().getComponent<dg::Image>()) && back->color.a > 0.0f) break;
    if (!up || !back) continue;  // a text on its own
    // The race's canvases, the result card and its badges and the pause card: each reads over
    // the moving scene.
    const std::string& name = up->gameObject().name();
    const bool badge = name.size() > 5 && name.compare(name.size() - 5, 5, "Badge") == 0;
    if (name != "RankPanel" && name != "PointPanel" && name != "driftGroup" &&
        name != "SpeedGauge" && name != "Plate" && name != "LapTimePanel" && name != "ResultCard" &&
        name != "Card" && name != "NewRecord" && !badge)
      continue;
    ++checked;
    EXPECT_GE(back->color.a, 0.85f) << name << " behind " << t->gameObject().name();
  }
  EXPECT_GE(checked, 20);
}

// Runs every test of the suite twice, once for each track's scene index.
INSTANTIATE_TEST_SUITE_P(Tracks, RaceHudScene, ::testing::Values(2, 3));

}  // namespace
