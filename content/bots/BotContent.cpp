#include "content/bots/BotContent.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/Bot/BotSO.h"
#include "Assets/Bot/BotSlowingState.h"
#include "Assets/Bot/BotSpeedingState.h"
#include "Assets/Bot/BotStartingState.h"
#include "Assets/Bot/BotStunnedState.h"
#include "Assets/BotAttackState.h"
#include "Assets/BotFindDestination.h"
#include "Assets/BotFlippingState.h"
#include "Assets/BotReboundingState.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace content {
namespace {

constexpr int kBotCount = 2;

// Per-bot pull-away time. A quick start in its own lane takes a bot past the player's car
// early; the second one is a touch slower so the two don't leave side by side.
constexpr std::array<float, kBotCount> kDragTimes{{1.6f, 2.0f}};

const std::array<dg::Color, 5> kPaint{{dg::Color::rgb(214, 48, 49), dg::Color::rgb(9, 132, 227),
                                       dg::Color::rgb(0, 184, 148), dg::Color::rgb(253, 203, 110),
                                       dg::Color::rgb(108, 92, 231)}};

// The records are data assets: they live for the whole run and are written afresh by every
// race's set-up.
BotRecord record(int i) {
  static std::array<BotRecord, kBotCount> records;
  auto& r = records[static_cast<size_t>(i)];
  if (!r) r = std::make_shared<BotSO>();
  return r;
}

dg::GameObject* part(dg::Scene& scene, const char* name, dg::Transform* parent, const dg::Vec3& at,
                     std::shared_ptr<dg::Mesh> mesh, std::shared_ptr<dg::Material> material) {
  dg::GameObject* go = scene.createObject(name, parent);
  go->transform().setLocalPosition(at);
  if (mesh) go->addComponent<dg::MeshRenderer>(std::move(mesh), std::move(material));
  return go;
}

dg::ParticleSystem* emitter(dg::Scene& scene, const char* name, dg::Transform* parent,
                            const dg::Vec3& at, bool dust, uint32_t seed) {
  dg::GameObject* go = scene.createObject(name, parent);
  go->transform().setLocalPosition(at);
  go->transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});  // out of the back of the car
  auto* ps = go->addComponent<dg::ParticleSystem>(dust ? 96 : 48);
  ps->setSeed(seed);
  if (dust) {
    ps->playOnAwake = false;
    ps->emissionRate = 40.0f;
    ps->startLifetime = 0.8f;
    ps->startSpeed = 3.0f;
    ps->startSize = 0.5f;
    ps->endSizeFactor = 3.0f;
    ps->startColor = dg::Color{0.75f, 0.68f, 0.55f, 0.6f};
    ps->coneAngle = 35.0f;
  } else {
    ps->playOnAwake = true;
    ps->emissionRate = 60.0f;
    ps->startLifetime = 0.0f;  // follows the speed once driving
    ps->startSpeed = 0.5f;
    ps->startSize = 0.25f;
    ps->endSizeFactor = 0.4f;
    ps->startColor = dg::Color{1.0f, 0.15f, 0.1f, 0.9f};
    ps->worldSpace = true;
    ps->coneAngle = 2.0f;
  }
  return ps;
}

dg::Vec3 gridPosition(const TrackRefs& refs, int i, dg::Quat& rotation) {
  const size_t slot = static_cast<size_t>(i + 1);  // slot 0 is the player's
  if (slot < refs.gridSlots.size() && refs.gridSlots[slot]) {
    rotation = refs.gridSlots[slot]->rotation();
    return refs.gridSlots[slot]->position();
  }
  // No grid slot: stand a few metres behind the lap line, across the road.
  if (refs.data && !refs.data->centre.empty()) {
    const int at = refs.data->wrap(refs.data->startIndex - 1 - i);
    const dg::Vec3 fwd = refs.data->tangent(at);
    rotation = dg::math::lookRotation(fwd);
    const float side = (i == 0 ? -0.25f : 0.25f) * refs.data->width;
    return refs.data->centre[static_cast<size_t>(at)] + refs.data->right(at) * side +
           dg::Vec3(0, 0.05f, 0);
  }
  rotation = dg::Quat(1, 0, 0, 0);
  return {static_cast<float>(i) * 4.0f, 0.05f, -6.0f};
}

// The racing line starts in the bot's own grid lane: its place across the road at the
// nearest marker pair, kept off the edges.
float laneFactor(const TrackRefs& refs, const dg::Vec3& at, int i) {
  const float fallback = i % 2 == 0 ? 0.75f : 0.25f;
  dg::Transform* l = refs.leftMarkers;
  dg::Transform* r = refs.rightMarkers;
  if (!l || !r || l->childCount() == 0 || l->childCount() != r->childCount()) return fallback;
  int best = 0;
  float bestD = 1e30f;
  for (int k = 0; k < l->childCount(); ++k) {
    const float d = glm::distance(l->child(k)->position(), at);
    if (d < bestD) bestD = d, best = k;
  }
  const dg::Vec3 a = l->child(best)->position(), b = r->child(best)->position();
  const float across = glm::dot(b - a, b - a);
  if (across < 1e-6f) return fallback;
  return dg::math::clamp(glm::dot(at - a, b - a) / across, 0.15f, 0.85f);
}

// A bot's body in the physics: moved by its brain, pushed by the cars.
dg::Rigidbody* addBotBody(dg::GameObject* bot) {
  auto* rb = bot->addComponent<dg::Rigidbody>();
  rb->setKinematic(true);
  rb->setUseGravity(false);
  rb->setMass(900.0f);
  rb->setAngularDrag(0.5f);
  auto* box = bot->addComponent<dg::BoxCollider>();
  box->setSize({1.9f, 1.2f, 4.1f});
  box->setCenter({0.0f, 0.65f, 0.0f});
  box->setMaterial({0.5f, 0.1f});

  return rb;
}

// Body, cabin and a random paint, and the wheels' spinners.
std::vector<dg::Ref<dg::Animator>> buildBotModel(dg::Scene& scene, dg::GameObject* bot) {
  const dg::Color paint =
      kPaint[static_cast<size_t>(dg::Random::range(0, static_cast<int>(kPaint.size())))];
  auto bodyMat = dg::Material::create(dg::ShaderKind::Lit, paint);
  auto darkMat = dg::Material::create(dg::ShaderKind::Lit, dg::Color::rgb(30, 30, 36));
  dg::GameObject* model = part(scene, "Model", &bot->transform(), {0, 0, 0}, nullptr, nullptr);
  part(scene, "Body", &model->transform(), {0.0f, 0.6f, 0.0f},
       dg::MeshBuilder::box({1.8f, 0.55f, 4.0f}), bodyMat);
  part(scene, "Cabin", &model->transform(), {0.0f, 1.1f, -0.3f},
       dg::MeshBuilder::box({1.5f, 0.5f, 1.9f}), darkMat);

  // Wheels: a pivot each that spins about its x axis; the tyre lies on its side under it.
  std::vector<dg::Ref<dg::Animator>> spinners;
  const std::array<dg::Vec3, 4> wheelAt{
      {{-0.9f, 0.36f, 1.3f}, {0.9f, 0.36f, 1.3f}, {-0.9f, 0.36f, -1.3f}, {0.9f, 0.36f, -1.3f}}};
  auto tyre = dg::MeshBuilder::cylinder(0.36f, 0.3f, 10, dg::Color::rgb(20, 20, 20));
  for (size_t w = 0; w < wheelAt.size(); ++w) {
    dg::GameObject* pivot = part(scene, ("Wheel" + std::to_string(w)).c_str(), &model->transform(),
                                 wheelAt[w], nullptr, nullptr);
    dg::GameObject* t = part(scene, "Tyre", &pivot->transform(), {0, 0, 0}, tyre, darkMat);
    t->transform().setLocalEulerAngles({0.0f, 0.0f, 90.0f});
    dg::AnimClip spin;
    spin.kind = dg::AnimClip::Kind::Spin;
    spin.axis = {1.0f, 0.0f, 0.0f};
    spin.degreesPerSecond = 5400.0f;  // about top speed at a ratio of 1
    spin.speedParam = "Speed";
    auto* anim = pivot->addComponent<dg::Animator>();
    anim->addClip(spin);
    spinners.emplace_back(anim);
  }

  return spinners;
}

// The brain's states, in the order the brain numbers them (Starting .. Flipping).
void addBotStates(dg::GameObject* bot, BotBrain* brain, int i) {
  auto* starting = bot->addComponent<BotStartingState>();
  starting->DragTime = kDragTimes[static_cast<size_t>(i)];
  starting->curveA = dg::AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);
  auto* speeding = bot->addComponent<BotSpeedingState>();
  speeding->HizlanmaSuresi = 2.5f;
  auto* slowing = bot->addComponent<BotSlowingState>();
  slowing->YavaslamaSuresi = 3.0f;
  auto* stunned = bot->addComponent<BotStunnedState>();
  stunned->StunSuresi = 2.0f;
  auto* attack = bot->addComponent<BotAttackState>();
  attack->AttackSuresi = 1.0f;
  auto* rebound = bot->addComponent<BotReboundingState>();
  rebound->roadMask = dg::LayerMask{1u << kRoadLayer};
  auto* flipping = bot->addComponent<BotFlippingState>();
  flipping->gerekenSaniye = 0.5f;

  brain->scripts = {starting, speeding, slowing, stunned, attack, rebound, flipping};
  for (auto& s : brain->scripts) s->setEnabled(false);
}

dg::GameObject* buildBot(TrackRefs& refs, int i, const BotSpeedBands&) {
  dg::Scene& scene = *refs.scene;
  const std::string name = "Bot" + std::to_string(i);
  dg::GameObject* bot = scene.createObject(name);
  bot->setTag("Bot");
  dg::Quat rot;
  const dg::Vec3 pos = gridPosition(refs, i, rot);
  bot->transform().setPositionAndRotation(pos, rot);

  auto* rb = addBotBody(bot);

  std::vector<dg::Ref<dg::Animator>> spinners = buildBotModel(scene, bot);

  const uint32_t seed = 1000u + static_cast<uint32_t>(i) * 17u;
  std::vector<dg::Ref<dg::ParticleSystem>> dusts{
      emitter(scene, "DustL", &bot->transform(), {-0.8f, 0.15f, -1.6f}, true, seed),
      emitter(scene, "DustR", &bot->transform(), {0.8f, 0.15f, -1.6f}, true, seed + 1)};
  std::vector<dg::Ref<dg::ParticleSystem>> lights{
      emitter(scene, "LightL", &bot->transform(), {-0.6f, 0.7f, -2.05f}, false, seed + 2),
      emitter(scene, "LightR", &bot->transform(), {0.6f, 0.7f, -2.05f}, false, seed + 3)};

  // Components, in the order the roster and the race rely on: the record fill happens at Awake.
  auto* driver = bot->addComponent<BotFindDestination>();
  driver->roadMask = dg::LayerMask{1u << kRoadLayer};
  driver->factor = laneFactor(refs, pos, i);
  if (refs.data) {
    // About one line point every 3 m of track, whatever the track's length.
    driver->smoothSegmentCount =
        std::max(50, static_cast<int>(std::lround(refs.data->length() / 3.0f)));
  }
  driver->smoothTargetThreshold = 1.0f;
  driver->setEnabled(false);

  auto* brain = bot->addComponent<BotBrain>();
  brain->Bot = record(i);
  brain->rigidbody = rb;
  brain->tozlar = dusts;
  brain->lights = lights;
  brain->wheelSpinners = spinners;
  brain->driver = driver;
  brain->setEnabled(false);  // the race manager releases it at the start signal

  addBotStates(bot, brain, i);
  return bot;
}

// The racing lines start at marker 0. Markers are laid from the lap line on, so the first few
// stand behind the bots' grid slots: start the loop at the first pair well ahead of the grid,
// or the bots would turn round for their first point. The loop keeps its driving order.
void startMarkersAheadOfGrid(TrackRefs& refs) {
  // Track 3's lines are rearranged from the markers' own order (run backwards from marker 112).
  if (refs.buildIndex == 3) return;
  dg::Transform* left = refs.leftMarkers;
  dg::Transform* right = refs.rightMarkers;
  if (!left || !right || left->childCount() == 0 || left->childCount() != right->childCount())
    return;
  dg::Vec3 front(0.0f), forward(0.0f);
  bool any = false;
  float best = -1e30f;
  for (size_t s = 1; s < refs.gridSlots.size() && s <= kBotCount; ++s) {
    dg::Transform* slot = refs.gridSlots[s];
    if (!slot) continue;
    const dg::Vec3 f = slot->forward();
    if (!any) forward = f;
    const float along = glm::dot(slot->position(), forward);
    if (!any || along > best) best = along, front = slot->position();
    any = true;
  }
  if (!any) return;
  const int n = left->childCount();
  int first = 0;
  // Only the markers near the start can lie behind the grid.
  for (int k = 0; k < n / 4; ++k) {
    const dg::Vec3 mid = (left->child(k)->position() + right->child(k)->position()) * 0.5f;
    if (glm::dot(mid - front, forward) > 8.0f) break;
    first = k + 1;
  }
  if (first == 0 || first >= n / 4) return;
  for (int k = 0; k < first; ++k) {
    for (dg::Transform* container : {left, right}) {
      dg::Transform* m = container->child(0);
      m->setParent(nullptr);
      m->setParent(container);  // to the end of the loop
    }
  }
}

}  // namespace

BotSpeedBands botSpeedBands() {
  return {};
}

void buildBotContent(TrackRefs& refs) {
  if (!refs.scene) {
    dg::Log::error("bot content: no scene to build into");
    return;
  }
  if (!refs.leftMarkers || !refs.rightMarkers)
    dg::Log::warning("bot content: the track has no edge markers; the bots will stand still");

  startMarkersAheadOfGrid(refs);
  const BotSpeedBands bands = botSpeedBands();
  dg::GameObject* rosterObject = refs.scene->createObject("BotManager");
  // Stand-in for the HUD's mini-map: the slots the roster fills.
  auto* slots = rosterObject->addComponent<MiniMapBots>();
  slots->Bots.resize(kBotCount);

  auto* roster = rosterObject->addComponent<BotManager>();
  roster->left = refs.leftMarkers;
  roster->right = refs.rightMarkers;
  roster->EasyMin = bands.easyMin;
  roster->EasyMax = bands.easyMax;
  roster->MidMin = bands.midMin;
  roster->MidMax = bands.midMax;
  roster->HardMin = bands.hardMin;
  roster->HardMax = bands.hardMax;
  roster->Min = bands.midMin;  // kept for a difficulty outside 0..2
  roster->Max = bands.midMax;
  roster->miniMap = slots;
  refs.botManager = roster;

  for (int i = 0; i < kBotCount; ++i) refs.bots.push_back(buildBot(refs, i, bands));
}

}  // namespace content
