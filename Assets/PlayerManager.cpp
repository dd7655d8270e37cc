/*
 * Moves the chosen car model's collision box onto this object at set-up. Awake then hands the
 * model's wheels, the effects and the body to the record RaceCarController drives from. The ground
 * test runs each frame and again in that controller's physics step, before a drift is judged.
 */
#include "Assets/PlayerManager.h"

#include "Assets/CarInfo.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/StoreKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/Prefs.h"

void PlayerManager::Awake() {
  const int selected = dg::Prefs::get(StoreKeys::SelectedCar);
  int c = selected;
  // With four models, a stored 7 or -1 falls back to 0.
  if (c < 0 || static_cast<size_t>(c) >= cars.size() || !cars[static_cast<size_t>(c)]) {
    dg::Log::error("stored car %d has no model; driving car 0", selected);
    c = 0;
  }
  // Car 0 may be missing too, so the fallback is checked before it is used.
  if (cars.empty() || !cars[static_cast<size_t>(c)]) {
    dg::Log::error("the player's car has no models");
    return;
  }
  mainCar = cars[static_cast<size_t>(c)];
  mainCar->gameObject().setActive(true);

  dg::GameObject& model = mainCar->gameObject();
  dg::BoxCollider* box = model.getComponent<dg::BoxCollider>();
  if (!box) {
    dg::Log::error("car model '%s' has no box collider", model.name().c_str());
    return;
  }
  // Copied first, since the box destroyed next is the source.
  box->copyTo(gameObject());
  dg::GameObject::destroy(box);

  CarInfo* info = model.getComponent<CarInfo>();
  if (!info) {
    dg::Log::error("car model '%s' has no CarInfo", model.name().c_str());
    return;
  }
  if (!Player) return;
  Player->frontLeftTransform = info->frontLeft;
  Player->frontRightTransform = info->frontRight;
  Player->rearLeftTransform = info->rearLeft;
  Player->rearRightTransform = info->rearRight;

  Player->brakeLights = brakeLights;
  Player->dusts = dusts;
  Player->tyreTrail = tyreTrail;
  Player->tyreTrail2 = tyreTrail2;
  Player->CarRB = CarRB;
}

void PlayerManager::Update() {
  CheckUnder();
}

void PlayerManager::CheckUnder() {
  const dg::Transform& t = transform();
  // The sphere's underside starts 0.7 m above the car's position (1.0 - 0.3), so on an upright car
  // maxDistance must cover that to reach road at that height.
  const dg::Vec3 origin = t.position() + dg::math::kUp * 1.0f;
  dg::RaycastHit hit;
  const bool grounded =
      dg::Physics::sphereCast(origin, kProbeRadius, -t.up(), hit, maxDistance, road);
  if (RaceCarController* c = controller.get()) c->isGrounded = grounded;
}
