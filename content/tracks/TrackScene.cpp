/*
 * Assembles one playable track scene. The builder's prepare() gets the track data without touching
 * a scene, and build() then passes one TrackRefs from step to step: the world fills the grid
 * slots, the car takes the first of them, the cameras follow the car, and controls, bots, lights
 * and race content come after. The order matters because later steps read what earlier ones put
 * into the refs. The car is left kinematic with its driving disabled, so something has to release
 * it; build() does that itself when no race manager came out of the steps.
 */
#include "content/tracks/TrackScene.h"

#include <cmath>
#include <string>

#include "Assets/PlayerManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/TimeTrial.h"
#include "content/bots/BotContent.h"
#include "content/player/Cars.h"
#include "content/player/PlayerAidsUi.h"
#include "content/player/RaceControls.h"
#include "content/race/RaceContent.h"
#include "content/tracks/NightLights.h"
#include "content/tracks/TrackCatalog.h"
#include "content/tracks/TrackData.h"
#include "content/tracks/TrackRefs.h"
#include "content/tracks/TrackWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/VirtualCamera.h"

namespace content {
namespace {

using dg::Color;
using dg::Vec3;

// A plain oval, used when the track file cannot be read so that the race still has a road.
TrackData fallbackTrack() {
  TrackData t;
  t.name = "Oval";
  t.width = 14.0f;
  const int n = 240;
  for (int i = 0; i < n; ++i) {
    // The loop passes through the origin at i = 0 heading along +z and reaches x = 340 at i = 120.
    // It stops at n - 1, so the first point is not repeated; users of the track wrap the index to
    // close the loop.
    const float a = 2.0f * dg::math::kPi * static_cast<float>(i) / static_cast<float>(n);
    t.centre.push_back(Vec3(170.0f * (1.0f - std::cos(a)), 0.0f, 260.0f * std::sin(a)));
  }
  // With n = 240 the checkpoints fall on points 6, 30, 54 and so on up to 222, the gates on 30,
  // 78, 126, 174 and 222, and the lamps on every eighth point from 0.
  for (int k = 0; k < 10; ++k) t.checkpoints.push_back(6 + k * n / 10);
  for (int k = 0; k < 5; ++k) t.gates.push_back(30 + k * n / 5);
  for (int k = 0; k < 30; ++k) t.lamps.push_back(k * n / 30);
  return t;
}

dg::ParticleSystem* emitter(dg::Scene& s, const char* name, dg::Transform* parent,
                            const Vec3& pos) {
  dg::GameObject* go = s.createObject(name, parent);
  go->transform().setLocalPosition(pos);
  return go->addComponent<dg::ParticleSystem>(128);
}

dg::LineRenderer* trail(dg::Scene& s, const char* name, dg::Transform* parent, const Vec3& pos) {
  dg::GameObject* go = s.createObject(name, parent);
  go->transform().setLocalPosition(pos);
  auto* line = go->addComponent<dg::LineRenderer>();
  line->startWidth = line->endWidth = 0.32f;
  line->startColor = line->endColor = Color{0.08f, 0.08f, 0.09f, 0.75f};
  line->lift = 0.0f;
  return line;
}

// The car's body in the physics: heavy, upright, still until the start signal.
dg::Rigidbody* addPlayerBody(dg::GameObject* car) {
  auto* rb = car->addComponent<dg::Rigidbody>();
  rb->setMass(1200.0f);
  rb->setDrag(0.04f);
  rb->setAngularDrag(5.0f);
  rb->setConstraints(dg::FreezeRotation);
  rb->setInterpolate(true);
  rb->setKinematic(true);  // the race manager makes it dynamic at the start signal
  return rb;
}

// The driving, switched on at the start signal.
RaceCarController* addDriver(dg::GameObject* car, PlayerSO& record, dg::LayerMask road) {
  auto* driver = car->addComponent<RaceCarController>();
  driver->setEnabled(false);  // enabled at the start signal
  driver->Player = &record;
  driver->road = road;
  driver->barriers = dg::LayerMask{1u << kScenery};
  driver->CheckPointCurve = dg::AnimationCurve(
      {{0.0f, 0.0f, 0.0f, 1.4f}, {0.5f, 0.35f, 0.0f, 0.0f}, {1.0f, 0.0f, -1.4f, 0.0f}});
  driver->animationCurve = dg::AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);
  return driver;
}

// The dust behind a rear wheel (side -1 left, 1 right), raised while drifting.
dg::ParticleSystem* dustEmitter(dg::Scene& s, dg::GameObject* car, float side) {
  const Vec3 rl = kRearLeftWheel;
  // For side -1 the x is rl.x itself, the left wheel; for side 1 it is the mirror image, so both
  // emitters follow one wheel constant.
  dg::ParticleSystem* d = emitter(s, side < 0 ? "DustLeft" : "DustRight", &car->transform(),
                                  {side * -rl.x, 0.15f, rl.z - 0.3f});
  // Silent until something starts it, so the car does not raise dust while it waits on the grid.
  d->playOnAwake = false;
  d->emissionRate = 45.0f;
  d->startLifetime = 0.9f;
  d->startSpeed = 1.6f;
  d->startSize = 0.7f;
  d->endSizeFactor = 4.0f;
  d->startColor = Color{0.92f, 0.90f, 0.86f, 0.55f};
  d->coneAngle = 40.0f;
  d->gravityModifier = -0.05f;
  d->transform().setLocalEulerAngles({-20.0f, 180.0f, 0.0f});
  return d;
}

// A brake light's trail (side -1 left, 1 right).
dg::ParticleSystem* brakeLightEmitter(dg::Scene& s, dg::GameObject* car, float side) {
  dg::ParticleSystem* l =
      emitter(s, side < 0 ? "BrakeLightLeft" : "BrakeLightRight", &car->transform(),
              {side * kTailLight.x, kTailLight.y, kTailLight.z});
  l->emissionRate = 90.0f;
  l->startLifetime = 0.0f;
  l->startSpeed = 0.0f;
  l->startSize = 0.28f;
  l->endSizeFactor = 0.3f;
  l->startColor = Color{1.0f, 0.15f, 0.1f, 0.8f};
  l->radius = 0.02f;
  return l;
}

}  // namespace

// The player's car: rigid body, set-up, driving, the four models under a body pivot that
// yaws with the steering, tyre marks, dust and brake-light trails.
void buildPlayerCar(TrackRefs& refs) {
  dg::Scene& s = *refs.scene;
  PlayerSO& record = PlayerSO::asset();
  // The record lives for the whole run: what the last race's car was doing (braking, drifting,
  // its speed) must not carry into this race's first frames.
  record.isBraking = record.isDrifting = record.isDustOn = false;
  // The reset goes before the record is handed to the driver, the models and PlayerManager below,
  // which all share this one object.
  record.speed = 0.0f;
  authorPlayerRecord(record);
  refs.playerRecord = &record;
  const dg::LayerMask road{1u << kRoadLayer};

  dg::GameObject* car = s.createObject("PlayerCar");
  car->setTag("Player");
  dg::Transform* slot = refs.gridSlots.empty() ? nullptr : refs.gridSlots[0];
  // Needs the grid slots, so buildTrackWorld must have run. Without a slot the car stays where
  // createObject put it.
  if (slot) car->transform().setPositionAndRotation(slot->position(), slot->rotation());
  refs.playerCar = car;

  auto* rb = addPlayerBody(car);

  auto* driver = addDriver(car, record, road);
  refs.player = driver;

  dg::GameObject* body = s.createObject("CarBody", &car->transform());
  driver->MainCar = &body->transform();
  std::vector<dg::Ref<dg::Transform>> models;
  // Every model is built under the same pivot and kept in index order; PlayerManager receives the
  // whole list below.
  for (int i = 0; i < kCarCount; ++i)
    models.emplace_back(buildCarModel(s, i, &body->transform(), &record, false, false));

  // buildCameras looks this child up by its name, so the two strings must stay equal.
  dg::GameObject* target = s.createObject("CameraTarget", &car->transform());
  target->transform().setLocalPosition({0.0f, 1.3f, 2.5f});

  const Vec3 rl = kRearLeftWheel;
  dg::LineRenderer* left = trail(s, "TyreTrailLeft", &car->transform(), {rl.x, 0.2f, rl.z});
  dg::LineRenderer* right = trail(s, "TyreTrailRight", &car->transform(), {-rl.x, 0.2f, rl.z});
  std::vector<dg::Ref<dg::ParticleSystem>> dusts, lights;
  for (float side : {-1.0f, 1.0f}) {
    dusts.emplace_back(dustEmitter(s, car, side));
    lights.emplace_back(brakeLightEmitter(s, car, side));
  }

  // Comes last because it is given the body, trails, emitters, models and driver made above.
  auto* setup = car->addComponent<PlayerManager>();
  setup->Player = &record;
  setup->dusts = dusts;
  setup->CarRB = rb;
  setup->tyreTrail = left;
  setup->tyreTrail2 = right;
  setup->brakeLights = lights;
  setup->controller = driver;
  setup->road = road;
  setup->cars = models;
  setup->maxDistance = 1.6f;
}

namespace {

// Follows refs.playerCar and looks at its "CameraTarget" child, so it has to run after
// buildPlayerCar.
void buildCameras(TrackRefs& refs) {
  dg::Scene& s = *refs.scene;
  dg::GameObject* cam = s.createObject("MainCamera");
  cam->setTag("MainCamera");
  auto* camera = cam->addComponent<dg::Camera>();
  camera->fieldOfView = 62.0f;
  camera->nearClip = 0.3f;
  camera->farClip = 1600.0f;
  cam->addComponent<dg::CameraBrain>()->blendTime = 1.2f;
  refs.mainCamera = camera;

  dg::GameObject* rigGo = s.createObject("RaceRig");
  auto* rig = rigGo->addComponent<dg::VirtualCamera>();
  rig->priority = 10;
  rig->fieldOfView = 62.0f;
  rig->follow = &refs.playerCar->transform();
  rig->lookAt = refs.playerCar->transform().find("CameraTarget");
  dg::OrbitalFollow& body = rig->addOrbitalFollow();
  // In the car's own axes: 3.3 m up and 7.8 m behind. The camera's starting pose below uses the
  // same offset, so the race opens on the view the rig asks for instead of sweeping in from
  // elsewhere.
  body.followOffset = {0.0f, 3.3f, -7.8f};
  body.damping = 0.18f;
  refs.raceRig = rig;
  if (dg::Transform* t = refs.playerCar ? &refs.playerCar->transform() : nullptr)
    cam->transform().setPositionAndRotation(t->position() + t->rotation() * body.followOffset,
                                            t->rotation());
}

// Loads at most once: normally in prepare(), otherwise at the start of build(). It owns the track
// data for as long as it lives.
class TrackSceneBuilder : public dg::SceneBuilder {
 public:
  TrackSceneBuilder(int buildIndex, std::string file)
      : buildIndex_(buildIndex), file_(std::move(file)) {}

  void prepare(std::atomic<float>& progress) override {
    load();
    progress = 1.0f;
  }

  void build(dg::Scene& scene) override {
    if (!loaded_) load();
    // The refs live only for this call, but refs.data points into this builder, so whatever keeps
    // that pointer relies on the builder staying alive.
    TrackRefs refs;
    refs.scene = &scene;
    refs.data = &data_;
    refs.buildIndex = buildIndex_;
    refs.timeTrial = TimeTrial::chosen();
    buildTrackWorld(refs);
    buildPlayerCar(refs);
    buildCarAudio(refs);
    buildCameras(refs);
    buildRaceControls(refs);
    // A time trial is driven alone, so the bots are left out.
    if (!refs.timeTrial) buildBotContent(refs);
    buildNightLights(refs);
    buildRaceContent(refs);
    buildPlayerAids(refs);

    // Without a race manager nobody gives the start signal: release the car at once.
    const bool releaseAtOnce = refs.gameManager == nullptr;
    // Undoes both holds set by buildPlayerCar: the disabled driver and the kinematic body.
    // Releasing just one would leave a car that cannot be driven.
    if (releaseAtOnce && refs.player) {
      refs.player->setEnabled(true);
      if (auto* rb = refs.playerCar->getComponent<dg::Rigidbody>()) rb->setKinematic(false);
    }
  }

 private:
  void load() {
    // Set before the attempt, so a failed load is not tried again in build(); the oval then stands
    // as the result.
    loaded_ = true;
    if (file_.empty()) {
      const dg::Result<void> made = trackDataFor(buildIndex_, data_);
      if (made) return;
      dg::Log::error("%s; track %d is raced on a plain oval instead", made.error().c_str(),
                     buildIndex_);
      // Replaces the whole of data_, so nothing a failed attempt may have left behind is mixed
      // into the oval.
      data_ = fallbackTrack();
      return;
    }
    const std::string path = std::string(DG_CONTENT_DIR) + "/tracks/" + file_;
    if (const dg::Result<void> loaded = data_.load(path); !loaded) {
      dg::Log::error("%s; track %d is raced on a plain oval instead", loaded.error().c_str(),
                     buildIndex_);
      data_ = fallbackTrack();
    }
  }

  int buildIndex_;
  std::string file_;
  TrackData data_;
  bool loaded_ = false;
};

}  // namespace

std::unique_ptr<dg::SceneBuilder> makeTrackScene(int buildIndex, const char* trackFile) {
  // A null name becomes an empty string, which load() takes as the request for the catalogue's
  // track; building a std::string from null would be undefined.
  return std::make_unique<TrackSceneBuilder>(buildIndex, trackFile ? trackFile : "");
}

}  // namespace content
