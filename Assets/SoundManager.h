#pragma once
// The scene's player of short interface and race sounds: two one-shot channels, and the music
// and engine sources other components reach through it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class AudioClip;
class AudioSource;
}  // namespace dg

class SoundManager : public dg::Component {
 public:
  static inline dg::Ref<SoundManager> instance;

  dg::Ref<dg::AudioSource> MusicBox;
  dg::Ref<dg::AudioSource> SoundEffect;
  dg::Ref<dg::AudioSource> SoundEffect2;
  dg::Ref<dg::AudioSource> MotorBox;
  dg::Ref<dg::AudioClip> CheckPoint;
  dg::Ref<dg::AudioClip> Pass;
  dg::Ref<dg::AudioClip> Passed;
  dg::Ref<dg::AudioClip> Para;
  dg::Ref<dg::AudioClip> Button;
  dg::Ref<dg::AudioClip> UpgradeCar;
  dg::Ref<dg::AudioClip> Deny;
  dg::Ref<dg::AudioClip> Change;

  void Awake() override;
  /// Uploads the effect clips and binds them to voices (load time).
  void prepareClips();
  /// Stops whatever plays on SoundEffect, then plays the clip once on it.
  void PlaySound(dg::AudioClip* audio);
  /// The same on SoundEffect2.
  void PlaySound2(dg::AudioClip* audio);
};
