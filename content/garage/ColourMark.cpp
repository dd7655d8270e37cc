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
  // A locked car on show wears the colour it will race in once unlocked: the tick says which.
  // The choice is one for every car: a strip coming into view takes it from the store.
  const bool onShow = m->iteratorCar == car;
  if (onShow && !onShow_) variant = dg::Prefs::get(StoreKeys::SelectedVariant);
  onShow_ = onShow;
  const bool show = onShow && variant >= 0 && variant < kVariantCount;
  if (t->gameObject().activeSelf() != show) t->gameObject().setActive(show);
  const float x = firstX + step * static_cast<float>(variant);
  if (show && t->anchoredPosition().x != x) t->setAnchoredPosition({x, t->anchoredPosition().y});
}

}  // namespace content
