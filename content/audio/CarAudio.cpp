// The car audio of a track scene: the manager with its engine and screech sources.
#include "Assets/CarAudioManager.h"
#include "Assets/CarVoice.h"
#include "Assets/SoundManager.h"
#include "Assets/StoreKeys.h"
#include "content/audio/CarSounds.h"
#include "content/audio/MotorBoxHandOff.h"
#include "content/tracks/TrackRefs.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"

namespace content {
namespace {

// Engine over the music, the screech on top of the engine at the widest slide.
constexpr float kMotorVolume = 0.36f;
constexpr float kScreechVolume = 0.5f;

}  // namespace

void buildCarAudio(TrackRefs& refs) {
  // With no scene, refs.carAudio keeps whatever it held before.
  if (!refs.scene) return;
  if (!refs.playerRecord)
    dg::Log::warning("car audio: no player car record; the engine pitch stays put");
  // carSounds clamps the number, so a stored 7 gets the engine of car 3; the reference points into
  // a static store and outlives this scene.
  const CarSounds& clips = carSounds(dg::Prefs::get(StoreKeys::SelectedCar));
  dg::GameObject* go = refs.scene->createObject("CarAudio");

  dg::AudioSourceDesc motor;
  motor.clip = clips.Engine;
  motor.loop = true;
  motor.volume = kMotorVolume;
  motor.group = dg::AudioGroup::Motor;
  dg::AudioSourceDesc tires;
  tires.clip = clips.Screech;
  tires.loop = true;
  // The screech loop starts silent; its full level, kScreechVolume, goes to CarVoice below.
  tires.volume = 0.0f;
  tires.group = dg::AudioGroup::Effect;

  auto* audio = go->addComponent<CarAudioManager>();
  audio->Player = refs.playerRecord;
  audio->Motor = go->addComponent<dg::AudioSource>(motor);
  audio->Tires = go->addComponent<dg::AudioSource>(tires);
  // Copied after motor is filled in, so the coasting loop shares its looping, volume and group,
  // and only the clip differs.
  dg::AudioSourceDesc coast = motor;
  coast.clip = clips.EngineCoast;
  auto* voice = go->addComponent<CarVoice>();
  voice->audio = audio;
  voice->Coast = go->addComponent<dg::AudioSource>(coast);
  voice->motorVolume = kMotorVolume;
  voice->screechVolume = kScreechVolume;
  // The hand-off gets the on-load source, not Coast, and waits for Start because the sound manager
  // does not exist yet at this point.
  go->addComponent<MotorBoxHandOff>()->motor = audio->Motor;
  refs.carAudio = audio;
}

}  // namespace content
