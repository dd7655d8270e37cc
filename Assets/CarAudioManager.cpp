#include "Assets/CarAudioManager.h"

#include <cmath>

#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

void CarAudioManager::Awake() {
  if (CarAudioManager* live = instance.get(); live && live != this && !live->destroyed()) {
    dg::Log::warning("car audio: a second manager on '%s'; removing it",
                     gameObject().name().c_str());
    dg::GameObject::destroy(&gameObject());
    return;
  }
  instance = this;
}

void CarAudioManager::Start() {
  if (instance.get() != this) return;  // a duplicate on its way out stays silent
  if (dg::AudioSource* motor = Motor.get()) {
    motor->setLoop(true);
    motor->play();
  }
  if (dg::AudioSource* tires = Tires.get()) {
    tires->setLoop(true);
    tires->setVolume(0.0f);
    dg::Audio::prepare(tires->clip());  // first heard at the first drift, in the race
  }
}

void CarAudioManager::Update() {
  if (instance.get() != this) return;
  // Once the race is over the race manager winds the engine down; the pitch step would undo
  // that every frame, so it hands the pitch over and picks it up where the wind-down left it.
  if (GameManager::RaceFinished && GameManager::instance) {
    if (dg::AudioSource* motor = Motor.get()) currentPitch = motor->pitch();
    return;
  }
  HandleMotorSound();
}

void CarAudioManager::HandleMotorSound() {
  dg::AudioSource* motor = Motor.get();
  if (!motor || !Player) return;
  const float speed = Player->speed;
  const float top = Player->maxSpeed;
  float t;
  if (top > 0.0f && std::isfinite(top)) {
    t = speed / top;
  } else {
    // No top speed to measure against: rest or flat out, never a division by zero.
    static bool logged = false;
    if (!logged) {
      logged = true;
      dg::Log::warning(
          "car audio: maxSpeed %g is not a positive number; engine pitch held at its ends", top);
    }
    t = speed > 0.0f ? 1.0f : 0.0f;
  }
  if (!(t > 0.0f)) t = 0.0f;  // also a speed that is not a number
  if (t > 1.0f) t = 1.0f;
  const float target = minPitch + (maxPitch - minPitch) * t;
  // 5/60 of the gap a frame at 60 Hz with the defaults; as fast in game time at other rates.
  float k = dg::math::kFrame60 * pitchSpeed;
  if (!(k > 0.0f)) k = 0.0f;
  if (k > 1.0f) k = 1.0f;
  k = dg::math::frameEase(k, dg::Time::deltaTime);
  const float next = currentPitch + (target - currentPitch) * k;
  if (!std::isfinite(next)) return;  // a pitch range that is not a number leaves the pitch alone
  currentPitch = next;
  motor->setPitch(currentPitch);
}

void CarAudioManager::tweenTirePitch(float target, float duration) {
  dg::AudioSource* tires = Tires.get();
  tirePitchTween = dg::Tween::floatTo(
      tires, [tires] { return tires->pitch(); }, [tires](float p) { tires->setPitch(p); }, target,
      duration);
}

void CarAudioManager::OnDriftStart() {
  if (!Tires) return;
  stopAllRoutines();
  tirePitchTween.kill();
  const float r = dg::Random::range(-0.1f, 0.1f);
  tweenTirePitch(minPitchTire + r, 2.0f);
  startRoutine(Volumer(1.0f, 0.3f));
  if (dg::AudioSource* tires = Tires.get(); tires && !tires->isPlaying()) tires->play();
}

void CarAudioManager::OnDriftEnd() {
  if (!Tires) return;
  stopAllRoutines();
  tirePitchTween.kill();
  const float r = dg::Random::range(-0.1f, 0.1f);
  tweenTirePitch(maxPitchTire + r, 0.3f);
  startRoutine(Volumer(0.0f, 0.3f));
}

dg::Routine CarAudioManager::Volumer(float targetVolume, float duration) {
  if (!Tires) co_return;
  float elapsed = 0.0f;
  const float start = Tires->volume();
  while (elapsed < duration) {
    elapsed += dg::Time::unscaledDeltaTime;
    float f = elapsed / duration;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    dg::AudioSource* tires = Tires.get();
    if (!tires) co_return;
    tires->setVolume(start + (targetVolume - start) * f);
    co_await dg::nextFrame();
  }
  if (dg::AudioSource* tires = Tires.get()) tires->setVolume(targetVolume);
}
