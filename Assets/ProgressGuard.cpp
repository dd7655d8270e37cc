/*
 * Shows a panel when the preference store is not loaded, and lets the player retry the read.
 */
#include "Assets/ProgressGuard.h"

#include "Assets/SceneNavigator.h"
#include "Assets/SoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

void ProgressGuard::Start() {
  if (dg::GameObject* p = Panel.get()) p->setActive(!dg::Prefs::loaded());
}

void ProgressGuard::Retry() {
  SoundManager* sm = SoundManager::instance.get();
  // A failed retry leaves the panel up, so the button can be pressed again.
  if (!dg::Prefs::retry()) {
    dg::Log::info("progress still cannot be loaded");
    if (sm) sm->PlaySound(sm->Deny.get());
    return;
  }
  if (sm) sm->PlaySound(sm->Button.get());
  // Hidden here, so the panel goes even without a navigator.
  if (dg::GameObject* p = Panel.get()) p->setActive(false);
  // Everything on screen was read from defaults: the garage starts again from the store.
  if (SceneNavigator* nav = navigator.get()) nav->ResetScene();
}
