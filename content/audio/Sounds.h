#pragma once
// Synthesised clips of the sound-effect player. Made once per run and kept for its whole life.
namespace dg {
class AudioClip;
class Scene;
}  // namespace dg
class SoundManager;

namespace content {

struct RaceSounds {
  dg::AudioClip* CheckPoint = nullptr;  ///< countdown tick and gate chime
  dg::AudioClip* Pass = nullptr;        ///< moved up a place
  dg::AudioClip* Passed = nullptr;      ///< lost a place
  dg::AudioClip* Para = nullptr;        ///< coin tick
  dg::AudioClip* Button = nullptr;
  dg::AudioClip* UpgradeCar = nullptr;
  dg::AudioClip* Deny = nullptr;
  dg::AudioClip* Change = nullptr;
};

/// The clips, synthesised on first use.
const RaceSounds& raceSounds();

/// The music loop of the garage (race false) or of the races (content/audio/Music.h), made on
/// first use and kept for the run.
dg::AudioClip* musicClip(bool race);

/// The scene's sound-effect player "SoundManager": the music loop, two effect channels, every
/// clip, and on tracks the looping engine source the race end winds down.
SoundManager* addSoundManager(dg::Scene& scene, float musicVolume, bool withMotor);

}  // namespace content
