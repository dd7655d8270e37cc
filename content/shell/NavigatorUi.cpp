#include "content/shell/NavigatorUi.h"

#include <algorithm>

#include "Assets/SceneNavigator.h"
#include "content/shell/ScenePictures.h"
#include "content/ui/CoverPicture.h"
#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {
constexpr int kOverlaySortOrder = 100;
using ui::loadingText;
}  // namespace

LoadingView buildLoadingView(dg::Scene& scene, dg::Transform* parent, const char* name) {
  LoadingView v;
  auto* root = dg::RectTransform::create(scene, name, parent, dg::RectDesc::stretch());
  v.root = &root->gameObject();
  dg::Transform* rootT = &root->transform();

  // The picture covers the whole screen at its own shape (cropped at the sides or the top and
  // bottom), never stretched to the screen's.
  v.background =
      ui::panel(scene, "Background", rootT, dg::RectDesc::stretch(), dg::Color(1, 1, 1, 1));
  v.background->gameObject().addComponent<ui::CoverPicture>();

  // A dark band at the bottom keeps the bar and label readable on any picture.
  dg::RectDesc band;
  band.anchorMin = dg::Vec2(0.0f, 0.0f);
  band.anchorMax = dg::Vec2(1.0f, 0.0f);
  band.pivot = dg::Vec2(0.5f, 0.0f);
  band.sizeDelta = dg::Vec2(0.0f, 230.0f);
  ui::image(scene, "Band", rootT, band, dg::Sprite{}, dg::Color(0.04f, 0.05f, 0.08f, 0.55f));

  ui::keepSafe(ui::label(scene, "Title", rootT,
                         dg::RectDesc::at({0.5f, 1.0f}, {0.0f, -70.0f}, {1400.0f, 200.0f}),
                         "DriftGate", loadingText(150.0f).tinted(ui::palette::kTitle)));

  // Bar: a rounded track, a fill area with the fill spanning 0..value.
  auto* barRt = ui::keepSafe(
      dg::RectTransform::create(scene, "ProgressBar", rootT,
                                dg::RectDesc::at({0.5f, 0.0f}, {0.0f, 30.0f}, {1300.0f, 44.0f})));
  auto* track = barRt->gameObject().addComponent<dg::Image>(dg::Sprite::roundedRect(20),
                                                            dg::Color(0.1f, 0.12f, 0.16f, 0.9f));
  track->sliced = true;
  track->raycastTarget = false;
  dg::RectDesc areaDesc = dg::RectDesc::stretch();
  areaDesc.sizeDelta = dg::Vec2(-12.0f, -12.0f);
  auto* area = dg::RectTransform::create(scene, "Fill Area", &barRt->transform(), areaDesc);
  dg::RectTransform* fill =
      ui::image(scene, "Fill", &area->transform(), dg::RectDesc::stretch(),
                dg::Sprite::roundedRect(16), dg::Color(1.0f, 0.62f, 0.10f, 1.0f), ui::Fit::Sliced)
          ->rectTransform();
  v.bar = barRt->gameObject().addComponent<dg::Slider>(dg::SliderDesc{0.0f, 1.0f, 0.0f, false});
  v.bar->setFillRect(fill);
  v.bar->setInteractable(false);

  v.label = ui::keepSafe(ui::label(scene, "ProgressText", rootT,
                                   dg::RectDesc::at({0.5f, 0.0f}, {0.0f, 85.0f}, {400.0f, 80.0f}),
                                   "0%", loadingText(54.0f)));
  return v;
}

SceneNavigator* addSceneNavigator(dg::Scene& scene, dg::GameObject* canvas,
                                  NavigatorPictures pictures) {
  int sortOrder = kOverlaySortOrder;
  if (canvas)
    if (auto* c = canvas->getComponent<dg::Canvas>())
      sortOrder = std::max(sortOrder, c->sortOrder + kOverlaySortOrder);
  // Its own canvas, so the overlay covers everything whatever is added to the scene after it.
  dg::Canvas* overlayCanvas = dg::Canvas::create(scene, "LoadingCanvas", sortOrder);
  auto* group = overlayCanvas->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);

  LoadingView view = buildLoadingView(scene, &overlayCanvas->transform(), "LoadingOverlay");
  auto* holder = scene.createObject("SceneNavigator", &overlayCanvas->transform());
  auto* nav = holder->addComponent<SceneNavigator>();
  nav->loadingCanvasGroup = group;
  nav->loadingSlider = view.bar;
  nav->loadingText = view.label;
  if (pictures == NavigatorPictures::All) {
    nav->mapSprites = scenePictures();
  } else {
    // The overlay starts on the garage's picture (a restart keeps it); the others are made if
    // a leave asks for one.
    nav->mapSprites.assign(static_cast<size_t>(kScenePictures), dg::Sprite{});
    nav->mapSprites.front() = scenePicture(1);
  }
  nav->pictureOf = [](int scene) { return scenePicture(scene); };
  nav->backgroundImage = view.background;
  view.background->sprite = nav->mapSprites.front();
  // The overlay fades its thumbnail in for under half a second; the loading scene then shows
  // the picture drawn for the screen. A full-screen copy here would be held on top of a race's
  // own memory at its heaviest, when the player leaves it.
  return nav;
}

}  // namespace content
