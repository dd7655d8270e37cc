#include "Assets/UpgradeManager.h"

#include "Assets/RaceCarController.h"
#include "Assets/UpgradeScript.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace {
// The gate's own material copies, made on the first call, written into out (its storage kept).
void ownMaterials(dg::Transform& gate, std::vector<std::shared_ptr<dg::Material>>& out) {
  out.clear();
  auto* renderer = gate.gameObject().getComponentInChildren<dg::MeshRenderer>(true);
  if (!renderer) return;
  for (int k = 0; k < renderer->materialCount(); ++k) renderer->material(k);  // own copies
  const auto& shared = renderer->sharedMaterials();
  out.assign(shared.begin(), shared.end());
}
}  // namespace

std::vector<std::shared_ptr<dg::Material>> UpgradeManager::materialsOf(dg::Transform& gate) {
  std::vector<std::shared_ptr<dg::Material>> out;
  ownMaterials(gate, out);
  return out;
}

void UpgradeManager::fadeColorAlpha(const std::shared_ptr<dg::Material>& m, float a, float d) {
  if (!m) return;
  dg::Material* raw = m.get();
  dg::Tween::floatTo(
      raw, [raw] { return raw->color().a; },
      [raw](float v) {
        dg::Color c = raw->color();
        c.a = v;
        raw->setColor(c);
      },
      a, d);
}

dg::TweenHandle UpgradeManager::fadeGlow(const std::shared_ptr<dg::Material>& m, float a, float d) {
  if (!m) return {};
  dg::Material* raw = m.get();
  return dg::Tween::floatTo(
      raw, [raw] { return raw->getFloat("_Alpha"); },
      [raw](float v) { raw->setFloat("_Alpha", v); }, a, d);
}

void UpgradeManager::OnEnable() {
  if (upgrades.empty()) {
    dg::Log::warning("UpgradeManager on %s has no gates", gameObject().name().c_str());
    return;
  }
  const int n = static_cast<int>(upgrades.size());
  // Every gate gets its material copies now, before the race, not when it is first passed.
  for (auto& g : upgrades)
    if (dg::Transform* t = g.get()) {
      ownMaterials(*t, mat);
      // A gate first shown in the race must not build its list then.
      if (auto* script = t->gameObject().getComponent<UpgradeScript>();
          script && script->mat.empty())
        script->mat = mat;
    }
  i = ((i % n) + n) % n;
  dg::Transform* gate = upgrades[static_cast<size_t>(i)].get();
  if (!gate) return;
  gate->gameObject().setActive(true);
  ownMaterials(*gate, mat);
  if (mat.size() > 1) fadeColorAlpha(mat[1], 1.0f, 0.3f);
  if (!mat.empty()) fadeGlow(mat[0], 0.1f, 0.3f);
}

void UpgradeManager::ChangeUpgrade() {
  const int n = static_cast<int>(upgrades.size());
  if (n == 0) return;
  RaceCarController* car = RaceCarController::instance.get();
  dg::Transform* passed = upgrades[static_cast<size_t>(i)].get();
  if (car && passed) car->lastWayPoint = passed->position();

  i = (i + 1) % n;
  dg::Transform* next = upgrades[static_cast<size_t>(i)].get();
  dg::Transform* previous = upgrades[static_cast<size_t>((i - 1 + n) % n)].get();
  if (car && gatesFaceTheRoad && previous) {
    // Stored facing backwards, as the respawn turns it half round.
    const dg::Vec3 along = dg::math::projectOnPlane(previous->forward(), dg::math::kUp);
    car->lastWayPointRot = dg::math::lookRotation(-along);
  } else if (car && next && previous) {
    car->lastWayPointRot = dg::math::lookRotation(previous->position() - next->position());
  }
  if (!next) return;

  next->gameObject().setActive(true);
  ownMaterials(*next, mat);
  // A gate shown again (a chain of one) drops the fade-out it was still running.
  for (auto& m : mat) dg::Tween::killTarget(m.get());
  if (!mat.empty()) mat[0]->setFloat("_Alpha", 0.0f);
  if (mat.size() > 1) {
    dg::Color c = mat[1]->color();
    c.a = 0.0f;
    mat[1]->setColor(c);
    fadeColorAlpha(mat[1], 0.5f, 1.0f);
  }
  if (!mat.empty()) fadeGlow(mat[0], 0.1f, 1.0f);
}
