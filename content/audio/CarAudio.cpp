// The car audio of a track scene: the manager with its engine and screech sources.
#include "Assets/CarAudioManager.h"
#include "Assets/SoundManager.h"
#include "content/audio/CarSounds.h"
#include "content/audio/MotorBoxHandOff.h"
#include "content/tracks/TrackRefs.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace content {
namespace {

// Engine under the music, screech on top of the engine when it fades in.
constexpr float kMotorVolume = 0.55f;

}  // namespace

void buildCarAudio(TrackRefs& refs) {
  if (!refs.scene) return;
  if (!refs.playerRecord)
    dg::Log::warning("car audio: no player car record; the engine pitch stays put");
  const CarSounds& clips = carSounds();
  dg::GameObject* go = refs.scene->createObject("CarAudio");

  dg::AudioSourceDesc motor;
  motor.clip = clips.Engine;
  motor.loop = true;
  motor.volume = kMotorVolume;
  motor.group = dg::AudioGroup::Motor;
  dg::AudioSourceDesc tires;
  tires.clip = clips.Screech;
  tires.loop = true;
  tires.volume = 0.0f;
  tires.group = dg::AudioGroup::Effect;

  auto* audio = go->addComponent<CarAudioManager>();
  audio->Player = refs.playerRecord;
  audio->Motor = go->addComponent<dg::AudioSource>(motor);
  audio->Tires = go->addComponent<dg::AudioSource>(tires);
  go->addComponent<MotorBoxHandOff>()->motor = audio->Motor;
  refs.carAudio = audio;
}

}  // namespace content
