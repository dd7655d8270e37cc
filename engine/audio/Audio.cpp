#include "engine/audio/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif

#include <algorithm>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace dg {

namespace {

// Without OpenAL the pool still hands out, steals and frees voices exactly as with it (source
// stays 0 and nothing reaches a device), so the game behaves the same with or without sound.
struct Voice {
  ALuint source = 0;
  uint32_t generation = 1;
  bool busy = false;
  uint64_t order = 0;
  const AudioClip* clip = nullptr;
  // The buffer the OpenAL source holds. It stays on the source after the sound ends: binding a
  // buffer makes OpenAL allocate, so a voice that plays the same clip again skips that.
  ALuint attached = 0;
  float gain = -1.0f;
  float pitch = -1.0f;
  bool loop = false;
  bool paused = false;
};

struct State {
  bool initialised = false;
  bool realDevice = false;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  Voice voices[Audio::kVoiceCount];
  int voiceCount = 0;  // voices in the pool: all of them without OpenAL, else those it created
  uint64_t order = 0;
  bool warnedStealing = false;
  std::vector<AudioSource*> sources;
  std::vector<AudioClip*> uploaded;  // clips holding an OpenAL buffer
};

State& state() {
  static State* s = new State;  // never destroyed: clips may outlive static destruction order
  return *s;
}

bool live() {
  return state().context != nullptr;
}

// The browser's OpenAL loses track of a stopped source's queue when it plays or seeks again
// with its old buffer (the page fails on the next sound), so there a stopped voice lets go of
// its buffer as before; it does not allocate the way OpenAL Soft does anyway.
#ifdef __EMSCRIPTEN__
constexpr bool kKeepBuffers = false;
#else
constexpr bool kKeepBuffers = true;
#endif

void stopVoice(Voice& v) {
  if (live()) {
    alSourceStop(v.source);
    if (!kKeepBuffers && v.attached != 0) {
      alSourcei(v.source, AL_BUFFER, 0);
      v.attached = 0;
    }
  }
  v.busy = false;
  v.clip = nullptr;
  v.paused = false;
  ++v.generation;
}

ALuint ensureBuffer(AudioClip& clip) {
  State& s = state();
  if (clip.buffer() != 0) return clip.buffer();
  alGetError();
  ALuint b = 0;
  alGenBuffers(1, &b);
  const ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(b, format, clip.samples().data(),
               static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t)), clip.sampleRate());
  if (alGetError() != AL_NO_ERROR) {
    if (b) alDeleteBuffers(1, &b);
    Log::error("Audio: could not upload clip '%s'", clip.name().c_str());
    return 0;
  }
  clip.setBuffer(b);
  s.uploaded.push_back(&clip);
  return b;
}

// OpenAL Soft hands every playing sound a block for its pending property changes, allocated
// the first time more sounds play at once than ever before. Playing every voice once, with a
// change, at start-up makes those blocks now, so a busy moment in a race finds them.
void warmVoices() {
  State& s = state();
  if (!kKeepBuffers || s.voiceCount == 0 || !live()) return;
  alGetError();
  ALuint b = 0;
  alGenBuffers(1, &b);
  const int16_t silence[64] = {};
  alBufferData(b, AL_FORMAT_MONO16, silence, sizeof silence, 22050);
  if (alGetError() != AL_NO_ERROR) {
    if (b) alDeleteBuffers(1, &b);
    return;
  }
  for (int i = 0; i < s.voiceCount; ++i) {
    const Voice& v = s.voices[i];
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(b));
    alSourcef(v.source, AL_GAIN, 0.0f);
    alSourcePlay(v.source);
    alSourcef(v.source, AL_PITCH, 1.0f);
  }
  for (int i = 0; i < s.voiceCount; ++i) {
    alSourceStop(s.voices[i].source);
    alSourcei(s.voices[i].source, AL_BUFFER, 0);
    alSourcef(s.voices[i].source, AL_GAIN, 1.0f);
  }
  alDeleteBuffers(1, &b);
  alGetError();
}

}  // namespace

namespace audio_backend {

VoiceRef acquire(AudioClip& clip, bool loop, float gain, float pitch, double startFrame) {
  State& s = state();
  if (s.voiceCount == 0) return {};
  const ALuint buffer = live() ? ensureBuffer(clip) : 0;
  if (live() && buffer == 0) return {};
  // An idle voice already holding this clip first, then one holding nothing, then any.
  int pick = -1, empty = -1, other = -1;
  for (int i = 0; i < s.voiceCount && pick < 0; ++i) {
    const Voice& v = s.voices[i];
    if (v.busy) continue;
    if (v.attached == buffer)
      pick = i;
    else if (v.attached == 0 && empty < 0)
      empty = i;
    else if (other < 0)
      other = i;
  }
  if (pick < 0) pick = empty >= 0 ? empty : other;
  if (pick < 0) {
    pick = 0;
    for (int i = 1; i < s.voiceCount; ++i)
      if (s.voices[i].order < s.voices[pick].order) pick = i;
    if (!s.warnedStealing) {
      Log::warning("Audio: all %d voices busy; the longest-playing sound gives up its voice",
                   s.voiceCount);
      s.warnedStealing = true;
    }
    stopVoice(s.voices[pick]);
  }
  Voice& v = s.voices[pick];
  v.busy = true;
  v.order = ++s.order;
  v.clip = &clip;
  v.gain = gain;
  v.pitch = pitch;
  v.loop = loop;
  v.paused = false;
  if (!live()) return {static_cast<int16_t>(pick), v.generation};
  if (v.attached != buffer) {
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    v.attached = buffer;
  }
  alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(v.source, AL_GAIN, gain);
  alSourcef(v.source, AL_PITCH, pitch);
  alSourcei(v.source, AL_SAMPLE_OFFSET, static_cast<ALint>(startFrame));
  alSourcePlay(v.source);
  return {static_cast<int16_t>(pick), v.generation};
}

bool valid(VoiceRef r) {
  const State& s = state();
  return r.index >= 0 && r.index < s.voiceCount && s.voices[r.index].busy &&
         s.voices[r.index].generation == r.generation;
}

void set(VoiceRef r, float gain, float pitch, bool loop) {
  if (!valid(r)) return;
  Voice& v = state().voices[r.index];
  if (!live()) {
    v.gain = gain;
    v.pitch = pitch;
    v.loop = loop;
    return;
  }
  if (v.gain != gain) alSourcef(v.source, AL_GAIN, v.gain = gain);
  if (v.pitch != pitch) alSourcef(v.source, AL_PITCH, v.pitch = pitch);
  if (v.loop != loop) alSourcei(v.source, AL_LOOPING, (v.loop = loop) ? AL_TRUE : AL_FALSE);
}

void setPaused(VoiceRef r, bool paused) {
  if (!valid(r)) return;
  Voice& v = state().voices[r.index];
  if (v.paused == paused) return;
  v.paused = paused;
  if (!live()) return;
  if (paused)
    alSourcePause(v.source);
  else
    alSourcePlay(v.source);
}

void seek(VoiceRef r, double frame) {
  if (!valid(r) || !live()) return;
  alSourcei(state().voices[r.index].source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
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

void clipDestroyed(AudioClip& clip) {
  State& s = state();
  for (int i = 0; i < s.voiceCount; ++i)
    if (s.voices[i].busy && s.voices[i].clip == &clip) stopVoice(s.voices[i]);
  if (clip.buffer() == 0) return;
  for (int i = 0; i < s.voiceCount; ++i) {
    Voice& v = s.voices[i];
    if (v.attached != clip.buffer()) continue;
    if (live()) alSourcei(v.source, AL_BUFFER, 0);
    v.attached = 0;
  }
  if (live()) {
    const ALuint b = clip.buffer();
    alDeleteBuffers(1, &b);
  }
  clip.setBuffer(0);
  std::erase(s.uploaded, &clip);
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

  // No effect sends: the game mixes with gains only, and each send costs every one of OpenAL
  // Soft's 256 preallocated voices its filter state (0.75 MB in all). No HRTF either: every
  // sound plays straight ahead, so on headphones it would only colour them. (Capping the
  // source counts or the mixing rate saves nothing: the voice block stays the same size.)
#if defined(ALC_MAX_AUXILIARY_SENDS) && defined(ALC_HRTF_SOFT)
  const ALCint plain[] = {ALC_MAX_AUXILIARY_SENDS, 0, ALC_HRTF_SOFT, ALC_FALSE, 0};
#elif defined(ALC_MAX_AUXILIARY_SENDS)
  const ALCint plain[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
#else
  const ALCint plain[] = {0};  // the browser's OpenAL has no effect sends to turn off
#endif
  // Without a device nothing is heard, so OpenAL is not started at all: a context costs OpenAL
  // Soft 7.4 MB of mixer voices whatever its attributes ask for.
  if (wantDevice) s.device = alcOpenDevice(nullptr);
  if (s.device) {
    s.context = alcCreateContext(s.device, plain);
    if (!s.context) {
      alcCloseDevice(s.device);
      s.device = nullptr;
    }
  }
  s.realDevice = s.context != nullptr;
  if (!s.context) {
    if (wantDevice)
      Log::warning("Audio: no sound device; sound runs silent");
    else
      Log::info("Audio: silent, without OpenAL");
    for (int i = 0; i < kVoiceCount; ++i) {
      s.voices[i].busy = false;
      ++s.voices[i].generation;
    }
    s.voiceCount = kVoiceCount;
    return false;
  }
  alcMakeContextCurrent(s.context);
  alDistanceModel(AL_NONE);
  alGetError();
  for (int i = 0; i < kVoiceCount; ++i) {
    Voice& v = s.voices[i];
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) break;
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
#ifndef __EMSCRIPTEN__
    // The mixer boosts some sounds above 1. The browser's OpenAL never clamps a gain and
    // refuses a maximum above 1 (an error here used to cost every voice after the first).
    alSourcef(v.source, AL_MAX_GAIN, 10.0f);
#endif
    v.busy = false;
    v.attached = 0;
    ++v.generation;
    s.voiceCount = i + 1;
  }
  if (s.voiceCount < kVoiceCount)
    Log::warning("Audio: only %d of %d voices available", s.voiceCount, kVoiceCount);
  warmVoices();
  return true;
}

void Audio::prepare(AudioClip* clip) {
  State& s = state();
  if (!clip || !live()) return;
  const ALuint buffer = ensureBuffer(*clip);
  if (buffer == 0) return;
  if (!kKeepBuffers) return;  // uploaded now; bound when it plays
  for (int i = 0; i < s.voiceCount; ++i)
    if (s.voices[i].attached == buffer) return;
  for (int i = 0; i < s.voiceCount; ++i) {
    Voice& v = s.voices[i];
    if (!v.busy && v.attached == 0) {
      alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
      v.attached = buffer;
      return;
    }
  }
}

void Audio::update(float unscaledDt) {
  State& s = state();
  const float dt = unscaledDt > 0.0f ? unscaledDt : 0.0f;  // also drops not-a-number
  for (size_t i = 0; i < s.sources.size(); ++i) s.sources[i]->advance(dt);
}

void Audio::shutdown() {
  State& s = state();
  if (!s.initialised) return;
  for (int i = 0; i < s.voiceCount; ++i) {
    Voice& v = s.voices[i];
    if (v.busy) stopVoice(v);
    if (s.context) alDeleteSources(1, &v.source);
    v.source = 0;
    v.attached = 0;
    ++v.generation;
  }
  if (s.context) {
    for (AudioClip* c : s.uploaded) {
      const ALuint b = c->buffer();
      alDeleteBuffers(1, &b);
      c->setBuffer(0);
    }
    s.uploaded.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
  }
  if (s.device) alcCloseDevice(s.device);
  s.context = nullptr;
  s.device = nullptr;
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
bool Audio::hasOpenAL() {
  return live();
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
