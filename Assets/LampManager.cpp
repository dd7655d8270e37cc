/*
 * Checks the lamps at a fixed interval rather than each frame; Start puts them all out, and
 * CheckLoop then repeats pass.
 */
#include "Assets/LampManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

void LampManager_EnableDisable::Awake() {
  if (!player)
    if (dg::GameObject* p = gameObject().scene().findWithTag("Player")) player = &p->transform();
  // Squared once so pass needs no square root; a farDistance changed after Awake has no effect on
  // it.
  farDistanceSqr = farDistance * farDistance;
}

void LampManager_EnableDisable::Start() {
  for (auto& lamp : lampObjects)
    if (dg::GameObject* go = lamp.get()) go->setActive(false);
  startRoutine(CheckLoop());
}

dg::Routine LampManager_EnableDisable::CheckLoop() {
  pass();
  for (;;) {
    co_await dg::seconds(checkInterval);
    pass();
  }
}

void LampManager_EnableDisable::pass() {
  const dg::Transform* p = player.get();
  if (!p) return;
  const dg::Vec3 at = p->position();
  for (auto& lamp : lampObjects) {
    dg::GameObject* go = lamp.get();
    if (!go) continue;
    const dg::Vec3 d = go->transform().position() - at;
    const bool want = glm::dot(d, d) <= farDistanceSqr;
    // Touches a lamp only when its state has to change.
    if (go->activeSelf() != want) go->setActive(want);
  }
}
