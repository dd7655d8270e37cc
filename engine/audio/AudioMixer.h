#pragma once
#include <string_view>

namespace dg {

/// Mixer groups. Master sits above the other three: a source's gain is its volume times its
/// group's gain times the master gain.
enum class AudioGroup { Master, Music, Motor, Effect };
inline constexpr int kAudioGroupCount = 4;

/// The game's mixer: one attenuation in decibels per group, exposed as the float parameters
/// "Master", "MusicVolume", "MotorVolume" and "EffectVolume". Each applies as a gain of
/// 10^(dB/20); -80 dB and below is silence. Main thread only.
class AudioMixer {
 public:
  /// Lowest attenuation; at or below this a group is silent.
  static constexpr float kMinDecibels = -80.0f;
  /// Highest boost accepted; larger values are clamped.
  static constexpr float kMaxDecibels = 20.0f;

  /// Sets an exposed parameter, in decibels (clamped to -80..20). An unknown name is a failed
  /// check; not-a-number fails the test build and in a player's changes nothing (false).
  bool setFloat(std::string_view name, float decibels);
  /// Reads an exposed parameter into out (decibels); false for an unknown name.
  bool getFloat(std::string_view name, float& out) const;

  /// The group's own attenuation, decibels.
  float decibels(AudioGroup group) const { return db_[static_cast<int>(group)]; }
  /// Linear gain a source of this group plays at (group gain times master gain), 0..10.
  float gain(AudioGroup group) const;
  /// Every parameter back to 0 dB.
  void reset();

  /// 10^(dB/20), with -80 dB and below mapped to exactly 0.
  static float decibelsToGain(float decibels);

 private:
  float db_[kAudioGroupCount] = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace dg
