#include "content/race/RaceContent.h"

#include <cstdio>
#include <string>
#include <type_traits>

#include <glm/gtc/matrix_transform.hpp>

#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/Bot/BotSO.h"
#include "Assets/DriftTraces.h"
#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/SceneNavigator.h"
#include "Assets/SoundManager.h"
#include "Assets/UpgradeManager.h"
#include "Assets/UpgradeScript.h"
#include "Assets/WayPoint.h"
#include "Assets/WayPointManager.h"
#include "content/audio/Sounds.h"
#include "content/hud/Hud.h"
#include "content/hud/Lamps.h"
#include "content/hud/RaceWidgets.h"
#include "content/hud/ResultEquation.h"
#include "content/race/TimeTrialContent.h"
#include "content/records/RaceClockHud.h"
#include "content/settings/SettingsUi.h"
#include "content/tracks/TrackWorld.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Button.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Text.h"

namespace content {
namespace {

// Designer values of the race.
constexpr int kLapsNeeded = 3;
constexpr float kTurnSeconds = 3.0f;  // intro orbit
constexpr int kCountDown = 3;
constexpr float kLapLineBehindGrid =
    8.0f;  // metres from the rearmost grid slot back to the lap line

constexpr float kTriggerHeight = 60.0f;

// Checkpoints are deep along the road: a bot placed frame by frame while it homes in on its
// enemy moves metres at a time and must not step over one.
constexpr float kCheckpointDepth = 12.0f;

// Checkpoints and the lap line reach through the barriers on both sides: a car hugging the
// wall, on the run-off or thrown against it is always counted.
float countingWidth(const TrackData& d) {
  return 2.0f * (barrierOffset(d) + 2.0f);
}

dg::GameObject* triggerAcross(dg::Scene& s, const char* name, dg::Transform* parent,
                              const TrackData& d, int index, float depth, float width,
                              float lift = 0.0f) {
  dg::GameObject* go = s.createObject(name, parent);
  go->transform().setPosition(d.centre[static_cast<size_t>(d.wrap(index))] +
                              dg::Vec3(0.0f, lift, 0.0f));
  go->transform().setRotation(dg::math::lookRotation(d.tangent(index)));
  auto* box = go->addComponent<dg::BoxCollider>();
  // Tall, so a car thrown high by a hit still counts as it flies over.
  box->setSize({width, kTriggerHeight, depth});
  box->setCenter({0.0f, kTriggerHeight * 0.5f - 1.0f - lift, 0.0f});
  box->setTrigger(true);
  return go;
}

// Gates stand this high above the road: a gate is also the respawn point, whose downward ray
// must start above the road surface.
constexpr float kGateLift = 1.5f;

std::shared_ptr<dg::Mesh> gateMesh(float width) {
  // Submesh 0: the glowing curtain; submesh 1: the frame (two posts and a beam).
  auto mesh = std::make_shared<dg::Mesh>();
  const float half = width * 0.5f + 0.6f;
  mesh->append(*dg::MeshBuilder::box({half * 2.0f, 4.6f, 0.15f}),
               glm::translate(dg::Mat4(1.0f), dg::Vec3(0, 2.4f - kGateLift, 0)));
  dg::Mesh frame;
  frame.append(*dg::MeshBuilder::box({0.6f, 5.6f, 0.6f}),
               glm::translate(dg::Mat4(1.0f), dg::Vec3(-half, 2.8f - kGateLift, 0)));
  frame.append(*dg::MeshBuilder::box({0.6f, 5.6f, 0.6f}),
               glm::translate(dg::Mat4(1.0f), dg::Vec3(half, 2.8f - kGateLift, 0)));
  frame.append(*dg::MeshBuilder::box({half * 2.0f + 0.6f, 0.6f, 0.6f}),
               glm::translate(dg::Mat4(1.0f), dg::Vec3(0, 5.6f - kGateLift, 0)));
  frame.subMeshes.clear();
  mesh->append(frame, dg::Mat4(1.0f));
  return mesh;
}

// Where the lap line stands: a little behind the grid, so that the cars start just past it and
// their first crossing completes lap 1.
int lapLineIndex(const TrackRefs& refs) {
  const TrackData& d = *refs.data;
  if (refs.gridSlots.empty()) return d.startIndex;
  int rear = d.nearest(refs.gridSlots.front()->position());
  float rearAlong = 1e30f;
  const dg::Vec3 t0 = d.tangent(d.startIndex);
  for (dg::Transform* slot : refs.gridSlots) {
    const float along =
        glm::dot(slot->position() - d.centre[static_cast<size_t>(d.startIndex)], t0);
    if (along < rearAlong) {
      rearAlong = along;
      rear = d.nearest(slot->position());
    }
  }
  int index = rear;
  float back = 0.0f;
  for (int guard = 0; guard < static_cast<int>(d.centre.size()) && back < kLapLineBehindGrid;
       ++guard) {
    back += glm::distance(d.centre[static_cast<size_t>(d.wrap(index))],
                          d.centre[static_cast<size_t>(d.wrap(index - 1))]);
    index = d.wrap(index - 1);
  }
  return index;
}

// Checkpoints, evenly spread when the track file names none.
std::vector<int> checkpointIndices(const TrackData& d) {
  const int n = static_cast<int>(d.centre.size());
  std::vector<int> cps = d.checkpoints;
  if (cps.empty())
    for (int k = 0; k < 10; ++k) cps.push_back(d.wrap(d.startIndex + (k * n) / 10 + n / 20));
  return cps;
}

std::vector<dg::Ref<WayPoint>> addCheckpoints(TrackRefs& refs, const std::vector<int>& cps) {
  dg::Scene& s = *refs.scene;
  const TrackData& d = *refs.data;
  dg::Transform* cpRoot = &s.createObject("Checkpoints")->transform();
  std::vector<dg::Ref<WayPoint>> wayPoints;
  for (size_t k = 0; k < cps.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "Checkpoint%zu", k);
    auto* wp = triggerAcross(s, name, cpRoot, d, cps[k], kCheckpointDepth, countingWidth(d))
                   ->addComponent<WayPoint>();
    wp->Player = refs.playerRecord;
    wp->BotManager = refs.botManager;
    wayPoints.emplace_back(wp);
  }
  return wayPoints;
}

void addLapLine(TrackRefs& refs, const std::vector<dg::Ref<WayPoint>>& wayPoints,
                const std::vector<BotSO*>& records) {
  const TrackData& d = *refs.data;
  auto* lap =
      triggerAcross(*refs.scene, "LapLine", nullptr, d, lapLineIndex(refs), 2.0f, countingWidth(d))
          ->addComponent<WayPointManager>();
  lap->WayPoints = wayPoints;
  lap->bots = records;
  lap->LapsNeeded = kLapsNeeded;
  lap->gameObject().addComponent<dg::MeshRenderer>(
      dg::MeshBuilder::box({d.width, 0.04f, 1.2f}),
      dg::Material::create(dg::ShaderKind::Unlit, dg::Color{0.95f, 0.95f, 0.95f, 1}));
}

// Pace points: entry k is the checkpoint a car with k passed checkpoints heads for.
std::vector<dg::Ref<dg::Transform>> addPacePoints(dg::Scene& s, const TrackData& d,
                                                  const std::vector<int>& cps) {
  dg::Transform* paceRoot = &s.createObject("PacePoints")->transform();
  std::vector<dg::Ref<dg::Transform>> paces;
  for (int k = 0; k <= kLapsNeeded * static_cast<int>(cps.size()); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "Pace%d", k);
    dg::GameObject* p = s.createObject(name, paceRoot);
    p->transform().setPosition(
        d.centre[static_cast<size_t>(d.wrap(cps[static_cast<size_t>(k) % cps.size()]))]);
    paces.emplace_back(&p->transform());
  }
  return paces;
}

// Upgrade gates: one visible at a time, looping lap after lap.
void addGates(dg::Scene& s, const TrackData& d) {
  const int n = static_cast<int>(d.centre.size());
  std::vector<int> gateIdx = d.gates;
  if (gateIdx.empty())
    for (int k = 0; k < 5; ++k) gateIdx.push_back(d.wrap(d.startIndex + (k * n) / 5 + n / 8));
  dg::GameObject* gatesGo = s.createObject("Gates");
  auto* chain = gatesGo->addComponent<UpgradeManager>();
  chain->gatesFaceTheRoad = true;  // each gate is laid across the road along its tangent
  auto mesh = gateMesh(d.width);
  for (size_t k = 0; k < gateIdx.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "Gate%zu", k);
    dg::GameObject* g = triggerAcross(s, name, &gatesGo->transform(), d, gateIdx[k], 2.0f,
                                      d.width + 6.0f, kGateLift);
    auto glow = dg::Material::create(dg::ShaderKind::Additive, dg::Color{0.25f, 0.9f, 1.0f, 1});
    glow->setFloat("_Alpha", 0.0f);
    glow->doubleSided = true;
    auto frame =
        dg::Material::create(dg::ShaderKind::TransparentLit, dg::Color{1.0f, 0.55f, 0.1f, 0.0f});
    auto* r = g->addComponent<dg::MeshRenderer>();
    r->mesh = mesh;
    r->setSharedMaterials({glow, frame});
    g->addComponent<UpgradeScript>();
    g->setActive(false);
    chain->upgrades.emplace_back(&g->transform());
  }
}

// The intro rig: orbits the car until the countdown, then hands over to the race rig.
dg::VirtualCamera* addIntroRig(TrackRefs& refs) {
  auto* intro = refs.scene->createObject("IntroRig")->addComponent<dg::VirtualCamera>();
  intro->priority = (refs.raceRig ? refs.raceRig->priority : 10) + 10;
  if (refs.playerCar) {
    intro->follow = &refs.playerCar->transform();
    intro->lookAt = &refs.playerCar->transform();
  }
  intro->fieldOfView = 55.0f;
  dg::OrbitalFollow& orbit = intro->addOrbitalFollow();
  orbit.followOffset = {0.0f, 2.2f, -7.0f};
  orbit.inputAxisName = "Horizontal";
  return intro;
}

// The drift bonus panel belongs to the car's drift traces.
void wireDriftTraces(TrackRefs& refs, const RaceHud& hud) {
  if (!refs.playerCar) return;
  DriftTraces* traces = refs.playerCar->getComponent<DriftTraces>();
  if (!traces) traces = refs.playerCar->addComponent<DriftTraces>();
  traces->setEnabled(false);
  traces->Player = refs.playerRecord;
  traces->road = refs.player ? refs.player->road : dg::LayerMask{1u << kRoadLayer};
  traces->driftBonusText = hud.driftText;
  traces->driftGroup = hud.driftGroup;
}

// The player's car and the bots wait for the start signal.
void holdForTheStart(TrackRefs& refs, const std::vector<BotBrain*>& brains) {
  if (refs.player) refs.player->setEnabled(false);
  if (refs.playerCar)
    if (auto* body = refs.playerCar->getComponent<dg::Rigidbody>()) body->setKinematic(true);
  for (BotBrain* brain : brains) brain->setEnabled(false);
}

// The race manager, wired to the screens, the rigs, the bots and the pace points.
GameManager* addGameManager(TrackRefs& refs, const RaceHud& hud, dg::VirtualCamera* intro,
                            const std::vector<BotSO*>& records,
                            const std::vector<dg::Ref<dg::Transform>>& paces) {
  auto* gm = refs.scene->createObject("GameManager")->addComponent<GameManager>();
  if (refs.player) gm->scriptsToEnable.emplace_back(refs.player);
  gm->canvases.emplace_back(hud.hud);
  if (refs.raceCanvas) {
    dg::PanelGroup* controls = refs.raceCanvas->getComponent<dg::PanelGroup>();
    if (!controls) controls = refs.raceCanvas->addComponent<dg::PanelGroup>();
    controls->setAlpha(0.0f);
    gm->canvases.emplace_back(controls);
  }
  gm->virtualCamera = intro;
  gm->CountDownText = hud.countDownText;
  gm->Rank = hud.rank;
  gm->LastRankText = hud.lastRank;
  gm->PointText = hud.points;
  gm->PrizeMoneyText = hud.prize;
  gm->CountDownCanvasGroup = hud.countDownGroup;
  gm->GameOverCanvasGroup = hud.gameOver;
  gm->RetunHomeCanvasGroup = hud.home;
  gm->SkipHint = hud.skipHint;
  if (hud.skipCount) {
    dg::Ref<GameManager> ref(gm);
    hud.skipCount->addListener(
        [ref] {
          if (GameManager* g = ref.get()) g->SkipPrizeCount();
        },
        true);
  }
  gm->turnSeconds = kTurnSeconds;
  gm->countDown = kCountDown;
  gm->Bot1 = records.size() > 0 ? records[0] : nullptr;
  gm->Bot2 = records.size() > 1 ? records[1] : nullptr;
  gm->baslangicCanvasGroup = hud.cover;
  gm->paceTransforms = paces;
  gm->ParaSprites = hud.moneyPiles;
  for (dg::GameObject* b : hud.rankBadges) gm->FinalRankMultipliers.emplace_back(b);
  for (dg::GameObject* b : hud.zorlukBadges) gm->FinalZorlukMultipliers.emplace_back(b);
  auto* sum = gm->gameObject().addComponent<ResultEquation>();
  sum->race = gm;
  sum->points = hud.sumPoints;
  sum->difficulty = hud.sumDifficulty;
  sum->rank = hud.sumRank;
  return gm;
}

// The result card's button goes home the way the pause panel's HOME does: through the loading
// scene to the garage, where the prize can be spent.
void wireHomeButton(dg::Scene& s, const RaceHud& hud) {
  if (!hud.homeButton) return;
  dg::Ref<SceneNavigator> nav = s.findFirst<SceneNavigator>(true);
  if (!nav) dg::Log::warning("race content: no scene navigator for the result card's button");
  hud.homeButton->addListener(
      [nav] {
        if (nav) nav->Home();
      },
      true);
}

}  // namespace

void buildRaceContent(TrackRefs& refs) {
  if (!refs.scene || !refs.data || refs.data->centre.size() < 4) {
    dg::Log::error("race content: no track to build the race on");
    return;
  }
  dg::Scene& s = *refs.scene;
  const TrackData& d = *refs.data;

  addSoundManager(s, 0.5f, true);

  // The bots, in the order the roster numbers them.
  std::vector<BotSO*> records;
  std::vector<BotBrain*> brains;
  for (dg::GameObject* bot : refs.bots)
    if (BotBrain* brain = bot ? bot->getComponent<BotBrain>() : nullptr) {
      brains.push_back(brain);
      records.push_back(brain->Bot.get());
    }

  const std::vector<int> cps = checkpointIndices(d);
  addLapLine(refs, addCheckpoints(refs, cps), records);
  const std::vector<dg::Ref<dg::Transform>> paces = addPacePoints(s, d, cps);
  addGates(s, d);
  dg::VirtualCamera* intro = addIntroRig(refs);

  // Screens.
  const std::string title =
      d.name.empty() ? std::string("Track ") + std::to_string(refs.buildIndex) : d.name;
  RaceHud hud = buildRaceHud(s, title);
  wireDriftTraces(refs, hud);
  holdForTheStart(refs, brains);
  refs.gameManager = addGameManager(refs, hud, intro, records, paces);
  buildRaceClock(refs, hud, kLapsNeeded);
  buildRaceWidgets(refs);
  buildLamps(refs, refs.data ? lampSettingsFor(*refs.data) : LampSettings{});
  addSettings(s, {.raceControls = true});
  wireHomeButton(s, hud);
  if (refs.timeTrial) buildTimeTrial(refs, hud);
}

}  // namespace content
