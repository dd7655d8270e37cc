/*
 * At Start, makes the car's engine source the sound manager's MotorBox, then switches itself off.
 */
#include "content/audio/MotorBoxHandOff.h"

#include "Assets/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace content {

void MotorBoxHandOff::Start() {
  SoundManager* sound = SoundManager::instance.get();
  dg::AudioSource* source = motor.get();
  // A manager from another scene must not be given this scene's source.
  if (sound && source && &sound->gameObject().scene() == &gameObject().scene())
    sound->MotorBox = source;
  setEnabled(false);
}

}  // namespace content
