/*
 * Turns the player's speed into camera and screen effects at two paces. Update eases the lens and
 * sets the follow offset directly, while the routine begun in Start feeds the material once a
 * second. The camera measures speed against a fixed 80, the material against the player's own
 * maxSpeed.
 */
#include "Assets/ScreenEffects.h"

#include "Assets/PlayerSO.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/render/FullScreenPass.h"
#include "engine/render/Material.h"
#include "engine/render/VirtualCamera.h"

namespace {
// Only NaN fails v == v; an infinity passes through and clamp01 bounds it.
float finiteOr0(float v) {
  return v == v ? v : 0.0f;
}
}  // namespace

float ScreenEffects::targetFieldOfView(float speed) {
  // Speed 40 gives 58, and 80 or more gives 88.
  return 28.0f + 60.0f * dg::math::clamp01(finiteOr0(speed) / 80.0f);
}

dg::OrbitalFollow* ScreenEffects::orbitalTransposer() const {
  dg::VirtualCamera* rig = cam.get();
  return rig ? rig->orbital() : nullptr;
}

void ScreenEffects::Start() {
  if (dg::FullScreenPass* pass = effectImage.get()) passMaterial = pass->material;
  if (!passMaterial) dg::Log::error("FullScreenPassRendererFeature'deki materyal eksik!");
  started_ = true;
  startRoutine(ScreenEffect());
}

void ScreenEffects::Update() {
  if (!Player) return;
  const float t = dg::math::clamp01(finiteOr0(Player->speed) / 80.0f);
  if (dg::VirtualCamera* rig = cam.get()) {
    const float k = dg::math::frameEase(dg::math::kFrame60, dg::Time::deltaTime);
    rig->fieldOfView += (targetFieldOfView(Player->speed) - rig->fieldOfView) * k;
  }
  if (dg::OrbitalFollow* body = orbitalTransposer())
    body->followOffset = minSpeedCamPos + (maxSpeedCamPos - minSpeedCamPos) * t;
}

dg::Routine ScreenEffects::ScreenEffect() {
  for (;;) {
    if (passMaterial && Player) {
      const float max = Player->maxSpeed;
      // A maxSpeed of 0 gives ratio 0 rather than a division by zero; at half speed _Speed is -0.3
      // and _Circle 4.
      const float u = max > 0.0f ? dg::math::clamp01(finiteOr0(Player->speed / max)) : 0.0f;
      passMaterial->setFloat("_Speed", speedProperty(u));
      passMaterial->setFloat("_Circle", circleProperty(u));
    }
    co_await dg::seconds(1.0f);
  }
}
