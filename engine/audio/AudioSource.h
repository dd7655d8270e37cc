#pragma once
#include <array>
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace dg {

/// How a source starts out; every field has a usable default.
struct AudioSourceDesc {
  AudioClip* clip = nullptr;  ///< must outlive nothing: the source holds a weak handle
  bool loop = false;
  float volume = 1.0f;       ///< 0..1
  float pitch = 1.0f;        ///< playback rate, 0..3 (0 holds the sound where it is)
  bool playOnAwake = false;  ///< play the clip each time the source is enabled
  AudioGroup group = AudioGroup::Master;
};

/// Plays clips on a scene object, non-spatial (2D). play() starts the clip from its start, also
/// when it was already playing; playOneShot() layers fire-and-forget sounds on top, which stop()
/// cuts off too, so a source used as a channel ("stop, then one-shot") plays one sound at a
/// time. isPlaying follows our own clock (dt x pitch x sample rate), never the device.
/// Disabling the component stops it. Main thread only.
class AudioSource : public Component {
 public:
  /// One-shots that can sound at once on a source; a further one replaces the oldest.
  static constexpr int kMaxOneShots = 4;

  explicit AudioSource(const AudioSourceDesc& desc = {});
  ~AudioSource() override;

  void setClip(AudioClip* clip);
  AudioClip* clip() const { return clip_.get(); }
  void setLoop(bool on) { loop_ = on; }
  bool loop() const { return loop_; }
  /// 0..1; out-of-range values are clamped; not-a-number fails the test build and is ignored in
  /// a player's.
  void setVolume(float v);
  float volume() const { return volume_; }
  /// 0..3; out-of-range values are clamped; not-a-number fails the test build and is ignored in
  /// a player's.
  void setPitch(float p);
  float pitch() const { return pitch_; }
  void setPlayOnAwake(bool on) { playOnAwake_ = on; }
  bool playOnAwake() const { return playOnAwake_; }
  void setGroup(AudioGroup g) { group_ = g; }
  AudioGroup group() const { return group_; }
  void setMute(bool on) { mute_ = on; }
  bool mute() const { return mute_; }

  /// Starts the clip from the beginning (restarts it when playing, resumes nothing). Without a
  /// clip it does nothing.
  void play();
  /// Stops the clip and every one-shot of this source.
  void stop();
  /// Holds the clip where it is; isPlaying reads false until unPause or play.
  void pause();
  void unPause();
  bool isPaused() const { return paused_; }
  /// True while the clip set by play() sounds: started, not stopped or paused, and (unless
  /// looping) its position is short of its length. One-shots don't count.
  bool isPlaying() const;
  /// Plays clip once on top of whatever plays, at volume x volumeScale (0..1).
  void playOneShot(AudioClip* clip, float volumeScale = 1.0f);
  /// One-shots still sounding.
  int oneShotsPlaying() const;

  /// Position of the clip, seconds from its start.
  float time() const;
  /// Moves the clip to a position (clamped into the clip).
  void setTime(float seconds);
  /// Gain the clip goes out at: volume x mixer gain of the group (0 when muted).
  float effectiveGain() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Audio;
  struct Voice {
    int16_t index = -1;
    uint32_t generation = 0;
  };
  struct Playback {
    Ref<AudioClip> clip;
    double frame = 0.0;  // position in sample frames
    float volumeScale = 1.0f;
    Voice voice;
    bool active = false;
    uint64_t order = 0;  // start order, oldest one-shot is replaced first
  };
  void advance(float dt);
  void start(Playback& p, AudioClip* clip, float volumeScale, bool loop);
  void end(Playback& p);
  void applyVoice(Playback& p, bool loop);
  const char* gameObjectName() const;

  Ref<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool playOnAwake_ = false;
  AudioGroup group_ = AudioGroup::Master;
  bool mute_ = false;
  bool paused_ = false;
  Playback main_;
  std::array<Playback, kMaxOneShots> oneShots_{};
};

}  // namespace dg
