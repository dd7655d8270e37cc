/*
 * Builds the two panels of the market page and hands their live parts to the market, which drives
 * them from then on. The list on the left has a button, frame and level bar per upgrade; a click
 * opens the buy screen on the right through the market, then colours the price from the stored
 * money and level. The loops append in upgrade order, so an index into the market's lists is the
 * upgrade's number as long as those lists were empty on entry.
 */
#include "content/garage/MarketUi.h"

#include <string>

#include "Assets/Market.h"
#include "Assets/StoreKeys.h"
#include "content/garage/ChosenUpgrade.h"
#include "content/garage/GarageLayout.h"
#include "content/ui/Palette.h"
#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;

using namespace ui::palette;
using ui::plainText;

// The price on the buy screen reads green when the money covers it and red when it does not,
// so a refused BUY is no surprise.
void tintPrice(Market& m, int upgrade) {
  dg::Text* t = m.priceText.get();
  if (!t) return;
  // The price the buy screen shows, worked out as the screen worked it out.
  const int car = dg::Prefs::get(StoreKeys::SelectedCar);
  // Levels are stored per car, so the same upgrade can cost a different sum once another car is
  // selected.
  const int price = Market::CalculatePrice(dg::Prefs::get(StoreKeys::upgradeLevel(car, upgrade)));
  // Money equal to the price counts as enough.
  t->color = dg::Prefs::get(StoreKeys::Money) >= price ? kPriceOk : kPriceShort;
}

}  // namespace

void buildMarket(dg::Scene& scene, dg::PanelGroup* item, Market* market, dg::Text* money) {
  dg::Transform* p = &item->transform();
  market->moneyText = money;
  const char* names[3] = {"MOTOR", "GAS", "JACK"};
  const char* about[3] = {"More motor power: a higher top speed.",
                          "Stronger gas: the car picks up speed sooner.",
                          "A quicker jack: back on the track faster after a respawn."};
  dg::Image* list =
      ui::panel(scene, "Upgrades", p,
                RectDesc::at({0.0f, 0.5f}, {kArrowWidth + 20.0f, 20.0f}, {640.0f, 540.0f}),
                kGaragePanel, kPanelRadius);
  // The click handlers keep this Ref instead of the raw pointer and test it on each click, since
  // they are stored in the buttons and run long after this function has returned.
  dg::Ref<Market> m = market;
  auto* chosen = list->gameObject().addComponent<ChosenUpgrade>();
  chosen->market = market;
  for (int u = 0; u < 3; ++u) {
    // Rows are 170 px apart and buttons 150 px tall, which leaves 20 px between them: tops at -25,
    // -195 and -365, the last ending at -515 inside the 540 px panel.
    const float y = -25.0f - 170.0f * static_cast<float>(u);
    const std::string n = std::to_string(u);
    // A frame round the upgrade whose buy screen is open; drawn behind its button.
    dg::Image* frame = ui::image(
        scene, ("Upgrade" + n + "Chosen").c_str(), &list->transform(),
        RectDesc::at({0.0f, 1.0f}, {25.0f - 8.0f, y + 8.0f}, {210.0f + 16.0f, 150.0f + 16.0f}),
        dg::Sprite::roundedRect(30), kInk, ui::Fit::Sliced);
    // Frames start hidden and are given to ChosenUpgrade in upgrade order. Each reaches 8 px past
    // its button on every side.
    frame->gameObject().setActive(false);
    chosen->frames.push_back(&frame->gameObject());
    ui::button(scene, ("Upgrade" + n + "Button").c_str(), &list->transform(),
               RectDesc::at({0.0f, 1.0f}, {25.0f, y}, {210.0f, 150.0f}), kGarageAccent,
               kButtonRadius, names[u], plainText(46.0f, kWhite), [m, u] {
                 // The screen is opened before the price is tinted; the tint reads the stored
                 // values at the moment of the click.
                 if (!m) return;
                 m->OpenBuyScreen(u);
                 tintPrice(*m, u);
               });
    auto* srt =
        dg::RectTransform::create(scene, ("Upgrade" + n + "Slider").c_str(), &list->transform(),
                                  RectDesc::at({0.0f, 1.0f}, {260.0f, y - 85.0f}, {355.0f, 44.0f}));
    srt->gameObject().addComponent<dg::Image>(dg::Sprite::roundedRect(20), kBarBack)->sliced = true;
    auto* fill = dg::RectTransform::create(scene, "Fill", &srt->transform(), RectDesc::stretch());
    fill->gameObject().addComponent<dg::Image>(dg::Sprite::roundedRect(20), kGo)->sliced = true;
    auto* slider =
        srt->gameObject().addComponent<dg::Slider>(dg::SliderDesc{0.0f, 1.0f, 0.05f, false});
    slider->setFillRect(fill);
    // The bar only displays a level, so the player must not be able to drag it.
    slider->setInteractable(false);
    market->upgradeSliders.push_back(slider);
    market->upgradeLevelTexts.push_back(
        ui::label(scene, ("Upgrade" + n + "Level").c_str(), &list->transform(),
                  RectDesc::at({0.0f, 1.0f}, {260.0f, y - 10.0f}, {355.0f, 70.0f}), "LVL: 1",
                  plainText(46.0f).aligned(dg::TextAlign::MiddleLeft)));
  }

  dg::Image* buy =
      ui::panel(scene, "BuyScreen", p,
                RectDesc::at({1.0f, 0.5f}, {-kArrowWidth - 20.0f, 0.0f}, {600.0f, 560.0f}),
                kGaragePanel, kPanelRadius);
  dg::Transform* b = &buy->transform();
  for (int u = 0; u < 3; ++u) {
    // All three descriptions share one rect, so they would overprint each other if more than one
    // were active; the market receives the objects to switch between them.
    dg::Text* d = ui::label(scene, ("Description" + std::to_string(u)).c_str(), b,
                            RectDesc::at({0.5f, 1.0f}, {0.0f, -30.0f}, {540.0f, 200.0f}), about[u],
                            plainText(42.0f));
    market->upgradeDescriptions.push_back(&d->gameObject());
  }
  ui::label(scene, "PriceCaption", b, RectDesc::at({0.5f, 1.0f}, {0.0f, -240.0f}, {540.0f, 50.0f}),
            "Price", plainText(40.0f));
  market->priceText =
      ui::label(scene, "PriceText", b, RectDesc::at({0.5f, 1.0f}, {0.0f, -290.0f}, {540.0f, 90.0f}),
                "1000", plainText(64.0f, kPriceOk));
  // BUY gets no handler here, unlike CLOSE; the button itself is passed to the market. Centres 270
  // px apart and widths of 250 leave 20 px between the two.
  market->buyButton = ui::button(scene, "BuyButton", b,
                                 RectDesc::at({0.5f, 0.0f}, {-135.0f, 25.0f}, {250.0f, 130.0f}),
                                 kGo, kButtonRadius, "BUY", plainText(64.0f, kWhite));
  ui::button(scene, "CloseButton", b, RectDesc::at({0.5f, 0.0f}, {135.0f, 25.0f}, {250.0f, 130.0f}),
             kGarageIdle, kButtonRadius, "CLOSE", plainText(52.0f), [m] {
               if (m) m->CloseBuyPanel();
             });
  // Hidden only after its children are built; opening an upgrade goes through the market, which
  // holds this object as BuyScreen.
  buy->gameObject().setActive(false);
  market->BuyScreen = &buy->gameObject();
}

}  // namespace content
