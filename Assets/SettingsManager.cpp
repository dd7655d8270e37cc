#include "Assets/SettingsManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Assets/AdManager.h"
#include "Assets/GameManager.h"
#include "Assets/SceneNavigator.h"
#include "Assets/SoundManager.h"
#include "Assets/StoreKeys.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

// A stored volume that is not a number (written from outside the game) reads as full volume.
float readVolume(const dg::FloatKey& key) {
  const float v = dg::Prefs::get(key);
  if (std::isfinite(v)) return v;
  dg::Log::warning("SettingsManager: stored %s is not a number, using 1", key.c_str());
  return 1.0f;
}

// True once the scene's navigator has started to leave: its overlay takes the touches then.
bool leavingScene(const dg::Scene& scene) {
  const SceneNavigator* nav = scene.findFirst<SceneNavigator>(true);
  const dg::PanelGroup* overlay = nav ? nav->loadingCanvasGroup.get() : nullptr;
  return overlay && overlay->blocksRaycasts;
}

// The race of this scene has ended (the flag outlives the race; its manager does not).
bool raceOver() {
  return GameManager::instance && GameManager::RaceFinished;
}

void playButton() {
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlaySound(sm->Button.get());
}

}  // namespace

float SettingsManager::sliderToDecibels(float normalizedValue) {
  if (std::isnan(normalizedValue) || normalizedValue < 0.0f) return -80.0f;
  return std::min(normalizedValue, 1.0f) * 80.0f - 80.0f;
}

void SettingsManager::Start() {
  if (dg::Text* t = MoneyText.get()) t->setText(std::to_string(dg::Prefs::get(StoreKeys::Money)));
  if (!audioMixer)
    dg::Log::warning("SettingsManager: no audio mixer, the volume sliders change nothing");

  masterSliderValue = readVolume(StoreKeys::MasterVolume);
  musicSliderValue = readVolume(StoreKeys::MusicVolume);
  motorSliderValue = readVolume(StoreKeys::MotorVolume);
  effectSliderValue = readVolume(StoreKeys::EffectVolume);

  // Setting a slider may run its Change...Volume, which stores and applies the same value.
  if (dg::Slider* s = MasterSlider.get()) s->setValue(masterSliderValue);
  if (dg::Slider* s = MusicSlider.get()) s->setValue(musicSliderValue);
  if (dg::Slider* s = MotorSlider.get()) s->setValue(motorSliderValue);
  if (dg::Slider* s = EffectSlider.get()) s->setValue(effectSliderValue);

  ApplyMasterVolume(masterSliderValue);
  ApplyMusicVolume(musicSliderValue);
  ApplyMotorVolume(motorSliderValue);
  ApplyEffectVolume(effectSliderValue);
}

void SettingsManager::Update() {
  // The race's end takes the screen: the gear's pills do not stay over the result.
  if (raceOver() && isPanelOpen) ShutButtonPanel();
  // A full-screen ad holds the game on its own and gives the clock back when it closes: a pause
  // taken under it would be undone by the close, leaving the card up over a running race.
  const AdManager* ads = AdManager::instance.get();
  if (ads && ads->covering()) return;
  // Sent to the background (phone app switch, hidden page): back into the pause panel.
  if (dg::Input::appHidden() && !paused_ && !leavingScene(gameObject().scene())) StopGame();
  // Desktop: Escape opens and closes the pause.
  if (dg::Input::getKeyDown("Escape")) {
    if (paused_) ResumeGame();
    // A pause while the loading overlay fades in would hold the scene change until Escape
    // came again, behind an overlay that hides the pause panel.
    else if (!leavingScene(gameObject().scene()))
      StopGame();
  }
}

void SettingsManager::OnDestroy() {
  panelTween.kill();
  // A pause must not outlive its scene: the next one would start frozen.
  if (paused_ && dg::Time::timeScale == 0.0f) dg::Time::timeScale = 1.0f;
  paused_ = false;
}

void SettingsManager::ChangeMasterVolume() {
  dg::Slider* s = MasterSlider.get();
  if (!s) return;
  masterSliderValue = s->value();
  dg::Prefs::set(StoreKeys::MasterVolume, masterSliderValue);
  ApplyMasterVolume(masterSliderValue);
}

void SettingsManager::ChangeMusicVolume() {
  dg::Slider* s = MusicSlider.get();
  if (!s) return;
  musicSliderValue = s->value();
  dg::Prefs::set(StoreKeys::MusicVolume, musicSliderValue);
  ApplyMusicVolume(musicSliderValue);
}

void SettingsManager::ChangeMotorVolume() {
  dg::Slider* s = MotorSlider.get();
  if (!s) return;
  motorSliderValue = s->value();
  dg::Prefs::set(StoreKeys::MotorVolume, motorSliderValue);
  ApplyMotorVolume(motorSliderValue);
}

void SettingsManager::ChangeEffectVolume() {
  dg::Slider* s = EffectSlider.get();
  if (!s) return;
  effectSliderValue = s->value();
  dg::Prefs::set(StoreKeys::EffectVolume, effectSliderValue);
  ApplyEffectVolume(effectSliderValue);
}

void SettingsManager::ButtonPanelToggle() {
  if (raceOver() && !isPanelOpen) return;  // the result screen has the only way on
  playButton();
  panelTween.kill();
  if (dg::RectTransform* panel = ButtonPanel.get()) {
    const float width = isPanelOpen ? 0.0f : kOpenPanelWidth;
    dg::Ref<dg::RectTransform> ref = panel;
    panelTween = dg::Tween::floatTo(
        panel, [ref] { return ref ? ref->sizeDelta().x : 0.0f; },
        [ref](float w) {
          if (dg::RectTransform* r = ref.get()) r->setSizeDelta({w, r->sizeDelta().y});
        },
        width, kPanelSeconds);
    panelTween.setRealTime(true);
  }
  isPanelOpen = !isPanelOpen;
}

void SettingsManager::ShutButtonPanel() {
  if (!isPanelOpen) return;
  // At once: the card it would stand over appears at once too.
  panelTween.kill();
  if (dg::RectTransform* panel = ButtonPanel.get())
    panel->setSizeDelta({0.0f, panel->sizeDelta().y});
  isPanelOpen = false;
}

void SettingsManager::StopGame() {
  playButton();
  dg::Time::timeScale = 0.0f;
  if (!paused_) dimMusic(true);
  paused_ = true;
  if (dg::GameObject* panel = SettingsPanel.get()) panel->setActive(true);
}

void SettingsManager::ResumeGame() {
  dg::Time::timeScale = 1.0f;
  if (paused_) dimMusic(false);
  paused_ = false;
  if (dg::GameObject* panel = SettingsPanel.get()) panel->setActive(false);
}

void SettingsManager::dimMusic(bool dim) {
  // The music goes on under the pause card, softer; the car's own voices hold (CarVoice).
  // Undone by the same factor, so a change made meanwhile (the race end halves the music) stays.
  SoundManager* sound = SoundManager::instance.get();
  dg::AudioSource* music = sound ? sound->MusicBox.get() : nullptr;
  if (dim) {
    dimmedMusic_ = music;
    if (music) music->setVolume(music->volume() * kPausedMusic);
  } else if (dg::AudioSource* was = dimmedMusic_.get()) {
    was->setVolume(std::min(1.0f, was->volume() / kPausedMusic));
    dimmedMusic_ = nullptr;
  }
}

void SettingsManager::ApplyMasterVolume(float normalizedValue) {
  apply("Master", normalizedValue);
}
void SettingsManager::ApplyMusicVolume(float normalizedValue) {
  apply("MusicVolume", normalizedValue);
}
void SettingsManager::ApplyMotorVolume(float normalizedValue) {
  apply("MotorVolume", normalizedValue);
}
void SettingsManager::ApplyEffectVolume(float normalizedValue) {
  apply("EffectVolume", normalizedValue);
}

void SettingsManager::apply(const char* parameter, float normalizedValue) {
  if (audioMixer) audioMixer->setFloat(parameter, sliderToDecibels(normalizedValue));
}
