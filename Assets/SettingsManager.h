#pragma once
// The settings of the garage and the race: four volume sliders mapped onto the mixer, a button
// panel that slides open and shut, the pause panel that stops and resumes game time (Escape
// toggles it on desktop) and a money label.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace dg {
class AudioMixer;
class AudioSource;
class GameObject;
class RectTransform;
class Slider;
class Text;
}  // namespace dg

class SettingsManager : public dg::Component {
 public:
  dg::Ref<dg::Slider> MasterSlider;
  dg::Ref<dg::Slider> MusicSlider;
  dg::Ref<dg::Slider> MotorSlider;
  dg::Ref<dg::Slider> EffectSlider;
  /// The game's mixer (dg::Audio::mixer(), which lives for the whole program).
  dg::AudioMixer* audioMixer = nullptr;
  dg::Ref<dg::GameObject> SettingsPanel;
  dg::Ref<dg::Text> MoneyText;
  /// Its width is tweened between 0 (shut) and 500 (open).
  dg::Ref<dg::RectTransform> ButtonPanel;

  float masterSliderValue = 0.0f;
  float musicSliderValue = 0.0f;
  float motorSliderValue = 0.0f;
  float effectSliderValue = 0.0f;
  bool isPanelOpen = false;
  dg::TweenHandle panelTween;

  /// Width of the open button panel, reference px.
  static constexpr float kOpenPanelWidth = 500.0f;
  /// Seconds the button panel takes to open or shut, real time.
  static constexpr float kPanelSeconds = 0.5f;
  /// The music's share of its volume while the game is paused.
  static constexpr float kPausedMusic = 0.5f;

  /// Slider value -> mixer decibels: -80 below 0, otherwise min(value, 1) * 80 - 80.
  static float sliderToDecibels(float normalizedValue);

  void ChangeMasterVolume();
  void ChangeMusicVolume();
  void ChangeMotorVolume();
  void ChangeEffectVolume();
  void ButtonPanelToggle();
  /// Shuts an open button panel at once, without a sound (nothing when it is shut).
  void ShutButtonPanel();
  /// Pauses (time scale 0) and shows SettingsPanel.
  void StopGame();
  /// Time scale back to 1 and hides SettingsPanel.
  void ResumeGame();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ApplyMasterVolume(float normalizedValue);
  void ApplyMusicVolume(float normalizedValue);
  void ApplyMotorVolume(float normalizedValue);
  void ApplyEffectVolume(float normalizedValue);
  void apply(const char* parameter, float normalizedValue);
  void dimMusic(bool dim);
  bool paused_ = false;
  dg::Ref<dg::AudioSource> dimmedMusic_;
};
