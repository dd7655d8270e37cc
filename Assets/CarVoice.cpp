#include "Assets/CarVoice.h"

#include <algorithm>
#include <cmath>

#include "Assets/CarAudioManager.h"
#include "Assets/DriftTraces.h"
#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr float kHalfPi = 1.5707963f;

float approach(float from, float to, float rate, float dt) {
  return from + (to - from) * std::clamp(dt * rate, 0.0f, 1.0f);
}

float smoothstep(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

}  // namespace

int EngineGears::select(float t) {
  if (!(t >= 0.0f)) t = 0.0f;
  if (gear < kGears - 1 && t >= kTop[gear]) {
    while (gear < kGears - 1 && t >= kTop[gear]) ++gear;
    return 1;
  }
  if (gear > 0 && t < kTop[gear - 1] - kDownshiftMargin) {
    while (gear > 0 && t < kTop[gear - 1] - kDownshiftMargin) --gear;
    return -1;
  }
  return 0;
}

float EngineGears::revs(float t) const {
  const float lo = gear == 0 ? 0.0f : kTop[gear - 1];
  const float u = std::clamp((t - lo) / (kTop[gear] - lo), 0.0f, 1.0f);
  const float start = gear == 0 ? 1.0f : kLow;
  return start + (kHigh - start) * u;
}

void CarVoice::Start() {
  CarAudioManager* a = audio.get();
  dg::AudioSource* coast = Coast.get();
  if (!a || !coast) return;
  // Started with the engine and played at its rate, so the two loops run side by side.
  if (dg::AudioSource* motor = a->Motor.get(); motor && motor->isPlaying()) {
    coast->setLoop(true);
    coast->setPitch(motor->pitch());
    coast->play();
  }
  heard_ = a->pitch();
}

void CarVoice::OnDisable() {
  if (held_) holdVoices(false);
}

void CarVoice::holdVoices(bool hold) {
  held_ = hold;
  CarAudioManager* a = audio.get();
  for (dg::AudioSource* s :
       {a ? a->Motor.get() : nullptr, a ? a->Tires.get() : nullptr, Coast.get()}) {
    if (!s) continue;
    if (hold)
      s->pause();
    else
      s->unPause();
  }
}

void CarVoice::LateUpdate() {
  // Game time standing still (the pause, the settings card over a race, an ad): the car's
  // voices hold their place and go on from it.
  const bool still = dg::Time::timeScale == 0.0f;
  if (still != held_) holdVoices(still);
  if (still) return;
  const float dt = dg::Time::unscaledDeltaTime;
  shapeEngine(dt);
  shapeScreech(dt);
}

void CarVoice::shapeEngine(float dt) {
  CarAudioManager* a = audio.get();
  dg::AudioSource* motor = a ? a->Motor.get() : nullptr;
  if (!motor) return;
  const bool finished = GameManager::RaceFinished && GameManager::instance;
  float loadTarget = 0.0f;
  if (!finished) {
    const float range = a->maxPitch - a->minPitch;
    const float t =
        range > 0.0f ? std::clamp((a->pitch() - a->minPitch) / range, 0.0f, 1.0f) : 0.0f;
    if (gears_.select(t) > 0) lift_ = 0.2f;
    // Quick enough to hear as a shift, slow enough not to click.
    revs_ = approach(revs_, gears_.revs(t), 14.0f, dt);
    heard_ = a->pitch() * revs_;
    const RaceCarController* car = RaceCarController::instance.get();
    const bool gas = car && car->isActiveAndEnabled() && car->gas != 0;
    lift_ = std::max(0.0f, lift_ - dt);
    loadTarget = gas && lift_ <= 0.0f ? 1.0f : 0.0f;
  } else {
    // The race manager winds Motor down (its pitch is left to it) while the load falls away,
    // so it fades out; the coasting voice follows the wind-down and settles at an idle
    // instead of a rumble.
    heard_ = std::max(motor->pitch(), idlePitch);
  }
  load_ = approach(load_, loadTarget, loadTarget > load_ ? 8.0f : 5.0f, dt);
  const float level = finished ? idleLevel : 0.72f + 0.28f * load_;
  if (!finished) motor->setPitch(heard_);
  motor->setVolume(motorVolume * level * std::sin(load_ * kHalfPi));
  if (dg::AudioSource* coast = Coast.get()) {
    coast->setPitch(heard_);
    coast->setVolume(motorVolume * level * std::cos(load_ * kHalfPi));
  }
}

void CarVoice::shapeScreech(float dt) {
  CarAudioManager* a = audio.get();
  dg::AudioSource* tires = a ? a->Tires.get() : nullptr;
  if (!tires) return;
  // How far the car slides: silent at the angle that starts a drift, full some 15 degrees on,
  // and quieter at low speed.
  float target = 0.0f;
  const PlayerSO* player = a->Player;
  const RaceCarController* car = RaceCarController::instance.get();
  if (player && player->isDrifting && car && car->MainCar) {
    const dg::Rigidbody* body = player->CarRB.get();
    const dg::Vec3 velocity = body ? body->velocity() : dg::Vec3(0.0f);
    const float angle = DriftTraces::driftAngle(velocity, car->MainCar->forward());
    target = smoothstep((angle - player->minDriftAngle) / 15.0f) *
             std::clamp((player->speed - 12.0f) / 12.0f, 0.0f, 1.0f);
  }
  slide_ = approach(slide_, target, target > slide_ ? 10.0f : 6.0f, dt);
  // The fade in and out and the pitch glide of the drift calls stay as they are; the slide
  // scales them. Whatever they set since our last write becomes the new base.
  if (tires->volume() != tireVolumeWritten_) tireVolumeBase_ = tires->volume();
  if (tires->pitch() != tirePitchWritten_) tirePitchBase_ = tires->pitch();
  tires->setVolume(tireVolumeBase_ * screechVolume * slide_);
  // The drift calls' pitch glide (down over a drift, up at its end) is kept but narrowed, so
  // the slide rather than the clock sets how high the tyres sing.
  tires->setPitch((1.0f + 0.4f * (tirePitchBase_ - 1.0f)) * (0.9f + 0.22f * slide_));
  tireVolumeWritten_ = tires->volume();
  tirePitchWritten_ = tires->pitch();
}
