/*
 * Relabels the two edge tabs when the menu's item changes: item 1 puts titles[0] on the left and
 * titles[2] on the right.
 */
#include "content/garage/MenuTabs.h"

#include "Assets/MenuController.h"
#include "content/ui/Palette.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace content {

void MenuTabs::LateUpdate() {
  const MenuController* m = menu.get();
  // shown_ starts at -1, so the first pass with an item of 0 or more fills both tabs.
  if (!m || m->menuItem == shown_) return;
  shown_ = m->menuItem;
  auto side = [this](dg::Text* name, dg::Text* chevron, dg::Image* face, int to) {
    // An index outside the array and a null title both count as leading nowhere.
    const bool leads =
        to >= 0 && to < static_cast<int>(titles.size()) && titles[static_cast<size_t>(to)];
    if (name) name->setText(leads ? titles[static_cast<size_t>(to)] : "");
    dg::Color c = ui::palette::kGarageAccent;
    if (!leads) c.a = 0.35f;
    if (face) face->color = c;
    if (chevron) chevron->color.a = leads ? 1.0f : 0.6f;
  };
  side(leftName.get(), leftChevron.get(), leftFace.get(), shown_ - 1);
  side(rightName.get(), rightChevron.get(), rightFace.get(), shown_ + 1);
}

}  // namespace content
