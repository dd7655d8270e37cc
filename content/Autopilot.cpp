/*
 * Drives the player's car along a track's centre line from a frame hook. Each tick loads the line
 * if the active scene has changed, waits for an active car, then steers at a point ahead, sets gas
 * and brake for the coming bend, and respawns the car when it stays stuck, off the road or turned
 * round. The nearest centre point is carried from frame to frame, so its search can stay local.
 */
#include "content/Autopilot.h"

#include <cmath>
#include <memory>
#include <string>

#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/SteeringWheelController.h"
#include "content/TrackData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"

namespace content {
namespace {

// A test driver: reads the road's centre line and works the wheel, the pedals and the respawn
// button like a player would.
class Pilot {
 public:
  void tick() {
    dg::Scene* scene = dg::SceneManager::activeScene();
    if (!scene) return;
    // The pointer is compared as well as the index, because a reloaded track can be a new scene
    // object with the same build index.
    if (scene->buildIndex() != sceneIndex_ || scene != scene_) enterScene(*scene);
    RaceCarController* car = RaceCarController::instance.get();
    if (!loaded_ || !car || !car->isActiveAndEnabled() || !car->Player) {
      released_ = false;
      return;
    }
    if (GameManager::RaceFinished) {
      if (gas_) car->CutGas();
      gas_ = false;
      SteeringWheelController::anglePass = 0.0f;
      return;
    }
    // First frame with a car to drive: the whole line is searched, as nearest_ may still belong to
    // an earlier place, and the cooldown holds back a respawn for one second.
    if (!released_) {
      released_ = true;
      nearest_ = track_.nearest(car->transform().position());
      stuck_ = off_ = backwards_ = 0.0f;
      cooldown_ = 1.0f;
    }
    drive(*car);
  }

 private:
  void enterScene(dg::Scene& scene) {
    scene_ = &scene;
    sceneIndex_ = scene.buildIndex();
    loaded_ = false;
    released_ = false;
    gas_ = braking_ = false;
    if (sceneIndex_ != 2 && sceneIndex_ != 3) return;
    const std::string path = std::string(DG_CONTENT_DIR) + "/tracks/track" + std::to_string(sceneIndex_) + ".json";
    loaded_ = track_.load(path) && track_.centre.size() >= 4;
    if (!loaded_) dg::Log::warning("autopilot: no centre line for scene %d; not driving", sceneIndex_);
  }

  // Walks the closed line point by point until at least `metres` are covered, one lap at most, and
  // returns the index reached. `turned` receives the angle between the first and last tangents.
  int advance(int from, float metres, float* turned = nullptr) const {
    int i = from;
    float run = 0.0f;
    const dg::Vec3 t0 = track_.tangent(from);
    for (int guard = 0; guard < static_cast<int>(track_.centre.size()) && run < metres; ++guard) {
      const int j = track_.wrap(i + 1);
      run += glm::distance(track_.centre[static_cast<size_t>(i)], track_.centre[static_cast<size_t>(j)]);
      i = j;
    }
    if (turned) *turned = dg::math::angle(t0, track_.tangent(i));
    return i;
  }

  void trackNearest(const dg::Vec3& p) {
    // Local search around the last point keeps it cheap and stops it jumping across the loop.
    int best = nearest_;
    float bestD = 1e30f;
    // Looks further ahead than back, since driving raises the index. Beyond three road widths, 36
    // m for a width of 12, the whole line is searched instead.
    for (int k = -6; k <= 20; ++k) {
      const int i = track_.wrap(nearest_ + k);
      const float d = glm::distance(p, track_.centre[static_cast<size_t>(i)]);
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
    if (bestD > track_.width * 3.0f) best = track_.nearest(p);
    nearest_ = best;
  }

  void drive(RaceCarController& car) {
    const float dt = dg::Time::deltaTime;
    const dg::Vec3 pos = car.transform().position();
    trackNearest(pos);
    const float speed = car.Player->speed;

    dg::Vec3 fwd = car.transform().forward();
    fwd.y = 0.0f;
    fwd = dg::math::normalized(fwd);
    const dg::Vec3 target = track_.centre[static_cast<size_t>(advance(nearest_, 10.0f + speed * 0.5f))];
    dg::Vec3 to = target - pos;
    to.y = 0.0f;
    const float err = dg::math::signedAngle(fwd, dg::math::normalized(to), dg::math::kUp);  // + means right
    // An error of 20 to the right gives -60; from 60 on the clamp holds the wheel at 180.
    SteeringWheelController::anglePass = dg::math::clamp(-err * 3.0f, -180.0f, 180.0f);

    float turned = 0.0f;
    advance(nearest_, 30.0f + speed * 1.0f, &turned);
    // A turn of 20 allows a speed of 30, one of 45 the floor of 16. Between wanted and wanted + 10
    // neither pedal is held.
    const float wanted = dg::math::clamp(42.0f - turned * 0.6f, 16.0f, 42.0f);
    setGas(car, speed < wanted);
    setBrake(car, speed > wanted + 10.0f);

    // Stuck, off the road or facing the wrong way: the respawn button.
    const dg::Vec3 c = track_.centre[static_cast<size_t>(nearest_)];
    const float lateral = glm::length(dg::Vec3(pos.x - c.x, 0.0f, pos.z - c.z));
    // Each timer needs an unbroken run: one frame without its condition sets it back to zero. With
    // a width of 12, "off" starts 10 m from the nearest point.
    stuck_ = speed < 2.0f ? stuck_ + dt : 0.0f;
    off_ = lateral > track_.width * 0.5f + 4.0f ? off_ + dt : 0.0f;
    backwards_ = glm::dot(fwd, track_.tangent(nearest_)) < -0.2f ? backwards_ + dt : 0.0f;
    cooldown_ -= dt;
    if (cooldown_ <= 0.0f && (stuck_ > 2.5f || off_ > 1.5f || backwards_ > 2.0f)) {
      car.RespawnCheckPoint();
      cooldown_ = 4.0f;
      stuck_ = off_ = backwards_ = 0.0f;
    }
  }

  // Calls the car only on a change, so gas_ has to match the last order given to it.
  void setGas(RaceCarController& car, bool on) {
    if (on == gas_) return;
    gas_ = on;
    if (on) car.GiveGas();
    else car.CutGas();
  }
  void setBrake(RaceCarController& car, bool on) {
    if (on == braking_) return;
    braking_ = on;
    if (on) car.StartBrake();
    else car.EndBrake();
  }

  TrackData track_;
  dg::Scene* scene_ = nullptr;
  int sceneIndex_ = -1;
  bool loaded_ = false;
  bool released_ = false;
  bool gas_ = false;
  bool braking_ = false;
  int nearest_ = 0;
  float stuck_ = 0.0f, off_ = 0.0f, backwards_ = 0.0f, cooldown_ = 0.0f;
};

}  // namespace

void installAutopilot(dg::Engine& engine) {
  // The hook's copy of the shared pointer keeps the pilot alive after this function returns.
  auto pilot = std::make_shared<Pilot>();
  engine.addFrameHook([pilot] { pilot->tick(); });
  dg::Log::info("autopilot: driving the player's car");
}

}  // namespace content
