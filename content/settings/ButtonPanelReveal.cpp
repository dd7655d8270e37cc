/*
 * Derives the button panel's opacity and touch handling from its current width every frame.
 */
#include "content/settings/ButtonPanelReveal.h"

#include <algorithm>

#include "Assets/SettingsManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

namespace content {

void ButtonPanelReveal::LateUpdate() {
  dg::RectTransform* r = panelRect.get();
  dg::PanelGroup* g = group.get();
  if (!r || !g) return;
  if (SettingsManager* sm = settings.get()) {
    const dg::GameObject* card = sm->SettingsPanel.get();
    const bool cardUp = card && card->activeInHierarchy();
    // Only the card's hidden-to-shown change shuts the panel; testing cardUp alone would repeat
    // every frame and defeat the gear.
    if (cardUp && !cardWasUp_) sm->ShutButtonPanel();
    cardWasUp_ = cardUp;
  }
  const float open = std::clamp(r->sizeDelta().x / SettingsManager::kOpenPanelWidth, 0.0f, 1.0f);
  g->setAlpha(open);
  // At half width open is 0.5: raycasts are blocked, yet nothing is interactable.
  g->interactable = open > 0.95f;
  g->blocksRaycasts = open > 0.05f;
}

}  // namespace content
