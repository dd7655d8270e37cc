/*
 * Places street lamps along a track from its list of centre-line indices. One post mesh and one
 * head mesh are built for the chosen height and shared by all lamps; each lamp then gets its own
 * post, head and point light under a common root. The root's manager switches the light objects by
 * the car's distance, while a component on each light dims it, both working from the same
 * settings.
 */
#include "content/hud/Lamps.h"

#include <cstdio>

#include "Assets/LampManager.h"
#include "Assets/ProximityLamp.h"
#include "content/tracks/TrackWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace content {
namespace {

constexpr float kArm = 2.4f;  // metres the arm reaches over the run-off

struct LampMeshes {
  std::shared_ptr<dg::Mesh> post;
  std::shared_ptr<dg::Mesh> head;
};

// Modelled with the foot at the origin and the arm along +z. The head is a separate mesh because
// it takes the unlit material.
LampMeshes lampMeshes(float height) {
  using namespace meshkit;
  LampMeshes m;
  m.post = std::make_shared<dg::Mesh>();
  const dg::Color steel = dg::Color::rgb(92, 96, 104);
  cylinder(*m.post, place({0, height * 0.5f, 0}), 0.14f, height, 8, steel);
  box(*m.post, place({0, 0.25f, 0}), {0.5f, 0.5f, 0.5f}, dg::Color::rgb(70, 72, 78));
  box(*m.post, place({0, height, kArm * 0.5f}), {0.14f, 0.14f, kArm + 0.1f}, steel);
  finish(m.post);
  m.head = std::make_shared<dg::Mesh>();
  box(*m.head, place({0, height - 0.12f, kArm}), {0.5f, 0.18f, 0.95f},
      dg::Color::rgb(255, 236, 190));
  finish(m.head);
  return m;
}

}  // namespace

// Both sets keep switchDistance above farDistance (45 over 40, 95 over 90), so a light is switched
// while the dimming still has it at zero.
LampSettings lampSettingsFor(const TrackData& data) {
  LampSettings s;
  if (data.theme != "night") return s;
  s.switchDistance = 95.0f;
  s.nearDistance = 30.0f;
  s.farDistance = 90.0f;
  s.maxIntensity = 3200.0f;
  s.range = 30.0f;
  s.height = 8.0f;
  return s;
}

int buildLamps(TrackRefs& refs, const LampSettings& settings) {
  if (!refs.scene || !refs.data) {
    dg::Log::error("lamps: no track to put them on");
    return 0;
  }
  dg::Scene& s = *refs.scene;
  const TrackData& d = *refs.data;
  const int n = static_cast<int>(d.centre.size());
  if (d.lamps.empty() || n < 2) return 0;

  const LampMeshes meshes = lampMeshes(settings.height);
  auto postMat = dg::Material::create(dg::ShaderKind::Lit, dg::Color{1, 1, 1, 1});
  auto headMat = dg::Material::create(dg::ShaderKind::Unlit, dg::Color{1, 1, 1, 1});

  dg::GameObject* root = s.createObject("Lamps");
  auto* manager = root->addComponent<LampManager_EnableDisable>();
  manager->farDistance = settings.switchDistance;
  if (refs.playerCar) manager->player = &refs.playerCar->transform();

  // Posts stand 1.2 m beyond the barrier, so the 2.4 m arm brings the head back to 1.2 m inside
  // it.
  const float out = barrierOffset(d) + 1.2f;
  int placed = 0;
  for (size_t k = 0; k < d.lamps.size(); ++k) {
    const int index = d.lamps[k];
    if (index < 0 || index >= n) {
      dg::Log::warning("lamps: index %d is off the track's %d centre points; skipped", index, n);
      continue;
    }
    // Alternate sides so the light falls evenly along the road.
    const float side = (k % 2 == 0) ? 1.0f : -1.0f;
    const dg::Vec3 right = d.right(index);
    char name[32];
    std::snprintf(name, sizeof name, "Lamp%zu", k);
    dg::GameObject* post = s.createObject(name, &root->transform());
    post->transform().setPosition(d.centre[static_cast<size_t>(index)] + right * (side * out));
    // Turns the mesh's +z, and with it the arm and the light, towards the road on whichever side
    // the post stands.
    post->transform().setRotation(dg::math::lookRotation(-right * side));
    post->addComponent<dg::MeshRenderer>(meshes.post, postMat);
    dg::GameObject* head = s.createObject("Head", &post->transform());
    head->addComponent<dg::MeshRenderer>(meshes.head, headMat);

    dg::GameObject* lightGo = s.createObject("LampLight", &post->transform());
    lightGo->transform().setLocalPosition({0.0f, settings.height - 0.4f, kArm});
    auto* light = lightGo->addComponent<dg::Light>(dg::LightType::Point);
    light->color = dg::Color{1.0f, 0.86f, 0.62f, 1.0f};
    light->range = settings.range;
    light->intensity = 0.0f;
    auto* lamp = lightGo->addComponent<ProximityLamp>();
    lamp->nearDistance = settings.nearDistance;
    lamp->farDistance = settings.farDistance;
    lamp->maxIntensity = settings.maxIntensity;
    lamp->lampLight = light;
    if (refs.playerCar) lamp->player = &refs.playerCar->transform();
    // The manager gets the light's object, not the post, so switching a lamp off leaves its post
    // and head standing.
    manager->lampObjects.emplace_back(lightGo);
    ++placed;
  }
  return placed;
}

}  // namespace content
