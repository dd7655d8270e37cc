#pragma once
// Internal to engine/audio: the voice pool and buffer uploads behind Audio, used by AudioClip
// and AudioSource. Not for other modules.
#include <cstdint>

namespace dg {
class AudioClip;
class AudioSource;
}  // namespace dg

namespace dg::audio_backend {

/// A voice handle: a pool slot and the slot's generation when it was handed out. It goes stale
/// when the voice is taken by another sound or the device closes.
struct VoiceRef {
  int16_t index = -1;
  uint32_t generation = 0;
};

/// Binds a free voice (or the longest-playing one) to clip from startFrame; returns a stale
/// ref when the clip cannot be played.
VoiceRef acquire(AudioClip& clip, bool loop, float gain, float pitch, double startFrame);
bool valid(VoiceRef v);
/// Sets gain, pitch and looping when they differ from what the voice has.
void set(VoiceRef v, float gain, float pitch, bool loop);
void setPaused(VoiceRef v, bool paused);
void seek(VoiceRef v, double frame);
void release(VoiceRef v);
/// True when a voice is idle (a sound that lost its voice takes one back only then).
bool hasFreeVoice();

void clipDestroyed(AudioClip& clip);
void addSource(AudioSource* s);
void removeSource(AudioSource* s);

}  // namespace dg::audio_backend
