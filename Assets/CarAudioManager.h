#pragma once
// The player's car in a track scene: the engine loop, whose pitch follows the car's speed every
// frame, and the tyre screech loop, which fades in with a falling pitch while the car drifts and
// fades out with a rising pitch when the drift ends. DriftTraces is its only caller.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"

namespace dg {
class AudioSource;
}
class PlayerSO;

class CarAudioManager : public dg::Component {
 public:
  /// The live manager of the current scene; a second one removes its own object when created.
  static inline dg::Ref<CarAudioManager> instance;

  /// The player car record; speed and maxSpeed are read. Must outlive the component (it is the
  /// run's one record, PlayerSO::asset()).
  PlayerSO* Player = nullptr;
  dg::Ref<dg::AudioSource> Motor;
  dg::Ref<dg::AudioSource> Tires;
  float minPitch = 0.8f;      ///< engine pitch at a standstill
  float maxPitch = 1.5f;      ///< engine pitch at maxSpeed and above
  float minPitchTire = 0.7f;  ///< screech pitch aimed at while drifting
  float maxPitchTire = 1.2f;  ///< screech pitch aimed at when a drift ends
  float pitchSpeed = 5.0f;    ///< per second: how fast the engine pitch follows its target
  dg::TweenHandle tirePitchTween;

  void Awake() override;
  void Start() override;
  void Update() override;

  /// The engine pitch step, once a frame (game time: it freezes while the game is paused).
  void HandleMotorSound();
  void OnDriftStart();
  void OnDriftEnd();
  /// Fades the Tires volume to targetVolume over duration seconds of real time. The first
  /// step runs inside the call that starts it.
  dg::Routine Volumer(float targetVolume, float duration);

  /// The engine pitch last applied.
  float pitch() const { return currentPitch; }

 private:
  void tweenTirePitch(float target, float duration);
  float currentPitch = 1.0f;
};
