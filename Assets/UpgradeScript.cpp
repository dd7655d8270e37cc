#include "Assets/UpgradeScript.h"

#include "Assets/GameManager.h"
#include "Assets/SoundManager.h"
#include "Assets/UpgradeManager.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"

void UpgradeScript::Awake() {
  // The chain hands every gate its materials before the race; a gate on its own takes them now.
  if (mat.empty()) mat = UpgradeManager::materialsOf(transform());
}

void UpgradeScript::OnTriggerEnter(dg::Collider& other) {
  if (other.tag() != "Player") return;
  // The car coasting behind the result card takes no gate: no point window, no gate sound.
  if (GameManager::RaceFinished) return;
  UpgradeManager* chain = gameObject().getComponentInParent<UpgradeManager>();
  int index = -1;
  if (chain && !chain->upgrades.empty()) {
    const auto& visible = chain->upgrades[static_cast<size_t>(chain->i)];
    // Only the visible gate counts: a gate still fading out (or a second collider of the same
    // car in the same step) must not advance the chain twice.
    if (visible.get() != &transform()) return;
    index = chain->i;
  }

  if (mat.size() > 1) UpgradeManager::fadeColorAlpha(mat[1], 0.0f, 0.3f);
  if (!mat.empty()) {
    dg::Ref<UpgradeScript> self(this);
    UpgradeManager::fadeGlow(mat[0], 0.0f, 0.3f).onComplete([self] {
      UpgradeScript* gate = self.get();
      if (!gate) return;
      UpgradeManager* owner = gate->gameObject().getComponentInParent<UpgradeManager>();
      const bool shownAgain =
          owner && !owner->upgrades.empty() &&
          owner->upgrades[static_cast<size_t>(owner->i)].get() == &gate->transform();
      if (!shownAgain) gate->gameObject().setActive(false);
    });
  }
  if (chain) chain->ChangeUpgrade();
  GameManager::pointTimer = 7.0f;
  if (SoundManager* sound = SoundManager::instance.get()) sound->PlaySound(sound->CheckPoint.get());
  dg::Events::emit("gate", {{"index", index}});
}
