#include "content/player/PlayerAidsUi.h"

#include "Assets/PlayOptions.h"
#include "content/player/FirstRaceHints.h"
#include "content/player/PlayerAids.h"
#include "content/player/RaceControls.h"
#include "content/ui/Palette.h"
#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"

namespace content {

using dg::Color;
using dg::RectDesc;
using dg::RectTransform;
using dg::Vec2;

void buildPlayerAids(TrackRefs& refs) {
  dg::Scene& s = *refs.scene;
  // The bots get a layer of their own (touching everything the default layer touches), so the
  // car can pass through them alone during the respawn grace.
  for (int layer : {kBotLayer, kGhostLayer})
    for (int j = 0; j < 32; ++j)
      dg::Physics::ignoreLayerCollision(layer, j, dg::Physics::getIgnoreLayerCollision(0, j));
  dg::Physics::ignoreLayerCollision(kGhostLayer, kBotLayer, true);
  for (dg::GameObject* bot : refs.bots)
    if (bot) setLayerDeep(bot->transform(), kBotLayer);

  if (refs.raceCanvas && PlayOptions::get(PlayOptions::kHandSwap))
    mirrorRaceControls(*refs.raceCanvas);

  dg::Canvas* canvas = dg::Canvas::create(s, "AidsCanvas", 13);
  dg::Transform* root = &canvas->transform();

  // The point window: a bar just under the points that runs down while points grow.
  RectTransform* bar =
      ui::keepSafe(ui::box(s, "PointWindow", root, RectDesc::at({0.5f, 1}, {0, -145}, {400, 12})));
  auto* barGroup = bar->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  ui::image(s, "Back", &bar->transform(), RectDesc::stretch(), dg::Sprite::roundedRect(6),
            Color{0, 0, 0, 0.45f}, ui::Fit::Sliced);
  dg::Image* fill = ui::image(s, "Fill", &bar->transform(), RectDesc::stretch(), dg::Sprite(),
                              Color::rgb(255, 200, 40));
  fill->fillMethod = dg::FillMethod::Horizontal;
  fill->fillOrigin = dg::FillOrigin::Left;

  // The hint banner, below the drift bonus: clear of the road ahead and of every control, and
  // narrow enough to pass between the rank and the mini-map on wide phones, so it stays above
  // the car instead of stepping down over it (longer hints take two lines).
  RectTransform* banner =
      ui::box(s, "HintBanner", root, RectDesc::at({0.5f, 1}, {0, -340}, {660, 112}));
  auto* hintGroup = banner->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  ui::image(s, "Plate", &banner->transform(), RectDesc::stretch(), dg::Sprite::roundedRect(30),
            ui::palette::kHudPanel, ui::Fit::Sliced);
  RectDesc inset = RectDesc::stretch();
  inset.sizeDelta = Vec2(-40.0f, -12.0f);
  dg::Text* text = ui::label(s, "HintText", &banner->transform(), inset, "",
                             ui::cardText(36.0f).tinted(ui::palette::kGold));

  dg::GameObject* holder = s.createObject("PlayerAids", root);
  auto* aids = holder->addComponent<PlayerAids>();
  aids->windowGroup = barGroup;
  aids->windowFill = fill;
  if (refs.data) aids->line.build(*refs.data, 2.5f);
  auto* hints = holder->addComponent<FirstRaceHints>();
  hints->group = hintGroup;
  hints->label = text;
  hints->banner = banner;
  if (refs.data) hints->track = *refs.data;
  hints->skipGas = aids->autoGas;
}

}  // namespace content
