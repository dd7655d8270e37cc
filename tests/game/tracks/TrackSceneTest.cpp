// Track 2 loaded whole through the engine, headless: what the scene holds, the car driven by
// its gas pedal, and the stored power level reaching the car.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/StoreKeys.h"
#include "GameContext.h"
#include "content/tracks/TrackRefs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiSystem.h"

namespace {

namespace fs = std::filesystem;

class Track2 : public ::testing::Test {
 protected:
  gametest::GameContext game{"track2"};

  void start(std::initializer_list<std::pair<dg::IntKey, int>> keys = {}) {
    ASSERT_TRUE(game.store(keys));
    ASSERT_TRUE(game.start(game.sceneOptions(2)));
  }
  void run(double seconds) { game.run(seconds); }
  dg::GameObject* find(const char* name) { return game.find(name, true); }
};

TEST_F(Track2, SceneHoldsTheCarControlsMarkersAndRoad) {
  start();
  dg::GameObject* car = find("PlayerCar");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->tag(), "Player");
  EXPECT_NE(car->getComponent<dg::Rigidbody>(), nullptr);
  run(0.1);
  EXPECT_NE(car->getComponent<dg::BoxCollider>(), nullptr);
  for (const char* name : {"SteeringWheel", "GasPedal", "BrakePedal", "RespawnButton", "Road",
                           "MainCamera", "RaceRig"})
    EXPECT_NE(find(name), nullptr) << name;
  for (const char* name : {"LeftMarkers", "RightMarkers"}) {
    ASSERT_NE(find(name), nullptr) << name;
    EXPECT_EQ(find(name)->transform().childCount(), 100) << name;
  }
  // Markers are matched across the road: pair k is one road width apart.
  dg::Transform& l = find("LeftMarkers")->transform();
  dg::Transform& r = find("RightMarkers")->transform();
  for (int k = 0; k < 100; k += 9)
    EXPECT_NEAR(glm::length(l.child(k)->position() - r.child(k)->position()), 14.0f, 0.05f) << k;
  EXPECT_EQ(find("Road")->layer(), content::kRoadLayer);
}

TEST_F(Track2, HoldingTheGasPedalDrivesTheCarOffTheGrid) {
  start();
  // Keep the opponents out of the way: this is about the player's car alone.
  for (const char* bot : {"Bot0", "Bot1"})
    if (dg::GameObject* b = find(bot)) b->setActive(false);
  run(15.0);
  game.hold("GasPedal", 3);
  run(6.0);
  const float speed = glm::length(find("PlayerCar")->getComponent<dg::Rigidbody>()->velocity());
  EXPECT_GT(speed, 20.0f);
  EXPECT_EQ(RaceCarController::instance->gas, 1);
}

TEST_F(Track2, StoredPowerLevelOfTheSelectedCarSetsTopSpeed) {
  start({{StoreKeys::SelectedCar, 2}, {StoreKeys::upgradeLevel(2, 0), 20}});
  EXPECT_FLOAT_EQ(PlayerSO::asset().maxSpeed, 150.0f);
}

}  // namespace
