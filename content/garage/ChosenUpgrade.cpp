/*
 * Polls the market after each update and switches on the frames whose upgrade description is
 * active while the buy screen is open.
 */
#include "content/garage/ChosenUpgrade.h"

#include "Assets/Market.h"
#include "engine/core/GameObject.h"

namespace content {

void ChosenUpgrade::LateUpdate() {
  const Market* m = market.get();
  if (!m) return;
  const dg::GameObject* screen = m->BuyScreen.get();
  const bool open = screen && screen->activeSelf();
  for (size_t i = 0; i < frames.size(); ++i) {
    // Frames and descriptions pair up by index; a frame without a description stays off.
    const dg::GameObject* d =
        i < m->upgradeDescriptions.size() ? m->upgradeDescriptions[i].get() : nullptr;
    const bool show = open && d && d->activeSelf();
    if (dg::GameObject* f = frames[i].get(); f && f->activeSelf() != show) f->setActive(show);
  }
}

}  // namespace content
