#include "Assets/SoundManager.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

void SoundManager::Awake() {
  instance = this;
  prepareClips();
}

void SoundManager::prepareClips() {
  // Uploaded and bound to voices at load: a first gate, rank change or coin in the race then
  // costs the sound library nothing.
  for (const dg::Ref<dg::AudioClip>* c :
       {&CheckPoint, &Pass, &Passed, &Para, &Button, &UpgradeCar, &Deny, &Change})
    dg::Audio::prepare(c->get());
}

void SoundManager::PlaySound(dg::AudioClip* audio) {
  dg::AudioSource* channel = SoundEffect.get();
  if (!channel || !audio) return;
  channel->stop();
  channel->playOneShot(audio);
}

void SoundManager::PlaySound2(dg::AudioClip* audio) {
  dg::AudioSource* channel = SoundEffect2.get();
  if (!channel || !audio) return;
  channel->stop();
  channel->playOneShot(audio);
}
