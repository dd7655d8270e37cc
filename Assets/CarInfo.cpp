/*
 * Enabling a car model applies its paint first, then writes its wheel transforms into the shared
 * player record; only a non-random car also passes its renderer to the driving component. After
 * that, each frame feeds the wheel animators from the speed kept in that same record.
 */
#include "Assets/CarInfo.h"

#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/StoreKeys.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

void CarInfo::OnEnable() {
  ApplyVariant();
  if (Player) {
    Player->frontLeftTransform = frontLeft;
    Player->frontRightTransform = frontRight;
    Player->rearLeftTransform = rearLeft;
    Player->rearRightTransform = rearRight;
  }
  if (!random) {
    if (RaceCarController* car = RaceCarController::instance.get()) car->CarRenderer = CarRenderer;
  }
}

void CarInfo::ApplyVariant() {
  int v =
      random ? dg::Random::range(0, kRandomVariants) : dg::Prefs::get(StoreKeys::SelectedVariant);
  if (carCode < 0 || carCode > 3) return;
  dg::MeshRenderer* body = renderer.get();
  if (!body || body->materialCount() == 0) {
    dg::Log::warning("car %d has no body material to paint", carCode);
    return;
  }
  const size_t count = carCode == 1 ? texVariants.size() : colorVariants.size();
  if (count == 0) return;
  // A random car draws 0..4 whatever its list holds, so with three colours a draw of 3 or 4 lands
  // here and is painted as variant 0.
  if (v < 0 || static_cast<size_t>(v) >= count) {
    dg::Log::warning("colour variant %d of car %d does not exist; painting variant 0", v, carCode);
    v = 0;
  }
  material = body->material(0);
  if (carCode == 1)
    material->setTexture("_MainTex", texVariants[static_cast<size_t>(v)]);
  else
    material->setColor("_Color", colorVariants[static_cast<size_t>(v)]);
}

void CarInfo::Update() {
  if (wheelAnimators.empty() || !Player) return;
  // Share of top speed, e.g. 50 of 200 gives 0.25; a top speed of 0 gives 0 instead of a division
  // by zero.
  const float spin = Player->maxSpeed > 0.0f ? Player->speed / Player->maxSpeed : 0.0f;
  for (auto& a : wheelAnimators)
    if (dg::Animator* anim = a.get()) anim->setFloat("Speed", spin);
}
