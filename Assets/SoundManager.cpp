#include "Assets/SoundManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

void SoundManager::Awake() {
  instance = this;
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
