#include "content/garage/ColourMark.h"

#include "Assets/MenuController.h"
#include "Assets/StoreKeys.h"
#include "content/player/Cars.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"

namespace content {

void ColourMark::Start() {
  variant = dg::Prefs::get(StoreKeys::SelectedVariant);
}

void ColourMark::LateUpdate() {
  dg::RectTransform* t = tick.get();
  const MenuController* m = menu.get();
  if (!t || !m) return;
  const bool show =
      m->iteratorCar == car && m->selectedCar == car && variant >= 0 && variant < kVariantCount;
  if (t->gameObject().activeSelf() != show) t->gameObject().setActive(show);
  const float x = firstX + step * static_cast<float>(variant);
  if (show && t->anchoredPosition().x != x) t->setAnchoredPosition({x, t->anchoredPosition().y});
}

}  // namespace content
