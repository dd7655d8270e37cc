#include "content/hud/RaceWidgets.h"

#include "content/hud/GaugeScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "Assets/Arrow.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/FPSDisplay.h"
#include "Assets/GameManager.h"
#include "Assets/GaugeController.h"
#include "Assets/MiniMap.h"
#include "Assets/ParticlesFollow.h"
#include "Assets/PlayerSO.h"
#include "Assets/ScreenEffects.h"
#include "Assets/WorldCanvasFollower.h"
#include "content/hud/GaugeScale.h"
#include "content/ui/Palette.h"
#include "content/ui/TextStyles.h"
#include "content/ui/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/FullScreenPass.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;
using dg::RectTransform;
using dg::Vec2;
using dg::Vec3;

// Designer values of the speed camera: the follow offset at rest and at 80 m/s. The lens is
// narrow at rest, so the rig stands farther back there.
const Vec3 kMinSpeedCamPos{0.0f, 5.2f, -14.5f};
const Vec3 kMaxSpeedCamPos{0.0f, 3.6f, -9.0f};
constexpr float kMapSize = 400.0f;  // reference px: the mapped square
constexpr int kMapPixels = 256;
// Reference px from the screen's right edge to the map: the settings button sits in the corner.
constexpr float kMapRight = 126.0f;

using ui::widgetText;

RectDesc centred(Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
  RectDesc d = RectDesc::at({0.5f, 0.5f}, pos, size);
  d.pivot = pivot;
  return d;
}

// An upward-pointing arrowhead with a notch, white on transparent: the player's map icon.
dg::Sprite arrowSprite() {
  constexpr int n = 64;
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Picture rows run top down; the tip is at the top centre.
      const float u = (static_cast<float>(x) + 0.5f) / n - 0.5f;  // -0.5 .. 0.5
      const float v = 1.0f - (static_cast<float>(y) + 0.5f) / n;  // 0 bottom .. 1 top
      const float halfWidth = 0.46f * (1.0f - v);
      const float notch = 0.28f * (1.0f - std::fabs(u) / 0.46f);
      const bool inside = std::fabs(u) <= halfWidth && v >= notch;
      const bool rim = inside && (std::fabs(u) > halfWidth - 0.07f || v < notch + 0.08f);
      uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
      if (!inside) continue;
      const uint8_t c = rim ? 40 : 255;
      p[0] = p[1] = p[2] = c;
      p[3] = 255;
    }
  dg::Sprite s;
  s.texture = std::make_shared<dg::Texture>(n, n, std::move(px), false, true);
  return s;
}

struct MapArea {
  float x0 = 0, z0 = 0, span = 1;
};

// A square around the centre line with a margin, so the map is not stretched on either axis.
MapArea mapArea(const TrackData& d) {
  float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
  for (const Vec3& p : d.centre) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  }
  const float margin = d.width + 10.0f;
  const float span = std::max(maxX - minX, maxZ - minZ) + 2.0f * margin;
  MapArea a;
  a.span = std::max(span, 1.0f);
  a.x0 = (minX + maxX) * 0.5f - a.span * 0.5f;
  a.z0 = (minZ + maxZ) * 0.5f - a.span * 0.5f;
  return a;
}

void buildGauge(TrackRefs& refs, dg::Transform* parent) {
  dg::Scene& s = *refs.scene;
  // Bottom centre, between the wheel and the pedals, and low: the car sits just above it. The
  // dial on the left, the number and the speed bar on the right.
  dg::Image* dial =
      ui::image(s, "SpeedGauge", parent, RectDesc::at({0.5f, 0.0f}, {0, 0}, {460, 136}),
                dg::Sprite::roundedRect(36), ui::palette::kHudPanel, ui::Fit::Sliced);
  dg::Transform* d = &dial->transform();
  // The needle's pivot sits low in the dial; the ticks sweep the upper half round it, the
  // figures inside them.
  RectTransform* hub =
      RectTransform::create(s, "Hub", d, RectDesc::at({0.5f, 0.0f}, {-120, 24}, {0, 0}));
  auto* scale = dial->gameObject().addComponent<GaugeScale>();
  scale->Player = refs.playerRecord;
  scale->tickRadius = 96.0f;
  scale->figureRadius = 66.0f;
  for (int k = 0; k < 14; ++k)
    scale->ticks.emplace_back(ui::image(s, "Tick", &hub->transform(), centred({0, 0}, {4, 11}),
                                        dg::Sprite::roundedRect(3), Color{1, 1, 1, 0.85f},
                                        ui::Fit::Sliced));
  RectDesc needle = centred({0, 0}, {9, 90}, {0.5f, 0.08f});
  dg::Image* ibre = ui::image(s, "Ibre", &hub->transform(), needle, dg::Sprite::roundedRect(5),
                              Color::rgb(255, 140, 30), ui::Fit::Sliced);
  ibre->transform().setLocalEulerAngles({0, 0, 90});
  ui::image(s, "Cap", &hub->transform(), centred({0, 0}, {26, 26}), dg::Sprite::circle(64),
            Color{0.9f, 0.92f, 0.95f, 1});
  // The figures over the needle, so that it never hides the one it points at.
  for (int k = 0; k < 5; ++k) {
    dg::Text* figure = ui::label(s, "Figure", &hub->transform(), centred({0, 0}, {52, 26}), "",
                                 widgetText(18).tinted(Color{1, 1, 1, 0.9f}));
    figure->reserveGlyphs(4);
    scale->figures.emplace_back(figure);
  }
  scale->layOut(refs.playerRecord ? refs.playerRecord->maxSpeed * 3.6f : 0.0f);
  dg::Text* speed = ui::label(s, "Speed", d, RectDesc::at({0.5f, 0.0f}, {55, 40}, {180, 76}), "0",
                              widgetText(66).aligned(dg::TextAlign::MiddleRight));
  ui::label(s, "Unit", d, RectDesc::at({0.5f, 0.0f}, {183, 46}, {70, 50}), "km/h",
            widgetText(26).aligned(dg::TextAlign::LowerLeft).tinted(Color{1, 1, 1, 0.8f}));
  ui::image(s, "FillBack", d, RectDesc::at({0.5f, 0.0f}, {110, 22}, {200, 10}),
            dg::Sprite::roundedRect(5), Color{1, 1, 1, 0.18f}, ui::Fit::Sliced);
  dg::Image* fill = ui::image(s, "Color", d, RectDesc::at({0.5f, 0.0f}, {110, 22}, {200, 10}),
                              dg::Sprite::roundedRect(5), Color::rgb(255, 140, 30));
  fill->fillMethod = dg::FillMethod::Horizontal;
  fill->setFillAmount(0.0f);

  auto* gauge = dial->gameObject().addComponent<GaugeController>();
  gauge->Player = refs.playerRecord;
  gauge->Color = fill;
  gauge->Ibre = &ibre->transform();
  gauge->Speed = speed;
}

void buildMiniMap(TrackRefs& refs, dg::Transform* parent) {
  dg::Scene& s = *refs.scene;
  const TrackData& d = *refs.data;
  const MapArea area = mapArea(d);

  // Corner markers in the world: the map square's edges.
  dg::GameObject* corners = s.createObject("MiniMapCorners");
  auto corner = [&](const char* name, float x, float z) {
    dg::GameObject* go = s.createObject(name, &corners->transform());
    go->transform().setPosition({x, 0.0f, z});
    return &go->transform();
  };
  dg::Transform* solUst = corner("SolUst", area.x0, area.z0 + area.span);
  dg::Transform* solAlt = corner("SolAlt", area.x0, area.z0);
  dg::Transform* sagAlt = corner("SagAlt", area.x0 + area.span, area.z0);

  // Top right, left of the settings button.
  ui::image(s, "MiniMapBack", parent,
            RectDesc::at({1, 1}, {-kMapRight, 0}, {kMapSize + 24, kMapSize + 24}),
            dg::Sprite::roundedRect(36), ui::palette::kHudPanel, ui::Fit::Sliced);
  dg::Sprite picture;
  const float lineWidth = std::max(2.0f, d.width / area.span * kMapPixels);
  picture.texture = std::make_shared<dg::Texture>(
      kMapPixels, kMapPixels,
      trackMapPixels(d.centre, area.x0, area.z0, area.span, kMapPixels, lineWidth), false, true);
  RectDesc mapRect = RectDesc::at(
      {1, 1}, {-kMapRight - 12 - kMapSize * 0.5f, -12 - kMapSize * 0.5f}, {kMapSize, kMapSize});
  mapRect.pivot = {0.5f, 0.5f};  // icons are placed from the map's centre
  dg::Image* map = ui::image(s, "Map", parent, mapRect, picture, Color{1, 1, 1, 0.9f});
  dg::Image* playerIcon = ui::image(s, "PlayerIcon", &map->transform(), centred({0, 0}, {34, 34}),
                                    arrowSprite(), Color::rgb(255, 210, 40));

  auto* mini = map->gameObject().addComponent<MiniMap>();
  mini->SolUst = solUst;
  mini->SolAlt = solAlt;
  mini->SagAlt = sagAlt;
  if (refs.playerCar) mini->Player = &refs.playerCar->transform();
  mini->Map = map;
  mini->PlayerIcon = playerIcon;
  dg::Scene* scene = refs.scene;
  dg::Transform* playerIconTransform = &playerIcon->transform();
  auto made = std::make_shared<size_t>(0);
  mini->BotIconPrefab = [scene, playerIconTransform, made](dg::Transform& mapTransform) {
    static const Color colours[] = {Color::rgb(235, 60, 60), Color::rgb(80, 150, 255),
                                    Color::rgb(190, 90, 230)};
    const size_t k = (*made)++ % 3;
    dg::Image* icon = ui::image(*scene, "BotIcon", &mapTransform, centred({0, 0}, {24, 24}),
                                dg::Sprite::circle(64), colours[k]);
    // The player's arrow stays on top of a bot running alongside: last child, drawn last.
    if (playerIconTransform->parent() == &mapTransform) {
      playerIconTransform->setParent(nullptr, false);
      playerIconTransform->setParent(&mapTransform, false);
    }
    return icon;
  };
  // The roster writes each bot into its slot when it sets them up.
  mini->Bots.resize(std::max<size_t>(refs.bots.size(), 1));
  if (refs.botManager) refs.botManager->miniMap = mini;
}

void buildBotLabels(TrackRefs& refs, dg::Transform* parent) {
  dg::Scene& s = *refs.scene;
  // The driving controls (wheel, pedals, reset): the labels never print over them.
  std::vector<dg::Ref<RectTransform>> controls;
  if (refs.raceCanvas)
    for (dg::Transform* c : refs.raceCanvas->transform().children())
      if (auto* img = c->gameObject().getComponent<dg::Image>(); img && img->raycastTarget)
        controls.emplace_back(img->rectTransform());
  int k = 0;
  for (dg::GameObject* bot : refs.bots) {
    if (!bot) continue;
    ++k;
    char name[32];
    std::snprintf(name, sizeof name, "BOT %d", k);
    RectDesc d = RectDesc::at({0, 0}, {0, 0}, {200, 40});
    d.pivot = {0.5f, 0.0f};
    dg::Text* text = ui::label(s, "BotLabel", parent, d, name, widgetText(30));
    std::snprintf(name, sizeof name, "BotLabel%d", k);
    dg::GameObject* anchor = s.createObject(name);
    anchor->transform().setPosition(bot->transform().position() + Vec3(0.0f, 1.9f, 0.0f));
    auto* follower = anchor->addComponent<WorldCanvasFollower>();
    follower->track = &bot->transform();
    follower->screenLabel = text->rectTransform();
    follower->keepClearOf = controls;
  }
}

void buildArrow(TrackRefs& refs) {
  if (!refs.playerCar) return;
  dg::Scene& s = *refs.scene;
  const dg::Transform& car = refs.playerCar->transform();
  Vec3 forward = car.forward();
  forward.y = 0.0f;
  if (glm::length(forward) < 1e-3f) forward = {0, 0, 1};
  forward = glm::normalize(forward);
  dg::GameObject* go = s.createObject("StartArrow");
  auto* line = go->addComponent<dg::LineRenderer>();
  const Vec3 base = car.position();
  // Far enough ahead that the chase camera shows it on the road in front of the car, not over
  // its roof; white, since it is drawn half see-through and a half-strength yellow over dark
  // asphalt is an olive smear, where white reads as a fresh road marking.
  line->addPosition(base + forward * 8.5f);
  line->addPosition(base + forward * 15.5f);
  line->startWidth = 2.6f;
  line->endWidth = 0.0f;
  line->lift = 0.06f;
  line->startColor = line->endColor = Color::rgb(255, 255, 255);
  line->material->setFloat("_Alpha", 0.0f);
  auto* arrow = go->addComponent<Arrow>();
  arrow->Player = refs.playerRecord;
  arrow->lineRenderer = line;
}

void buildScreenEffects(TrackRefs& refs) {
  dg::Scene& s = *refs.scene;
  dg::GameObject* go = s.createObject("ScreenEffects");
  auto* pass = go->addComponent<dg::FullScreenPass>();
  pass->material = dg::Material::create(dg::ShaderKind::FullScreen, Color{1, 1, 1, 1});
  pass->material->setFloat("_Speed", 0.0f);
  pass->material->setFloat("_Circle", 6.0f);
  auto* fx = go->addComponent<ScreenEffects>();
  fx->Player = refs.playerRecord;
  fx->cam = refs.raceRig;
  fx->minSpeedCamPos = kMinSpeedCamPos;
  fx->maxSpeedCamPos = kMaxSpeedCamPos;
  fx->effectImage = pass;
}

void buildMotes(TrackRefs& refs) {
  if (!refs.playerCar) return;
  dg::Scene& s = *refs.scene;
  const bool dusk = refs.data->theme == "dusk";
  dg::GameObject* go = s.createObject("Motes");
  go->transform().setPosition(refs.playerCar->transform().position() + Vec3(0.0f, 3.0f, 0.0f));
  auto* ps = go->addComponent<dg::ParticleSystem>(160);
  ps->shape = dg::ParticleShape::Sphere;
  ps->radius = 14.0f;
  ps->emissionRate = 40.0f;
  ps->startLifetime = 3.5f;
  ps->startSpeed = 0.4f;
  ps->startSize = 0.09f;
  ps->endSizeFactor = 1.0f;
  ps->startColor = dusk ? Color{1.0f, 0.78f, 0.5f, 0.55f} : Color{1.0f, 1.0f, 0.9f, 0.5f};
  ps->worldSpace = true;
  ps->setSeed(7u);
  go->addComponent<ParticlesFollow>()->TakipEdilecek = &refs.playerCar->transform();
}

void buildFpsReadout(TrackRefs& refs) {
  dg::Scene& s = *refs.scene;
  dg::Canvas* canvas = dg::Canvas::create(s, "FpsCanvas", 12);
  dg::Text* text = ui::keepSafe(
      ui::label(s, "fpsText", &canvas->transform(), RectDesc::at({0, 1}, {4, -262}, {420, 30}), "",
                widgetText(18).aligned(dg::TextAlign::MiddleLeft).tinted(Color{1, 1, 1, 0.45f})));
  auto* fps = canvas->gameObject().addComponent<FPSDisplay>();
  fps->fpsText = text;
  if (refs.mainCamera) fps->cam1 = &refs.mainCamera->gameObject();
}

}  // namespace

std::vector<uint8_t> trackMapPixels(const std::vector<Vec3>& centre, float x0, float z0, float span,
                                    int size, float lineWidthPx) {
  if (size <= 0) return {};
  std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u, 0);
  if (centre.size() < 2 || !(span > 0.0f)) return px;
  const float scale = static_cast<float>(size) / span;
  const float r = std::max(1.0f, lineWidthPx * 0.5f);
  const float edge = r + 1.5f;  // outline width
  auto plot = [&](float cx, float cy) {
    const int xa = std::max(0, static_cast<int>(cx - edge - 1)),
              xb = std::min(size - 1, static_cast<int>(cx + edge + 1));
    const int ya = std::max(0, static_cast<int>(cy - edge - 1)),
              yb = std::min(size - 1, static_cast<int>(cy + edge + 1));
    for (int y = ya; y <= yb; ++y)
      for (int x = xa; x <= xb; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
        const float dist = std::sqrt(dx * dx + dy * dy);
        if (dist > edge) continue;
        uint8_t* p =
            &px[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4u];
        if (dist <= r) {
          p[0] = 235, p[1] = 238, p[2] = 245, p[3] = 255;
        } else if (p[3] < 255) {
          p[0] = 20, p[1] = 22, p[2] = 28, p[3] = 200;
        }
      }
  };
  for (size_t i = 0; i < centre.size(); ++i) {
    const Vec3& a = centre[i];
    const Vec3& b = centre[(i + 1) % centre.size()];
    const float ax = (a.x - x0) * scale, ay = (1.0f - (a.z - z0) / span) * static_cast<float>(size);
    const float bx = (b.x - x0) * scale, by = (1.0f - (b.z - z0) / span) * static_cast<float>(size);
    const int steps = std::max(
        1, static_cast<int>(std::ceil(std::hypot(bx - ax, by - ay) / std::max(0.5f, r * 0.5f))));
    for (int k = 0; k <= steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      plot(ax + (bx - ax) * t, ay + (by - ay) * t);
    }
  }
  return px;
}

void buildRaceWidgets(TrackRefs& refs) {
  if (!refs.scene || !refs.data || refs.data->centre.size() < 2) {
    dg::Log::error("race widgets: no track to build them on");
    return;
  }
  dg::Scene& s = *refs.scene;
  dg::Canvas* canvas = dg::Canvas::create(s, "WidgetCanvas", 11);
  RectTransform* root = ui::keepSafe(
      RectTransform::create(s, "WidgetPanel", &canvas->transform(), RectDesc::stretch()));
  auto* group = root->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  if (refs.gameManager)
    refs.gameManager->canvases.emplace_back(group);
  else
    group->setAlpha(1.0f);

  // The bots' names float over the world, so they draw under every panel of the HUD: a label
  // passing behind the multiplier badge or the mini-map goes out of sight there.
  dg::Canvas* labelCanvas = dg::Canvas::create(s, "LabelCanvas", kWorldLabelOrder);
  RectTransform* labels = ui::keepSafe(
      RectTransform::create(s, "LabelPanel", &labelCanvas->transform(), RectDesc::stretch()));
  auto* labelGroup = labels->gameObject().addComponent<dg::PanelGroup>(0.0f, false, false);
  if (refs.gameManager)
    refs.gameManager->canvases.emplace_back(labelGroup);
  else
    labelGroup->setAlpha(1.0f);
  buildBotLabels(refs, &labels->transform());
  buildGauge(refs, &root->transform());
  buildMiniMap(refs, &root->transform());
  buildArrow(refs);
  buildScreenEffects(refs);
  // The motes are only something to look at: a run without a renderer does without them.
  if (dg::Renderer::available()) buildMotes(refs);
  buildFpsReadout(refs);
}

}  // namespace content
