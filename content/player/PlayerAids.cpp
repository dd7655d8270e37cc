/*
 * Helps the player frame by frame: holds the gas, pulls the wheel towards the racing line, lets
 * the car through the bots after a respawn and runs the point window's bar. Each step reads the
 * car's present state, so none relies on the one before it. The pull reaches the car through the
 * static RaceCarController::steerAssist, which steer() writes on every path. Vibrations come
 * separately, from event lines.
 */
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

// The point window a gate opens, seconds (the bar's full length).
constexpr float kWindowSeconds = 7.0f;
// Steering assist: the share of the gap to the line's wheel it adds, and at most this many
// degrees of wheel.
constexpr float kAssistShare = 0.3f;
constexpr float kAssistMaxWheel = 20.0f;
// Blinks per second of the car during the respawn grace.
constexpr float kBlinkRate = 10.0f;

RaceCarController* playerCar() {
  return RaceCarController::instance.get();
}

// What setGhost(true) changed and setGhost(false) must put back. The entries outlive the frame, so
// each is tested for null before use.
std::vector<std::pair<dg::Ref<dg::GameObject>, int>> gSavedLayers;
std::vector<dg::Ref<dg::MeshRenderer>> gBlinking;
std::vector<dg::MeshRenderer*> gCarRenderers;  // scratch of setGhost

}  // namespace

// A null car counts as not racing. The test of Player also lets the callers dereference
// car->Player without a check of their own.
bool playerRacing(const RaceCarController* car) {
  return car && car->isActiveAndEnabled() && car->Player && !GameManager::RaceFinished;
}

void setLayerDeep(dg::Transform& t, int layer,
                  std::vector<std::pair<dg::Ref<dg::GameObject>, int>>* saved) {
  // The old layer is noted before it is overwritten, and per object, since a child may sit on
  // another layer than its parent. The list is appended to, so the caller clears it.
  if (saved) saved->emplace_back(&t.gameObject(), t.gameObject().layer());
  t.gameObject().setLayer(layer);
  for (int i = 0; i < t.childCount(); ++i) setLayerDeep(*t.child(i), layer, saved);
}

float PlayerAids::assistFor(float playerWheel, float lineWheel) {
  // With the wheel at 10 and the line asking for 60, the pull is 0.3 * 50 = 15. With the line at
  // -90 it is -30, held to -20, then cut to -10 below, which leaves the wheel straight.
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
  // The options are read once, here; Update works from these copies.
  autoGas = PlayOptions::get(PlayOptions::kAutoGas);
  steeringAssist = PlayOptions::get(PlayOptions::kSteeringAssist);
  vibration = PlayOptions::get(PlayOptions::kVibration);
  listener_ = dg::Events::addListener(&PlayerAids::onEvent, this);
  RaceCarController::steerAssist = 0.0f;
}

// The listener holds a raw pointer to this component, so it must go first. steerAssist is static
// and would otherwise carry the last pull into the next race.
void PlayerAids::OnDestroy() {
  dg::Events::removeListener(listener_);
  RaceCarController::steerAssist = 0.0f;
  gSavedLayers.clear();
  gBlinking.clear();
}

void PlayerAids::onEvent(const char* line, void* user) {
  auto* self = static_cast<PlayerAids*>(user);
  if (!self->vibration) return;
  // The line is searched as text, not parsed: a space after a colon would already break the match.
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
    // A finished race counts as no time left, which hides the bar even if the timer still holds a
    // value. With 3.5 seconds left the fill is 3.5 / 7 = 0.5.
    const float left = GameManager::RaceFinished ? 0.0f : GameManager::pointTimer;
    g->setAlpha(left > 0.0f ? 1.0f : 0.0f);
    if (dg::Image* fill = windowFill.get())
      fill->setFillAmount(dg::math::clamp01(left / kWindowSeconds));
  }
}

// The gas is compared before each call, so GiveGas and CutGas run on a change and not every frame.
// Gas found at 0 for whatever reason is given again on the next frame, unless the brake is held.
void PlayerAids::driveAutoGas() {
  RaceCarController* car = playerCar();
  if (!autoGas || !playerRacing(car)) return;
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
  // Under 3 degrees of wheel the player is taken as not steering and gets no pull. Writing zero
  // matters: the last pull would otherwise stay in force.
  if (!steeringAssist || !playerRacing(car) || std::fabs(wheel) < 3.0f || line.size() < 8) {
    RaceCarController::steerAssist = 0.0f;
    return;
  }
  const PlayerSO& p = *car->Player;
  const Vec3 pos = car->transform().position();
  // The whole line is searched once. Later frames look only from 4 points behind to 12 ahead of
  // the last nearest point, which is cheap and keeps the search off a distant stretch that happens
  // to pass close by.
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
  // The aim point moves out with speed: 20 ahead at a speed of 20, and 12.5 at the floor of 5. The
  // loop takes the first point at least that far off, measured flat.
  const float lookahead = 10.0f + 0.5f * speed;
  int target = at;
  for (int k = 0; k < line.size(); ++k) {
    target = line.wrap(at + k);
    const Vec3 d = line.p[static_cast<size_t>(target)] - pos;
    if (d.x * d.x + d.z * d.z >= lookahead * lookahead) break;
  }
  // Above a speed of 3 (9 is its square) the direction of travel replaces the car's nose, as the
  // two differ in a slide. Slower than that, the velocity gives no steady direction.
  Vec3 heading = car->transform().forward();
  if (const dg::Rigidbody* rb = p.CarRB.get()) {
    const Vec3 v = rb->velocity();
    if (v.x * v.x + v.z * v.z > 9.0f) heading = v;
  }
  const Vec3 to = line.p[static_cast<size_t>(target)] - pos;
  const float alpha = turnBetween(headingOf(heading), headingOf(to));
  // The arc's curvature is 2 * sin(alpha) / lookahead, and times speed it is a turn rate in
  // radians per second. At speed 20, lookahead 20 and alpha 30 degrees it is 1. If full wheel
  // turns the car at 2, the line asks for half of 180, so -90; the sign flips because wheel and
  // heading count in opposite directions. The floor of 0.1 keeps the division from zero.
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
  // A negative landing time means no respawn. Otherwise the ghost state covers the flight itself
  // and the grace after it.
  const bool want = lands >= 0.0f && now < lands + kRespawnGraceSeconds;
  if (want != ghost_) setGhost(want);
  if (!ghost_) return;
  // Blinks once it is down, so the player sees the car is passing through.
  const bool landed = now >= lands;
  // Visibility flips every tenth of a second: 0.15 s after landing gives 1, odd and hidden; 0.25 s
  // gives 2, even and shown.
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
    // Only renderers that are on now are listed, so the end of the grace does not switch on one
    // that was hidden before.
    for (auto* r : renderers)
      if (r->enabled()) gBlinking.emplace_back(r);
    return;
  }
  // Undoing works from the lists alone and needs no car.
  for (auto& [go, layer] : gSavedLayers)
    if (dg::GameObject* g = go.get()) g->setLayer(layer);
  gSavedLayers.clear();
  for (auto& r : gBlinking)
    if (dg::MeshRenderer* m = r.get()) m->setEnabled(true);
  gBlinking.clear();
}

}  // namespace content
