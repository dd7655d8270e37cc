#include "content/tracks/NightLights.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "content/player/Cars.h"
#include "content/tracks/TrackWorld.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace content {
namespace {

using dg::Color;
using dg::Vec3;

constexpr float kNose = 2.1f;         // metres from a car's middle to its headlamps
constexpr float kBeamLength = 22.0f;  // metres of road the beam reaches
constexpr float kBeamWidth = 9.0f;    // metres across at its far end

// The last half second of a car's tail-light positions as a fading ribbon. Points are kept in a
// fixed ring and copied to the line in order, so a race never allocates for them.
class TailTrail : public dg::Component {
 public:
  dg::Ref<dg::Transform> source;
  dg::Ref<dg::LineRenderer> line;
  static constexpr int kPoints = 16;
  static constexpr float kSpacing = 1.2f;  // metres between samples
  static constexpr float kLife = 0.3f;     // seconds a sample lasts

  void Update() override {
    dg::Transform* s = source.get();
    dg::LineRenderer* l = line.get();
    if (!s || !l) return;
    const double now = dg::Time::time;
    const Vec3 p = s->position();
    if (count_ == 0 || glm::distance(p, points_[newest()].p) >= kSpacing) {
      head_ = (head_ + 1) % kPoints;
      points_[static_cast<size_t>(head_)] = {p, now};
      count_ = std::min(count_ + 1, kPoints);
    }
    while (count_ > 0 && now - points_[oldest()].t > kLife) --count_;
    // The newest sample follows the lamp itself, so the trail starts at the car.
    const int shown = count_ > 0 ? count_ + 1 : 0;
    l->setPositionCount(shown);
    if (shown == 0) return;
    l->setPosition(0, p);
    for (int k = 0; k < count_; ++k)
      l->setPosition(k + 1, points_[static_cast<size_t>((head_ - k + kPoints) % kPoints)].p);
  }

 private:
  struct Sample {
    Vec3 p{0.0f};
    double t = 0.0;
  };
  size_t newest() const { return static_cast<size_t>(head_); }
  size_t oldest() const { return static_cast<size_t>((head_ - count_ + 1 + kPoints) % kPoints); }
  Sample points_[kPoints];
  int head_ = -1;
  int count_ = 0;
};

// A flat fan on the road, bright at the car and fading to nothing: drawn additively, so it
// brightens whatever it falls on and costs no light.
std::shared_ptr<dg::Mesh> beamMesh() {
  auto m = std::make_shared<dg::Mesh>();
  const Color nearC{0.55f, 0.50f, 0.38f, 1.0f}, farC{0.0f, 0.0f, 0.0f, 1.0f};
  const int steps = 6;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float z = kNose + t * kBeamLength;
    const float half = 0.9f + t * (kBeamWidth * 0.5f - 0.9f);
    // Falls off with distance, faster toward the end.
    const float k = (1.0f - t) * (1.0f - t);
    const Color c{nearC.r * k + farC.r, nearC.g * k + farC.g, nearC.b * k + farC.b, 1.0f};
    for (float side : {-1.0f, 1.0f}) {
      m->positions.push_back({side * half, 0.06f, z});
      m->normals.push_back({0, 1, 0});
      m->colors.push_back(c);
    }
  }
  for (uint32_t i = 0; i < static_cast<uint32_t>(steps); ++i) {
    const uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
    m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
  }
  return meshkit::finish(m);
}

std::shared_ptr<dg::Mesh> lampMesh() {
  auto m = std::make_shared<dg::Mesh>();
  for (float side : {-1.0f, 1.0f})
    meshkit::box(*m, meshkit::place({side * 0.55f, 0.62f, kNose}), {0.36f, 0.16f, 0.06f},
                 Color{1.0f, 0.96f, 0.85f, 1.0f});
  return meshkit::finish(m);
}

void lightCar(dg::Scene& s, dg::GameObject& car, const std::shared_ptr<dg::Mesh>& beam,
              const std::shared_ptr<dg::Material>& beamMat, const std::shared_ptr<dg::Mesh>& lamps,
              const std::shared_ptr<dg::Material>& lampMat) {
  dg::GameObject* go = s.createObject("Headlights", &car.transform());
  go->addComponent<dg::MeshRenderer>(lamps, lampMat);
  dg::GameObject* b = s.createObject("HeadlightBeam", &car.transform());
  b->addComponent<dg::MeshRenderer>(beam, beamMat);
  for (float side : {-1.0f, 1.0f}) {
    dg::GameObject* tail = s.createObject("TailLightTrail", &car.transform());
    tail->transform().setLocalPosition({side * kTailLight.x, kTailLight.y, kTailLight.z});
    dg::GameObject* ribbon = s.createObject("TailTrailLine");
    auto* line = ribbon->addComponent<dg::LineRenderer>();
    line->alignment = dg::LineAlignment::View;
    line->startWidth = 0.16f;
    line->endWidth = 0.04f;
    line->startColor = Color{1.0f, 0.12f, 0.08f, 0.5f};
    line->endColor = Color{1.0f, 0.12f, 0.08f, 0.0f};
    line->lift = 0.0f;
    auto* trail = tail->addComponent<TailTrail>();
    trail->source = &tail->transform();
    trail->line = line;
  }
}

}  // namespace

bool isNightTrack(const TrackData& data) {
  return data.theme == "night";
}

void buildNightLights(TrackRefs& refs) {
  if (!refs.scene || !refs.data || !isNightTrack(*refs.data)) return;
  dg::Scene& s = *refs.scene;
  const auto beam = beamMesh();
  const auto lamps = lampMesh();
  auto beamMat = dg::Material::create(dg::ShaderKind::Additive, Color{1, 1, 1, 1});
  auto lampMat = dg::Material::create(dg::ShaderKind::Unlit, Color{1, 1, 1, 1});
  if (refs.playerCar) {
    lightCar(s, *refs.playerCar, beam, beamMat, lamps, lampMat);
    // One real lamp ahead of the player: the road, kerbs and barriers it passes light up.
    dg::GameObject* go = s.createObject("HeadlightLamp", &refs.playerCar->transform());
    go->transform().setLocalPosition({0.0f, 2.2f, 11.0f});
    auto* light = go->addComponent<dg::Light>(dg::LightType::Point);
    light->color = Color{1.0f, 0.95f, 0.82f, 1.0f};
    light->range = 24.0f;
    light->intensity = 2600.0f;
  }
  for (dg::GameObject* bot : refs.bots)
    if (bot) lightCar(s, *bot, beam, beamMat, lamps, lampMat);
}

}  // namespace content
