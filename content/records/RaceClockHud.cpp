#include "content/records/RaceClockHud.h"

#include <algorithm>
#include <memory>

#include "Assets/GameManager.h"
#include "Assets/GhostCar.h"
#include "Assets/RaceClock.h"
#include "Assets/StoreKeys.h"
#include "Assets/TrackBestTimes.h"
#include "content/hud/Hud.h"
#include "content/player/Cars.h"
#include "content/tracks/TrackCatalog.h"
#include "content/tracks/TrackRefs.h"
#include "content/ui/Palette.h"
#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;

using ui::palette::kCaption;
using ui::palette::kGold;

// Panels of the race screens only show; they never take a touch from the controls.
dg::Image* panel(dg::Scene& s, const char* name, dg::Transform* parent, const RectDesc& d,
                 const Color& c, int radius) {
  dg::Image* img = ui::panel(s, name, parent, d, c, radius);
  img->raycastTarget = false;
  return img;
}

dg::Text* label(dg::Scene& s, const char* name, dg::Transform* parent, const RectDesc& d,
                const char* text, float size, dg::TextAlign align, const Color& c = {}) {
  return ui::label(s, name, parent, d, text, ui::clockText(size).aligned(align).tinted(c));
}

// The lap counter and the running time, under the rank panel (room for "LAP 3/3" beside a time
// past ten minutes); the split below the points.
void buildHudWidgets(dg::Scene& s, const RaceHud& hud, RaceClock* clock) {
  if (!hud.hud) return;
  dg::Transform* root = &hud.hud->transform();
  dg::Image* back = panel(s, "LapTimePanel", root, RectDesc::at({0, 1}, {30, -150}, {520, 96}),
                          ui::palette::kHudPanel, 30);
  dg::Transform* b = &back->transform();
  clock->LapText = label(s, "LapText", b, RectDesc::at({0, 0.5f}, {24, 0}, {190, 80}), "", 44,
                         dg::TextAlign::MiddleLeft, kGold);
  clock->TimeText = label(s, "RaceTimeText", b, RectDesc::at({1, 0.5f}, {-24, 0}, {280, 80}), "",
                          52, dg::TextAlign::MiddleRight);

  dg::Image* split = panel(s, "SplitPanel", root, RectDesc::at({0.5f, 1}, {0, -330}, {400, 130}),
                           Color{0, 0, 0, 0.45f}, 30);
  clock->SplitGroup = split->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  dg::Transform* p = &split->transform();
  clock->SplitText = label(s, "SplitText", p, RectDesc::at({0.5f, 1}, {0, -8}, {380, 54}), "", 40,
                           dg::TextAlign::MiddleCenter);
  clock->SplitDeltaText = label(s, "SplitDeltaText", p, RectDesc::at({0.5f, 0}, {0, 6}, {380, 66}),
                                "", 56, dg::TextAlign::MiddleCenter);
}

// Time and best lap take the outer columns of the result card's top row, beside the two
// badges; the record stamp sits on the card's corner above the time, clear of every text.
void buildResultLines(dg::Scene& s, const RaceHud& hud, RaceClock* clock) {
  dg::Transform* card = hud.gameOver ? hud.gameOver->transform().find("ResultCard") : nullptr;
  if (!card) return;
  struct Column {
    const char* caption;
    const char* captionText;
    const char* value;
    int column;
    dg::Ref<dg::Text>* text;
  };
  for (const Column& c :
       {Column{"RaceTimeCaption", "TIME", "ResultTimeText", 0, &clock->ResultTimeText},
        Column{"BestLapCaption", "BEST LAP", "ResultBestLapText", 3, &clock->ResultBestLapText}}) {
    const float x = resultColumn(c.column);
    label(s, c.caption, card,
          RectDesc::at({0.5f, 0.5f}, {x, kResultCaptionY}, {kResultCellWidth, 40}), c.captionText,
          30, dg::TextAlign::MiddleCenter, kCaption);
    *c.text = label(s, c.value, card,
                    RectDesc::at({0.5f, 0.5f}, {x, kResultValueY}, {kResultCellWidth, 60}), "", 44,
                    dg::TextAlign::MiddleCenter);
  }
  RectDesc stamp = RectDesc::at({0.5f, 0.5f}, {-kResultCardWidth * 0.5f + 140.0f, 358}, {240, 64});
  stamp.rotation = 8.0f;
  dg::Image* badge = panel(s, "NewRecord", card, stamp, Color{0.95f, 0.72f, 0.1f, 1}, 24);
  clock->NewRecordText =
      ui::label(s, "Label", &badge->transform(), RectDesc::stretch(), "NEW RECORD",
                ui::plainText(26, Color{0.15f, 0.08f, 0.0f, 1}).singleLine());
  clock->NewRecord = &badge->gameObject();
}

// Mirrors the renderers of a car model under parent, all in one see-through material.
void mirrorModel(dg::Scene& s, const dg::Transform& from, dg::Transform* to,
                 const std::shared_ptr<dg::Material>& mat, GhostCar* ghost) {
  for (dg::Transform* child : from.children()) {
    dg::GameObject* copy = s.createObject(child->gameObject().name() + "Ghost", to);
    copy->transform().setLocalPosition(child->localPosition());
    copy->transform().setLocalRotation(child->localRotation());
    copy->transform().setLocalScale(child->localScale());
    auto* r = child->gameObject().getComponent<dg::MeshRenderer>();
    if (r && r->mesh && child->gameObject().name() == "Shadow") {
      // The ghost's shadow: the car's own, as faint as the ghost is see-through.
      auto shade = r->sharedMaterial()->clone();
      shade->setFloat("_Alpha", ghost->alpha);
      ghost->renderers.emplace_back(copy->addComponent<dg::MeshRenderer>(r->mesh, shade));
      continue;
    }
    if (r && r->mesh) {
      auto* m = copy->addComponent<dg::MeshRenderer>();
      m->mesh = r->mesh;
      m->setSharedMaterials(std::vector<std::shared_ptr<dg::Material>>(
          static_cast<size_t>(std::max(1, r->materialCount())), mat));
      ghost->renderers.emplace_back(m);
    }
    mirrorModel(s, *child, &copy->transform(), mat, ghost);
  }
}

void buildGhost(TrackRefs& refs, int car) {
  if (!refs.playerCar) return;
  dg::Transform* body = refs.playerCar->transform().find("CarBody");
  if (!body || car >= body->childCount()) return;
  dg::Scene& s = *refs.scene;
  dg::GameObject* go = s.createObject("GhostCar");
  auto* ghost = go->addComponent<GhostCar>();
  ghost->track = refs.buildIndex;
  ghost->day = recordsDay(refs.buildIndex);
  ghost->car = car;
  // Pale and cool, so it never reads as one of the painted cars on the road.
  auto mat = dg::Material::create(dg::ShaderKind::TransparentLit, Color{0.62f, 0.86f, 1.0f, 1});
  mat->setFloat("_Alpha", ghost->alpha);
  mat->setColor("_Emission", Color{0.16f, 0.30f, 0.42f, 1});
  ghost->material = mat;
  mirrorModel(s, *body->child(car), &go->transform(), mat, ghost);
}

}  // namespace

void buildRaceClock(TrackRefs& refs, const RaceHud& hud, int lapsNeeded) {
  if (!refs.scene) return;
  dg::Scene& s = *refs.scene;
  const int car = std::clamp(dg::Prefs::get(StoreKeys::SelectedCar), 0, kCarCount - 1);
  auto* clock = s.createObject("RaceClock")->addComponent<RaceClock>();
  clock->track = refs.buildIndex;
  clock->day = recordsDay(refs.buildIndex);
  clock->car = car;
  clock->lapsNeeded = lapsNeeded;
  buildHudWidgets(s, hud, clock);
  buildResultLines(s, hud, clock);
  // It runs from the start signal to the end, with the race's other components.
  clock->setEnabled(false);
  if (refs.gameManager) refs.gameManager->scriptsToEnable.emplace_back(clock);
  buildGhost(refs, car);
}

void addTrackBestTimes(dg::Scene& s, const std::vector<dg::Transform*>& pictures,
                       const std::vector<int>& tracks) {
  auto* times = s.createObject("TrackBestTimes")->addComponent<TrackBestTimes>();
  for (size_t i = 0; i < pictures.size(); ++i) {
    dg::Transform* pic = pictures[i];
    if (!pic) continue;
    if (i < tracks.size()) {
      times->tracks.push_back(tracks[i]);
      times->days.push_back(recordsDay(tracks[i]));
    }
    // A strip across the picture's foot, as wide as the picture.
    RectDesc foot = RectDesc::at({0.5f, 0}, {0, 0}, {0, 34});
    foot.anchorMin = dg::Vec2(0.0f, 0.0f);
    foot.anchorMax = dg::Vec2(1.0f, 0.0f);
    dg::Image* strip = panel(s, "BestTimeStrip", pic, foot, Color{0, 0, 0, 0.6f}, 0);
    // "NO TIME YET", the longest it shows, keeps clear of the picture's sides.
    times->labels.emplace_back(label(s, "BestTimeText", &strip->transform(), RectDesc::stretch(),
                                     "", 23, dg::TextAlign::MiddleCenter));
  }
}

}  // namespace content
