#include "content/player/PlayerAids.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Assets/GameManager.h"
#include "Assets/PlayOptions.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/SteeringWheelController.h"
#include "content/ui/UiKit.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Haptics.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {

using dg::Color;
using dg::RectDesc;
using dg::RectTransform;
using dg::Vec2;

// The point window a gate opens, seconds (the bar's full length).
constexpr float kWindowSeconds = 7.0f;
// Steering assist: the share of the gap to the line's wheel it adds, and at most this many
// degrees of wheel.
constexpr float kAssistShare = 0.3f;
constexpr float kAssistMaxWheel = 20.0f;
// Hints stay up at least this long unless followed, so they never flicker.
constexpr float kHintMinSeconds = 1.5f;
// Seconds after the start signal before the first hint.
constexpr float kHintDelaySeconds = 1.5f;
// Blinks per second of the car during the respawn grace.
constexpr float kBlinkRate = 10.0f;

RaceCarController* playerCar() {
  return RaceCarController::instance.get();
}

bool racing(const RaceCarController* car) {
  return car && car->isActiveAndEnabled() && car->Player && !GameManager::RaceFinished;
}

void setLayerDeep(dg::Transform& t, int layer,
                  std::vector<std::pair<dg::Ref<dg::GameObject>, int>>* saved) {
  if (saved) saved->emplace_back(&t.gameObject(), t.gameObject().layer());
  t.gameObject().setLayer(layer);
  for (int i = 0; i < t.childCount(); ++i) setLayerDeep(*t.child(i), layer, saved);
}

std::vector<std::pair<dg::Ref<dg::GameObject>, int>> gSavedLayers;
std::vector<dg::Ref<dg::MeshRenderer>> gBlinking;
std::vector<dg::MeshRenderer*> gCarRenderers;  // scratch of setGhost

// Degrees the road turns over the next `metres` from a centre point.
float turnAhead(const TrackData& t, int from, float metres) {
  const int n = static_cast<int>(t.centre.size());
  if (n < 3) return 0.0f;
  const float step = std::max(0.5f, t.length() / static_cast<float>(n));
  const int k = std::max(1, static_cast<int>(metres / step));
  float total = 0.0f, most = 0.0f;
  for (int i = 0; i < k; ++i) {
    const Vec3 a = t.tangent(t.wrap(from + i)), b = t.tangent(t.wrap(from + i + 1));
    total += turnBetween(headingOf(a), headingOf(b));
    most = std::max(most, std::fabs(total));
  }
  return most * dg::math::kRad2Deg;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PlayerAids

float PlayerAids::assistFor(float playerWheel, float lineWheel) {
  float bias =
      dg::math::clamp(kAssistShare * (lineWheel - playerWheel), -kAssistMaxWheel, kAssistMaxWheel);
  // The player's side always wins: the pull may soften the wheel to straight, never past it.
  if (playerWheel > 0.0f && playerWheel + bias < 0.0f) bias = -playerWheel;
  if (playerWheel < 0.0f && playerWheel + bias > 0.0f) bias = -playerWheel;
  return bias;
}

void PlayerAids::Awake() {
  // A respawn's see-through flight in the race then finds its lists sized.
  gSavedLayers.reserve(128);
  gBlinking.reserve(64);
  gCarRenderers.reserve(64);
  autoGas = PlayOptions::get(PlayOptions::kAutoGas);
  steeringAssist = PlayOptions::get(PlayOptions::kSteeringAssist);
  vibration = PlayOptions::get(PlayOptions::kVibration);
  listener_ = dg::Events::addListener(&PlayerAids::onEvent, this);
  RaceCarController::steerAssist = 0.0f;
}

void PlayerAids::OnDestroy() {
  dg::Events::removeListener(listener_);
  RaceCarController::steerAssist = 0.0f;
  gSavedLayers.clear();
  gBlinking.clear();
}

void PlayerAids::onEvent(const char* line, void* user) {
  auto* self = static_cast<PlayerAids*>(user);
  if (!self->vibration) return;
  if (std::strstr(line, "\"event\":\"gate\""))
    dg::Haptics::pulse(40, 0.6f);
  else if (std::strstr(line, "\"event\":\"bot_state\"") &&
           std::strstr(line, "\"state\":\"Stunned\""))
    dg::Haptics::pulse(80, 1.0f);
}

void PlayerAids::Update() {
  driveAutoGas();
  steer();
  graceStep();
  if (dg::PanelGroup* g = windowGroup.get()) {
    const float left = GameManager::RaceFinished ? 0.0f : GameManager::pointTimer;
    g->setAlpha(left > 0.0f ? 1.0f : 0.0f);
    if (dg::Image* fill = windowFill.get())
      fill->setFillAmount(dg::math::clamp01(left / kWindowSeconds));
  }
}

void PlayerAids::driveAutoGas() {
  RaceCarController* car = playerCar();
  if (!autoGas || !racing(car)) return;
  // The brake wins while it is held; the motor comes back with its release.
  if (car->Player->isBraking) {
    if (car->gas != 0) car->CutGas();
  } else if (car->gas == 0) {
    car->GiveGas();
  }
}

void PlayerAids::steer() {
  RaceCarController* car = playerCar();
  const float wheel = SteeringWheelController::anglePass;
  if (!steeringAssist || !racing(car) || std::fabs(wheel) < 3.0f || line.size() < 8) {
    RaceCarController::steerAssist = 0.0f;
    return;
  }
  const PlayerSO& p = *car->Player;
  const Vec3 pos = car->transform().position();
  if (!lineReady_) {
    float best = 1e30f;
    for (int i = 0; i < line.size(); ++i) {
      const Vec3 d = line.p[static_cast<size_t>(i)] - pos;
      if (d.x * d.x + d.z * d.z < best) best = d.x * d.x + d.z * d.z, nearest_ = i;
    }
    lineReady_ = true;
  }
  float best = 1e30f;
  int at = nearest_;
  for (int k = -4; k <= 12; ++k) {
    const int i = line.wrap(nearest_ + k);
    const Vec3 d = line.p[static_cast<size_t>(i)] - pos;
    if (d.x * d.x + d.z * d.z < best) best = d.x * d.x + d.z * d.z, at = i;
  }
  nearest_ = at;
  // Pure pursuit: the arc through a point of the line a little ahead.
  const float speed = std::max(p.speed, 5.0f);
  const float lookahead = 10.0f + 0.5f * speed;
  int target = at;
  for (int k = 0; k < line.size(); ++k) {
    target = line.wrap(at + k);
    const Vec3 d = line.p[static_cast<size_t>(target)] - pos;
    if (d.x * d.x + d.z * d.z >= lookahead * lookahead) break;
  }
  Vec3 heading = car->transform().forward();
  if (const dg::Rigidbody* rb = p.CarRB.get()) {
    const Vec3 v = rb->velocity();
    if (v.x * v.x + v.z * v.z > 9.0f) heading = v;
  }
  const Vec3 to = line.p[static_cast<size_t>(target)] - pos;
  const float alpha = turnBetween(headingOf(heading), headingOf(to));
  const float rate = 2.0f * speed * std::sin(alpha) / lookahead;
  const float turnRate = std::max(0.1f, p.turnControl * p.maxSteerAngle * dg::math::kDeg2Rad);
  const float lineWheel = dg::math::clamp(-rate / turnRate * 180.0f, -180.0f, 180.0f);
  RaceCarController::steerAssist = assistFor(wheel, lineWheel);
}

void PlayerAids::graceStep() {
  RaceCarController* car = playerCar();
  if (!car) return;
  const double now = dg::Time::time;
  const float lands = car->respawnLandsAt;
  const bool want = lands >= 0.0f && now < lands + kRespawnGraceSeconds;
  if (want != ghost_) setGhost(want);
  if (!ghost_) return;
  // Blinks once it is down, so the player sees the car is passing through.
  const bool landed = now >= lands;
  const bool visible = !landed || static_cast<int>((now - lands) * kBlinkRate) % 2 == 0;
  for (auto& r : gBlinking)
    if (dg::MeshRenderer* m = r.get()) m->setEnabled(visible);
}

void PlayerAids::setGhost(bool on) {
  RaceCarController* car = playerCar();
  ghost_ = on;
  if (on) {
    gSavedLayers.clear();
    gBlinking.clear();
    if (!car) return;
    setLayerDeep(car->transform(), kGhostLayer, &gSavedLayers);
    std::vector<dg::MeshRenderer*>& renderers = gCarRenderers;
    renderers.clear();
    if (dg::Transform* body = car->MainCar.get())
      body->gameObject().getComponentsInChildren<dg::MeshRenderer>(renderers);
    for (auto* r : renderers)
      if (r->enabled()) gBlinking.emplace_back(r);
    return;
  }
  for (auto& [go, layer] : gSavedLayers)
    if (dg::GameObject* g = go.get()) g->setLayer(layer);
  gSavedLayers.clear();
  for (auto& r : gBlinking)
    if (dg::MeshRenderer* m = r.get()) m->setEnabled(true);
  gBlinking.clear();
}

// ---------------------------------------------------------------------------------------------
// FirstRaceHints

const char* FirstRaceHints::text(Hint h) {
  switch (h) {
    case Gas:
      return "Hold GAS to drive";
    case Steer:
      return "Drag the wheel to steer";
    case Drift:
      return "Turn hard in a corner to DRIFT and raise the multiplier";
    case Gate:
      return "Through a GATE, DRIFT while its bar runs down: that scores";
    default:
      return "";
  }
}

void FirstRaceHints::Start() {
  active_ = !PlayOptions::get(PlayOptions::kHintsDone);
  if (RectTransform* b = banner.get()) bannerY_ = b->anchoredPosition().y;
  if (!keepClear)
    if (dg::GameObject* map = gameObject().scene().find("MiniMapBack", false))
      keepClear = map->getComponent<RectTransform>();
  if (!countdown) countdown = gameObject().scene().find("CountDownText", false);
  if (skipGas) done_[Gas] = true;
  if (dg::PanelGroup* g = group.get()) g->setAlpha(0.0f);
  if (!active_) setEnabled(false);
  // The longest hint sizes the label's text storage now, not in the race.
  if (dg::Text* t = label.get(); active_ && t) {
    const std::string shown = t->text();
    size_t longest = 0;
    for (int h = 0; h < Count; ++h) longest = std::max(longest, std::strlen(text(Hint(h))));
    t->setText(text(Gate));
    t->setText(shown);
    t->reserveGlyphs(longest);
  }
}

bool FirstRaceHints::relevant(Hint h) const {
  const RaceCarController* car = playerCar();
  if (!racing(car)) return false;
  // Not over the countdown's "GO!", which fades out just after the cars are released.
  if (const GameManager* race = GameManager::instance.get())
    if (const dg::PanelGroup* countdown = race->CountDownCanvasGroup.get();
        countdown && countdown->alpha() > 0.02f)
      return false;
  if (h == Gas) return true;
  if (!done_[Gas]) return false;
  if (h == Steer) return true;
  if (track.centre.size() < 3) return h != Gate;
  const int here = track.nearest(car->transform().position());
  if (h == Drift) return car->Player->speed > 18.0f && turnAhead(track, here, 80.0f) > 20.0f;
  if (h == Gate) {
    // A gate pays only for what is drifted in its window: the drift comes first.
    if (!done_[Drift]) return false;
    const int n = static_cast<int>(track.centre.size());
    const float step = track.length() / static_cast<float>(n);
    for (int g : track.gates) {
      const int ahead = ((g - here) % n + n) % n;
      if (static_cast<float>(ahead) * step < 90.0f) return true;
    }
  }
  return false;
}

bool FirstRaceHints::isFollowed(Hint h) {
  const RaceCarController* car = playerCar();
  const float dt = dg::Time::deltaTime;
  switch (h) {
    case Gas:
      return car->gas != 0;
    case Steer:
      steerHeld_ = std::fabs(SteeringWheelController::anglePass) > 20.0f ? steerHeld_ + dt : 0.0f;
      return steerHeld_ >= 0.25f;
    case Drift:
      driftHeld_ = car->Player->isDrifting ? driftHeld_ + dt : 0.0f;
      return driftHeld_ >= 0.6f;
    case Gate: {
      // Passing a gate is half of it: what scores is a drift while its window runs.
      const bool open = GameManager::pointTimer > 0.0f;
      windowWasOpen_ = open;
      return open && car->Player->isDrifting;
    }
    default:
      return true;
  }
}

void FirstRaceHints::show(Hint h) {
  if (h == showing_) return;
  showing_ = h;
  shownFor_ = 0.0f;
  if (h != Count) {
    if (dg::Text* t = label.get()) t->setText(text(h));
    placeBanner();
  }
  if (dg::PanelGroup* g = group.get()) {
    fade_.kill();
    fade_ = g->fade(h == Count ? 0.0f : 1.0f, 0.25f);
  }
}

void FirstRaceHints::placeBanner() {
  RectTransform* b = banner.get();
  RectTransform* avoid = keepClear.get();
  if (!b || !avoid) return;
  b->setAnchoredPosition({0.0f, bannerY_});
  const dg::UiRect r = b->screenRect(), m = avoid->screenRect();
  const bool overlaps =
      r.x < m.x + m.width && m.x < r.x + r.width && r.y < m.y + m.height && m.y < r.y + r.height;
  if (!overlaps || r.height <= 0.0f) return;
  // UI pixels per reference pixel from the banner's own size; UI space has y up.
  const float perRef = r.height / std::max(1.0f, b->sizeDelta().y);
  const float down = (r.y + r.height - (m.y - 16.0f * perRef)) / perRef;
  b->setAnchoredPosition({0.0f, bannerY_ - down});
}

void FirstRaceHints::finish() {
  // Stored when the race ends (with its other writes), not in the middle of it: a store write
  // costs the frame a disk sync.
  if (GameManager::RaceFinished)
    PlayOptions::set(PlayOptions::kHintsDone, true);
  else
    storeAtEnd_ = true;
  show(Count);
  active_ = false;
}

void FirstRaceHints::OnDestroy() {
  if (storeAtEnd_) PlayOptions::set(PlayOptions::kHintsDone, true);  // left mid-race
  storeAtEnd_ = false;
}

void FirstRaceHints::Update() {
  if (storeAtEnd_ && GameManager::RaceFinished) {
    PlayOptions::set(PlayOptions::kHintsDone, true);
    storeAtEnd_ = false;
  }
  if (!active_) return;
  RaceCarController* car = playerCar();
  if (GameManager::RaceFinished) {
    finish();
    return;
  }
  if (!racing(car)) {
    sinceStart_ = 0.0f;
    return;
  }
  // The start signal's "GO!" has the middle of the screen to itself for a moment.
  sinceStart_ += dg::Time::deltaTime;
  if (sinceStart_ < kHintDelaySeconds) return;
  if (dg::GameObject* c = countdown.get();
      c && c->activeInHierarchy() && dg::PanelGroup::effectiveAlpha(*c) > 0.0f) {
    show(Count);
    return;
  }
  shownFor_ += dg::Time::deltaTime;
  bool all = true;
  for (int i = 0; i < Count; ++i) {
    const Hint h = static_cast<Hint>(i);
    if (!done_[h] && isFollowed(h)) done_[h] = true;
    all = all && done_[h];
  }
  if (all) {
    finish();
    return;
  }
  if (showing_ != Count && !done_[showing_] && shownFor_ < kHintMinSeconds) return;
  Hint next = Count;
  for (Hint h : {Gas, Drift, Gate, Steer})
    if (!done_[h] && relevant(h)) {
      next = h;
      break;
    }
  // A hint that is still up and still relevant stays until it is followed.
  if (showing_ != Count && !done_[showing_] && relevant(showing_) &&
      (next == Count || next == Steer || next == showing_))
    return;
  show(next);
}

// ---------------------------------------------------------------------------------------------
// Building

void mirrorRaceControls(dg::GameObject& raceCanvas) {
  dg::Transform& root = raceCanvas.transform();
  for (int i = 0; i < root.childCount(); ++i) {
    auto* rt = root.child(i)->gameObject().getComponent<RectTransform>();
    if (!rt) continue;
    const Vec2 lo = rt->anchorMin(), hi = rt->anchorMax(), pivot = rt->pivot();
    const Vec2 pos = rt->anchoredPosition();
    rt->setAnchors({1.0f - hi.x, lo.y}, {1.0f - lo.x, hi.y});
    rt->setPivot({1.0f - pivot.x, pivot.y});
    rt->setAnchoredPosition({-pos.x, pos.y});
  }
}

void buildPlayerAids(TrackRefs& refs) {
  dg::Scene& s = *refs.scene;
  // The bots get a layer of their own (touching everything the default layer touches), so the
  // car can pass through them alone during the respawn grace.
  for (int layer : {kBotLayer, kGhostLayer})
    for (int j = 0; j < 32; ++j)
      dg::Physics::ignoreLayerCollision(layer, j, dg::Physics::getIgnoreLayerCollision(0, j));
  dg::Physics::ignoreLayerCollision(kGhostLayer, kBotLayer, true);
  for (dg::GameObject* bot : refs.bots)
    if (bot) setLayerDeep(bot->transform(), kBotLayer, nullptr);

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
            Color{0.05f, 0.06f, 0.10f, 0.62f}, ui::Fit::Sliced);
  RectDesc inset = RectDesc::stretch();
  inset.sizeDelta = Vec2(-40.0f, -12.0f);
  dg::Text* text =
      ui::label(s, "HintText", &banner->transform(), inset, "",
                ui::TextStyle::shadowed(36.0f, 0.5f).tinted(Color{1.0f, 0.86f, 0.35f, 1.0f}));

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
