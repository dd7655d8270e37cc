#pragma once
// A headless world with the player's car as the track builds it, on a flat road, stepped frame
// by frame at 1/60 s with 0.02 s physics steps. A fresh preference store per test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Assets/PlayerManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/SteeringWheelController.h"
#include "FrameStepper.h"
#include "GameContext.h"
#include "content/tracks/TrackRefs.h"
#include "content/tracks/TrackScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"

namespace dgtest {

class PlayerWorld : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  gametest::StateReset reset_;
  std::unique_ptr<dg::Scene> world_;
  std::string prefsFile_;
  dg::FrameClock clock_;
  content::TrackRefs refs;
  dg::Rigidbody* rb = nullptr;
  PlayerSO* record = nullptr;

  PlayerWorld() {
    static int counter = 0;
    prefsFile_ =
        (std::filesystem::temp_directory_path() /
         ("dg-player-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".db"))
            .string();
    freshWorld();
  }
  ~PlayerWorld() override {
    world_->unload();
    gametest::resetAll();
    std::filesystem::remove(prefsFile_);
  }

  dg::Scene& scene() { return *world_; }

  /// Drops everything, including the stored keys (one case of a table).
  void freshWorld() {
    if (world_) world_->unload();
    gametest::resetAll();
    std::filesystem::remove(prefsFile_);
    ASSERT_EQ(dg::Prefs::open(prefsFile_), dg::PrefsOpenResult::Opened);
    world_ = std::make_unique<dg::Scene>(2, "player-test");
    clock_ = {};
    refs = {};
    rb = nullptr;
  }

  /// A flat road box, top at y = 0, covering x in [x0, x1] and z in [-200, 200].
  dg::GameObject* addRoad(float x0 = -200.0f, float x1 = 200.0f, int layer = content::kRoadLayer) {
    dg::GameObject* road = scene().createObject(layer == content::kRoadLayer ? "Road" : "Grass");
    road->setLayer(layer);
    road->transform().setPosition({(x0 + x1) * 0.5f, -0.5f, 0.0f});
    road->addComponent<dg::BoxCollider>()->setSize({x1 - x0, 1.0f, 400.0f});
    return road;
  }

  /// The car as the track builds it; `dynamic` releases it as the start signal does.
  void addCar(bool dynamic = true, bool driving = true) {
    refs.scene = &scene();
    content::buildPlayerCar(refs);
    rb = refs.playerCar->getComponent<dg::Rigidbody>();
    record = refs.playerRecord;
    if (dynamic) rb->setKinematic(false);
    if (driving) refs.player->setEnabled(true);
  }

  RaceCarController& driver() { return *refs.player; }

  void activate() {
    scene().activate();
    scene().runStarts();
  }

  /// One engine frame, without a window.
  void frame() { stepFrame(clock_, scene(), kFrame); }

  void run(double seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) frame();
  }
};

}  // namespace dgtest
