#include "content/player/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/SteeringWheelController.h"
#include "content/tracks/RacingLine.h"
#include "content/tracks/TrackCatalog.h"
#include "content/tracks/TrackData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"

namespace content {
namespace {

using dg::Vec3;

// A test driver: follows the racing line and works the wheel, the pedals and the respawn
// button like a player would.
class Pilot {
 public:
  /// Works the wheel alone, as a player with auto-gas would: no pedals, no respawn button.
  bool steeringOnly = false;
  PilotStyle style;
  /// Seeds the fumbled corners, apart from the game's own random numbers (the bots' lines).
  uint32_t luck = 0x9e3779b9u;

  /// Once a frame: the wheel stays where the last decision put it, as under a resting finger
  /// (a released wheel eases back to centre every frame, also between two steps).
  void holdWheel() const {
    if (holding_) SteeringWheelController::anglePass = wheel_;
  }

  void tick() {
    // The motor steers this step by the wheel as it stood after the last decision: at 30 Hz two
    // steps share a frame, and without this the second would still steer by the frame before's.
    if (RaceCarController* car = RaceCarController::instance.get())
      if (holding_ && car->isActiveAndEnabled()) car->HandleSteeringVisuals();
    holding_ = false;
    dg::Scene* scene = dg::SceneManager::activeScene();
    if (!scene) return;
    if (scene->buildIndex() != sceneIndex_ || scene != scene_) enterScene(*scene);
    RaceCarController* car = RaceCarController::instance.get();
    if (!loaded_ || !car || !car->isActiveAndEnabled() || !car->Player) {
      released_ = false;
      return;
    }
    if (GameManager::RaceFinished) {
      pressKey(0);
      setGas(*car, false);
      setBrake(*car, false);
      SteeringWheelController::anglePass = 0.0f;
      return;
    }
    if (!released_) {
      released_ = true;
      gas_ = braking_ = false;
      planned_ = false;
      nearest_ = closestPoint(car->transform().position());
      stuck_ = off_ = backwards_ = 0.0f;
      cooldown_ = 1.0f;
      cornerSide_ = hardAsk_ = 0.0f;
      waitForLine_ = false;
      fumbling_ = false;
      trickClock_ = 0.0f;
      trickSide_ = 1.0f;
      pressKey(0);
    }
    if (!planned_) plan(*car->Player);
    drive(*car);
  }

 private:
  void enterScene(dg::Scene& scene) {
    scene_ = &scene;
    sceneIndex_ = scene.buildIndex();
    loaded_ = false;
    released_ = false;
    planned_ = false;
    gas_ = braking_ = false;
    if (!isTrackScene(sceneIndex_)) return;
    const dg::Result<void> read = trackDataFor(sceneIndex_, track_);
    loaded_ = read && track_.centre.size() >= 8;
    if (!loaded_) {
      dg::Log::warning("autopilot: no centre line for scene %d (%s); not driving", sceneIndex_,
                       read ? "fewer than 8 points" : read.error().c_str());
      return;
    }
    line_.build(track_, kEdgeMargin);
  }

  // The speed plan needs the car's tuning, read once the car is released.
  void plan(const PlayerSO& car) {
    planned_ = true;
    const PilotSkill& k = style.skill;
    // The pace grows with the motor's upgrades: a better car is driven faster.
    const float cruise = k.cruiseShare * car.maxSpeed;
    const float top = std::min(cruise, car.maxSpeed > 1.0f ? car.maxSpeed - 1.0f : cruise);
    turnRate_ = std::max(0.1f, car.turnControl * car.maxSteerAngle * dg::math::kDeg2Rad);
    // Braking: brakeForce / 100 of the speed per second, plus a little air drag.
    const float brake = std::max(0.05f, car.brakeForce * 0.01f + 0.02f);
    line_.planSpeeds(top, turnRate_ * kTurnShare * k.cornerSpeed, brake * kBrakeShare);
  }

  int closestPoint(const Vec3& pos) const {
    int best = 0;
    float bestD = 1e30f;
    for (int i = 0; i < line_.size(); ++i) {
      const Vec3 d = line_.p[static_cast<size_t>(i)] - pos;
      const float dd = d.x * d.x + d.z * d.z;
      if (dd < bestD) {
        bestD = dd;
        best = i;
      }
    }
    return best;
  }

  // Local search around the last point keeps it cheap and stops it jumping across the loop.
  void followNearest(const Vec3& pos) {
    int best = nearest_;
    float bestD = 1e30f;
    for (int k = -4; k <= 12; ++k) {
      const int i = line_.wrap(nearest_ + k);
      const Vec3 d = line_.p[static_cast<size_t>(i)] - pos;
      const float dd = d.x * d.x + d.z * d.z;
      if (dd < bestD) {
        bestD = dd;
        best = i;
      }
    }
    if (bestD > track_.width * track_.width * 4.0f) best = closestPoint(pos);
    nearest_ = best;
  }

  // Where the car stands along the line: the segment it is on, the share of it covered and
  // its signed sideways distance (positive to the right of the line).
  struct Station {
    int seg = 0;
    float along = 0.0f;
    float lateral = 0.0f;
    float s = 0.0f;
  };

  Station locate(const Vec3& pos) const {
    Station best;
    float bestD = 1e30f;
    for (int k = -1; k <= 0; ++k) {
      const int i = line_.wrap(nearest_ + k);
      const Vec3 a = line_.p[static_cast<size_t>(i)],
                 b = line_.p[static_cast<size_t>(line_.wrap(i + 1))];
      const float dx = b.x - a.x, dz = b.z - a.z;
      const float len2 = dx * dx + dz * dz;
      if (len2 < 1e-6f) continue;
      const float t = dg::math::clamp01(((pos.x - a.x) * dx + (pos.z - a.z) * dz) / len2);
      const float px = a.x + dx * t - pos.x, pz = a.z + dz * t - pos.z;
      const float d = px * px + pz * pz;
      if (d < bestD) {
        bestD = d;
        const float len = std::sqrt(len2);
        best.seg = i;
        best.along = t;
        // Right of (dx, dz) is (dz, -dx).
        best.lateral = ((pos.x - a.x) * dz - (pos.z - a.z) * dx) / len;
        best.s = line_.s[static_cast<size_t>(i)] + t * len;
      }
    }
    return best;
  }

  // Index of the point `metres` further along the line from arc length s.
  int pointAhead(float s, float metres) const {
    float target = std::fmod(s + metres, line_.length);
    if (target < 0.0f) target += line_.length;
    const auto it = std::upper_bound(line_.s.begin(), line_.s.end(), target);
    const int i = static_cast<int>(it - line_.s.begin()) - 1;
    return line_.wrap(std::max(0, i));
  }

  float speedAhead(float s, float from, float to) const {
    float v = 1e9f;
    for (float d = from; d <= to; d += 3.0f)
      v = std::min(v, line_.vmax[static_cast<size_t>(pointAhead(s, d))]);
    return v;
  }

  void drive(RaceCarController& car) {
    const float dt = dg::Time::deltaTime;
    const Vec3 pos = car.transform().position();
    followNearest(pos);
    const Station at = locate(pos);
    const float speed = car.Player->speed;

    // The path follows the velocity, which runs ahead of the nose into a turn: steer on it.
    Vec3 fwd = car.transform().forward();
    if (const dg::Rigidbody* rb = car.Player->CarRB.get()) {
      const Vec3 v = rb->velocity();
      if (v.x * v.x + v.z * v.z > 9.0f) fwd = v;
    }
    fwd.y = 0.0f;
    const float carHeading = headingOf(fwd);

    // Steering: the line's own curvature a moment ahead (the wheel acts a frame late), plus
    // corrections for the heading error against the line where the car is and for the sideways
    // offset. Everything is worked out as a turn rate and turned into a wheel angle through the
    // car's steering gain.
    const int here = at.seg;
    const int ref = pointAhead(at.s, kCurvatureLead * speed);
    const float headingError = turnBetween(carHeading, line_.heading[static_cast<size_t>(here)]);
    const float offsetTurn = -std::atan2(kLateralGain * at.lateral, speed + kLateralSoftening);
    float rate =
        speed * line_.kappa[static_cast<size_t>(ref)] + kHeadingGain * (headingError + offsetTurn);
    rate = dg::math::clamp(rate, -turnRate_, turnRate_);
    // anglePass is positive to the left; the rate is positive to the right.
    float wheel = dg::math::clamp(-rate / turnRate_ * 180.0f, -180.0f, 180.0f);

    // Drifting like a good player: a corner that asks for a good share of the wheel is taken in
    // one held drift. The wheel stays at least kDriftHoldWheel toward the inside from the corner's
    // entry to its exit; a line that would want less is met with the throttle instead, since
    // more speed at the same wheel widens the arc.
    const float lineWheel = -speed * line_.kappa[static_cast<size_t>(ref)] / turnRate_ * 180.0f;
    // Between corners the corrections stay under the drift's wheel, so they never flick a drift
    // on and off; a correction that keeps asking for more for a moment starts a drift instead.
    hardAsk_ = std::fabs(wheel) > kStraightWheel ? hardAsk_ + dt : 0.0f;
    const bool cornerAhead = std::fabs(lineWheel) >= kDriftEnterWheel;
    if (fumbling_) {
      // A fumbled corner: steered on the line alone, braked too much, and no drift committed
      // until the line straightens out.
      if (std::fabs(lineWheel) < kDriftExitWheel) fumbling_ = false;
    } else if (cornerSide_ == 0.0f) {
      if (speed > kDriftMinSpeed && cornerAhead) {
        cornerSide_ = lineWheel > 0.0f ? 1.0f : -1.0f;
        if (roll() < style.skill.missChance) {
          fumbling_ = true;
          cornerSide_ = 0.0f;
        }
      } else if (speed > kDriftMinSpeed && hardAsk_ > kHardAskSeconds) {
        cornerSide_ = wheel > 0.0f ? 1.0f : -1.0f;
      }
    } else if ((lineWheel * cornerSide_ < kDriftExitWheel &&
                wheel * cornerSide_ < kDriftExitWheel) ||
               speed < kDriftMinSpeed) {
      cornerSide_ = 0.0f;
    }
    // A drift that has carried the car well inside the line is let go, as a player would rather
    // than meet the inside wall; the next one waits until the car is back on the line.
    const float side = cornerSide_ != 0.0f ? cornerSide_ : (wheel > 0.0f ? 1.0f : -1.0f);
    const float inward = -at.lateral * side;
    if (cornerSide_ != 0.0f && inward > kDriftGiveUpMetres) {
      cornerSide_ = 0.0f;
      waitForLine_ = true;
    }
    if (waitForLine_) {
      if (std::fabs(at.lateral) < kDriftBackOnLineMetres)
        waitForLine_ = false;
      else
        cornerSide_ = 0.0f;
    }
    bool widen = false;
    const float hold = style.skill.driftHoldWheel;
    if (cornerSide_ != 0.0f && wheel * cornerSide_ < hold) {
      widen = true;
      wheel = cornerSide_ * hold;
    } else if (cornerSide_ == 0.0f && !fumbling_ && speed > kDriftMinSpeed - 4.0f) {
      wheel = dg::math::clamp(wheel, -kStraightWheel, kStraightWheel);
    }
    // A straight: the place for a trick, if the pilot plays one.
    const bool straight = cornerSide_ == 0.0f && !fumbling_ && speed > kDriftMinSpeed;
    if (style.trick != PilotTrick::None && straight) {
      trickClock_ += dt;
      wheel = trick(wheel);
    } else {
      trickClock_ = 0.0f;
      pressKey(0);
    }
    // The wheel is held where this decision puts it until the next (a held key drives it).
    if (keyHeld_ == 0) {
      SteeringWheelController::anglePass = wheel;
      wheel_ = wheel;
      holding_ = true;
    }

    // Pedals: the lowest planned speed just ahead, reached with a small dead band.
    float wanted = speedAhead(at.s, 0.0f, 0.35f * speed + 3.0f);
    if (widen) wanted = std::max(wanted, speed + 1.0f);
    if (fumbling_) wanted *= kFumbleSpeed;
    if (speed > wanted + 1.0f) {
      setGas(car, false);
      setBrake(car, true);
    } else if (speed < wanted - 0.5f) {
      setBrake(car, false);
      setGas(car, true);
    } else {
      setBrake(car, false);
      setGas(car, false);
    }

    // Stuck, off the road or facing the wrong way: the respawn button.
    // The line's points sit sideways of the centre points with the same index.
    float fromCentre = 1e30f;
    for (int k = -1; k <= 1; ++k) {
      const Vec3 c = track_.centre[static_cast<size_t>(track_.wrap(nearest_ + k))];
      fromCentre = std::min(
          fromCentre, std::sqrt((pos.x - c.x) * (pos.x - c.x) + (pos.z - c.z) * (pos.z - c.z)));
    }
    stuck_ = speed < 2.0f ? stuck_ + dt : 0.0f;
    off_ = fromCentre > track_.width * 0.5f + 3.0f ? off_ + dt : 0.0f;
    backwards_ = std::fabs(headingError) > 1.9f ? backwards_ + dt : 0.0f;
    cooldown_ -= dt;
    if (!steeringOnly && cooldown_ <= 0.0f && (stuck_ > 2.5f || off_ > 1.0f || backwards_ > 2.0f)) {
      dg::Log::info("autopilot: respawn (%s)", stuck_ > 2.5f ? "stuck"
                                               : off_ > 1.0f ? "off the road"
                                                             : "facing backwards");
      car.RespawnCheckPoint();
      cooldown_ = 4.0f;
      stuck_ = off_ = backwards_ = 0.0f;
    }
  }

  // The trick's wheel on a straight; `follow` is the wheel that keeps the car on the line.
  float trick(float follow) {
    switch (style.trick) {
      case PilotTrick::Snap: {
        // Across the centre within one frame, every 0.1 s; the larger flick goes the way the
        // line wants, so the car stays on the road.
        const bool left = static_cast<int>(trickClock_ / 0.1f) % 2 == 0;
        const float side = left ? 1.0f : -1.0f;
        return side * (side * follow >= 0.0f ? 89.0f : 60.0f);
      }
      case PilotTrick::Saw:
        return dg::math::clamp(
            follow + 120.0f * std::sin(trickClock_ * 1.5f * 2.0f * dg::math::kPi), -180.0f, 180.0f);
      case PilotTrick::ZigZag:
        // Past the drift angle to one side until the line asks for the other way (or a second
        // has gone), then the other side.
        if (trickClock_ > 1.0f || follow * trickSide_ < -kStraightWheel) {
          trickSide_ = -trickSide_;
          trickClock_ = 0.0f;
        }
        return trickSide_ * 75.0f;
      case PilotTrick::Keys: {
        // The arrow keys in turn, a short press each (a held key reaches full lock in a quarter
        // of a second); the key the line asks for when it asks for a good share of the wheel.
        if (trickClock_ > 0.3f) {
          trickSide_ = -trickSide_;
          trickClock_ = 0.0f;
        }
        const float side = std::fabs(follow) > 30.0f ? follow : trickSide_;
        pressKey(side > 0.0f ? 1 : -1);
        return follow;
      }
      case PilotTrick::None:
        break;
    }
    return follow;
  }

  // Holds the left (1) or right (-1) arrow key, or neither (0).
  void pressKey(int side) {
    if (side == keyHeld_) return;
    if (keyHeld_ != 0) dg::Input::injectKey(keyHeld_ > 0 ? "Left" : "Right", false);
    keyHeld_ = side;
    if (side != 0) dg::Input::injectKey(side > 0 ? "Left" : "Right", true);
  }

  // 0..1, from the pilot's own sequence.
  float roll() {
    luck ^= luck << 13;
    luck ^= luck >> 17;
    luck ^= luck << 5;
    return static_cast<float>(luck >> 8) / 16777216.0f;
  }

  void setGas(RaceCarController& car, bool on) {
    if (steeringOnly || on == gas_) return;
    gas_ = on;
    if (on)
      car.GiveGas();
    else
      car.CutGas();
  }
  void setBrake(RaceCarController& car, bool on) {
    if (steeringOnly || on == braking_) return;
    braking_ = on;
    if (on)
      car.StartBrake();
    else
      car.EndBrake();
  }

  // A fumbled corner is taken this much slower than planned.
  static constexpr float kFumbleSpeed = 0.8f;
  // Metres kept between the racing line and the road's edge.
  static constexpr float kEdgeMargin = 2.5f;
  // Shares of the car's turn rate and brake that the speed plan counts on (the rest is reserve
  // for corrections).
  static constexpr float kTurnShare = 0.7f;
  static constexpr float kBrakeShare = 0.8f;
  // Seconds ahead at which the steering reads the line's curvature.
  static constexpr float kCurvatureLead = 0.1f;
  // Turn rate per radian of heading error, 1/s.
  static constexpr float kHeadingGain = 3.0f;
  // Sideways correction: atan(gain * offset / (speed + softening)) radians of heading.
  static constexpr float kLateralGain = 2.5f;
  static constexpr float kLateralSoftening = 4.0f;
  // Wheel degrees (of 180) the line must ask for before the pilot commits to a drift, below
  // which it lets the drift go, and the least it holds while drifting: the car drifts from 54.
  static constexpr float kDriftEnterWheel = 40.0f;
  static constexpr float kDriftExitWheel = 28.0f;
  static constexpr float kDriftHoldWheel = 58.0f;
  // Metres inside the line at which a drift is given up, and back on it when the next may start.
  static constexpr float kDriftGiveUpMetres = 1.8f;
  static constexpr float kDriftBackOnLineMetres = 0.6f;
  // Most wheel the pilot gives outside a drift, and how long a correction may ask for more
  // before the pilot drifts instead.
  static constexpr float kStraightWheel = 48.0f;
  static constexpr float kHardAskSeconds = 0.15f;
  // A drift ends below 20 m/s.
  static constexpr float kDriftMinSpeed = 22.0f;

  TrackData track_;
  RacingLine line_;
  dg::Scene* scene_ = nullptr;
  int sceneIndex_ = -1;
  bool loaded_ = false;
  bool released_ = false;
  bool planned_ = false;
  bool gas_ = false;
  bool braking_ = false;
  int nearest_ = 0;
  float turnRate_ = 1.0f;
  float cornerSide_ = 0.0f;
  float hardAsk_ = 0.0f;
  float wheel_ = 0.0f;  // the wheel angle of the last decision, held until the next
  bool holding_ = false;
  bool waitForLine_ = false;  // +1 holding a drift through a left-hander, -1 a right-hander
  bool fumbling_ = false;
  float trickClock_ = 0.0f;
  float trickSide_ = 1.0f;
  int keyHeld_ = 0;
  float stuck_ = 0.0f, off_ = 0.0f, backwards_ = 0.0f, cooldown_ = 0.0f;
};

}  // namespace

std::optional<PilotStyle> pilotStyle(std::string_view name) {
  // The good pilot's pace is the one the demo race was tuned at: 34 m/s in a car of level 1 (a
  // steady pace rather than flat out, keeping a reserve of grip for the bots' shoves).
  const float kGoodShare = PilotSkill{}.cruiseShare;
  PilotStyle s;
  if (!name.empty()) s.name = std::string(name);
  if (name == "good" || name.empty()) return s;
  if (name == "novice") {
    s.skill = {"novice", kGoodShare * 0.85f, 56.0f, 0.85f, 0.35f};
    return s;
  }
  if (name == "fast") {
    s.skill = {"fast", kGoodShare * 1.2f, 62.0f, 1.1f, 0.0f};
    return s;
  }
  static constexpr std::pair<std::string_view, PilotTrick> kTricks[] = {
      {"snap", PilotTrick::Snap},
      {"saw", PilotTrick::Saw},
      {"zigzag", PilotTrick::ZigZag},
      {"keys", PilotTrick::Keys}};
  for (const auto& [n, t] : kTricks)
    if (name == n) {
      s.trick = t;
      return s;
    }
  return std::nullopt;
}

void installAutopilot(dg::Engine& engine, bool steeringOnly, const PilotStyle& style) {
  auto pilot = std::make_shared<Pilot>();
  pilot->steeringOnly = steeringOnly;
  pilot->style = style;
  if (engine.options().seedGiven)
    pilot->luck ^= static_cast<uint32_t>(engine.options().seed * 2654435761u);
  if (pilot->luck == 0) pilot->luck = 1;
  // It drives at the physics' rate, before each step, as the car's motor does: a pilot that
  // looked once a frame would steer twice as often at 120 Hz as at 60 and half as often at 30,
  // and win or lose a race by the display it ran on.
  engine.addFixedStepHook([pilot] { pilot->tick(); });
  engine.addFrameHook([pilot] { pilot->holdWheel(); });
  dg::Log::info("autopilot: driving the player's car (%s)", style.name.c_str());
}

}  // namespace content
