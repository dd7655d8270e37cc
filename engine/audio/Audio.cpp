/*
 * Shares a fixed pool of voices among the playing sounds and passes each change on to
 * audio_output. init or initOffline sizes the pool, acquire hands out a voice as an index plus a
 * generation, and the other backend calls check that pair first, so a holder whose voice was taken
 * away does nothing by mistake. update advances the registered sources, and shutdown empties the
 * pool until the next init.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace dg {

namespace {

// Without a device the pool still hands out, steals and frees voices exactly as with one
// (nothing reaches an output), so the game behaves the same with or without sound.
struct Voice {
  // Raised whenever the voice stops or the pool is reset, which makes earlier references to it
  // stale.
  uint32_t generation = 1;
  bool busy = false;
  // Stamp taken from State::order on acquire; among busy voices the smallest started first.
  uint64_t order = 0;
  const AudioClip* clip = nullptr;
  // The last values passed on, kept so that set can skip calls that change nothing.
  float gain = -1.0f;
  float pitch = -1.0f;
  bool loop = false;
  bool paused = false;
};

struct State {
  bool initialised = false;
  bool realDevice = false;
  Voice voices[Audio::kVoiceCount];
  int voiceCount = 0;  // voices in the pool: all of them without a device, else those it has
  uint64_t order = 0;
  bool warnedStealing = false;
  // Not owned: a source must be removed before it dies, as update calls through these pointers.
  std::vector<AudioSource*> sources;
};

State& state() {
  static State* s = new State;  // never destroyed: clips may outlive static destruction order
  return *s;
}

// Works by address, so v must be an element of the pool itself, not a copy.
int indexOf(const Voice& v) {
  return static_cast<int>(&v - state().voices);
}

void stopVoice(Voice& v) {
  audio_output::stop(indexOf(v));
  v.busy = false;
  v.clip = nullptr;
  v.paused = false;
  ++v.generation;
}

}  // namespace

namespace audio_backend {

VoiceRef acquire(AudioClip& clip, bool loop, float gain, float pitch, double startFrame) {
  State& s = state();
  if (s.voiceCount == 0) return {};
  int pick = -1;
  for (int i = 0; i < s.voiceCount && pick < 0; ++i)
    if (!s.voices[i].busy) pick = i;
  if (pick < 0) {
    // All voices are busy, so the lowest stamp loses: with orders 7, 3 and 9 voice 1 is taken. A
    // paused voice keeps its stamp and can be taken too.
    pick = 0;
    for (int i = 1; i < s.voiceCount; ++i)
      if (s.voices[i].order < s.voices[pick].order) pick = i;
    // The mixer's rule: with every voice busy the longest-playing sound gives way (said once).
    if (!s.warnedStealing) {
      Log::warning("Audio: all %d voices busy; the longest-playing sound gives up its voice",
                   s.voiceCount);
      s.warnedStealing = true;
    }
    stopVoice(s.voices[pick]);
  }
  // The voice is marked busy only after the output accepts it. If the start fails the voice stays
  // free, though a sound that was stopped to make room does not come back.
  if (audio_output::live() && !audio_output::start(pick, clip, loop, gain, pitch, startFrame))
    return {};
  Voice& v = s.voices[pick];
  v.busy = true;
  v.order = ++s.order;
  v.clip = &clip;
  v.gain = gain;
  v.pitch = pitch;
  v.loop = loop;
  v.paused = false;
  return {static_cast<int16_t>(pick), v.generation};
}

// The generation tells two uses of one voice apart: a reference to voice 2 at generation 5 fails
// once that voice stops and moves to 6, even if another sound is now playing there.
bool valid(VoiceRef r) {
  const State& s = state();
  return r.index >= 0 && r.index < s.voiceCount && s.voices[r.index].busy &&
         s.voices[r.index].generation == r.generation;
}

void set(VoiceRef r, float gain, float pitch, bool loop) {
  if (!valid(r)) return;
  Voice& v = state().voices[r.index];
  if (v.gain == gain && v.pitch == pitch && v.loop == loop) return;
  v.gain = gain;
  v.pitch = pitch;
  v.loop = loop;
  audio_output::set(r.index, gain, pitch, loop);
}

void setPaused(VoiceRef r, bool paused) {
  if (!valid(r)) return;
  Voice& v = state().voices[r.index];
  if (v.paused == paused) return;
  v.paused = paused;
  audio_output::setPaused(r.index, paused);
}

void seek(VoiceRef r, double frame) {
  if (valid(r)) audio_output::seek(r.index, frame);
}

void release(VoiceRef r) {
  if (valid(r)) stopVoice(state().voices[r.index]);
}

bool hasFreeVoice() {
  const State& s = state();
  for (int i = 0; i < s.voiceCount; ++i)
    if (!s.voices[i].busy) return true;
  return false;
}

// Voices keep a bare pointer to their clip, so those playing it are stopped before the output
// forgets it.
void clipDestroyed(AudioClip& clip) {
  State& s = state();
  for (int i = 0; i < s.voiceCount; ++i)
    if (s.voices[i].busy && s.voices[i].clip == &clip) stopVoice(s.voices[i]);
  audio_output::forget(clip);
}

void addSource(AudioSource* src) {
  State& s = state();
  if (s.sources.capacity() == 0) s.sources.reserve(256);
  s.sources.push_back(src);
}

void removeSource(AudioSource* src) {
  std::erase(state().sources, src);
}

}  // namespace audio_backend

bool Audio::init(bool wantDevice) {
  State& s = state();
  if (s.initialised) shutdown();
  s.initialised = true;
  s.warnedStealing = false;
  // Without a device nothing is heard, so no output is opened at all.
  const int voices = wantDevice ? audio_output::open(kVoiceCount) : 0;
  s.realDevice = voices > 0;
  // Covers the whole array, not just the last pool size, so references from before this init
  // cannot match a voice handed out after it.
  for (int i = 0; i < kVoiceCount; ++i) {
    s.voices[i].busy = false;
    ++s.voices[i].generation;
  }
  if (!s.realDevice) {
    if (wantDevice)  // outside the game: no card, no driver, a device that would not open
      Log::warning("Audio: no sound device; sound runs silent");
    else
      Log::info("Audio: silent, no sound output opened");
    s.voiceCount = kVoiceCount;
    return false;
  }
  s.voiceCount = voices;
  if (s.voiceCount < kVoiceCount)
    Log::warning(
        "Audio: only %d of %d voices available; past them the longest-playing sound gives "
        "way",
        s.voiceCount, kVoiceCount);
  return true;
}

bool Audio::initOffline() {
  State& s = state();
  if (s.initialised) shutdown();
  s.initialised = true;
  s.warnedStealing = false;
  const int voices = audio_output::openOffline(kVoiceCount);
  s.realDevice = voices > 0;
  for (int i = 0; i < kVoiceCount; ++i) {
    s.voices[i].busy = false;
    ++s.voices[i].generation;
  }
  // Without an offline output the full pool still works silently; only the return value tells the
  // caller.
  s.voiceCount = s.realDevice ? voices : kVoiceCount;
  return s.realDevice;
}

bool Audio::render(std::span<float> out) {
  // Two floats make one frame, so 1024 floats ask for 512 frames.
  return audio_output::render(out.data(), static_cast<int>(out.size() / 2));
}

int Audio::outputRate() {
  return audio_output::rate();
}

double Audio::outputSeconds() {
  return audio_output::secondsMixed();
}

void Audio::prepare(AudioClip* clip) {
  if (clip) audio_output::prepare(*clip);
}

void Audio::update(float unscaledDt) {
  State& s = state();
  const float dt = unscaledDt > 0.0f ? unscaledDt : 0.0f;  // also drops not-a-number
  // Indexed, with the size read again each turn, because a source added during advance may move
  // the vector's storage; it is then reached in this same pass.
  for (size_t i = 0; i < s.sources.size(); ++i) s.sources[i]->advance(dt);
}

void Audio::shutdown() {
  State& s = state();
  if (!s.initialised) return;
  // Voices stop while the output is still open. The zero count set afterwards makes acquire return
  // an empty reference and valid refuse every old one; the source list is left as it is, so a
  // later init carries on with it.
  for (int i = 0; i < s.voiceCount; ++i) {
    Voice& v = s.voices[i];
    if (v.busy) stopVoice(v);
    ++v.generation;
  }
  audio_output::close();
  s.voiceCount = 0;
  s.realDevice = false;
  s.initialised = false;
}

bool Audio::initialised() {
  return state().initialised;
}
bool Audio::hasDevice() {
  return state().realDevice;
}
bool Audio::hasOutput() {
  return audio_output::live();
}

int Audio::busyVoices() {
  const State& s = state();
  int n = 0;
  for (int i = 0; i < s.voiceCount; ++i) n += s.voices[i].busy ? 1 : 0;
  return n;
}

AudioMixer& Audio::mixer() {
  static AudioMixer m;
  return m;
}

}  // namespace dg
