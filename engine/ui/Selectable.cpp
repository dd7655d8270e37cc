/*
 * Combines the interactable flag, the panel group state and a press count into one tint.
 * LateUpdate repeats the refresh, which picks up a panel group that changed without telling this
 * control.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelGroup.h"

namespace dg {

void Selectable::setInteractable(bool on) {
  interactable_ = on;
  if (!on) pressCount_ = 0;
  refreshTint();
}

bool Selectable::isInteractable() const {
  return interactable_ && PanelGroup::effectiveInteractable(gameObject());
}

Graphic* Selectable::targetGraphic() const {
  if (!target_) target_ = gameObject().getComponent<Graphic>();
  return target_.get();
}

void Selectable::press(int delta) {
  // Floored at zero because a finger's release can arrive after setInteractable(false) or
  // OnDisable has already reset the count.
  pressCount_ = std::max(0, pressCount_ + delta);
  refreshTint();
}

void Selectable::refreshTint() {
  Graphic* g = targetGraphic();
  if (!g) return;
  g->setTint(!isInteractable() ? colors.disabled
             : pressCount_ > 0 ? colors.pressed
                               : colors.normal);
}

void Selectable::OnDisable() {
  pressCount_ = 0;
  refreshTint();
}

}  // namespace dg
