// The desktop output: SDL's audio device pulls stereo floats from the software mixer. The mixer
// runs on SDL's audio thread; every change from the main thread takes the device's lock, which
// the audio thread holds only while it mixes one buffer (about 21 ms of sound apart).
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/VoiceMix.h"
#include "engine/core/Log.h"

namespace dg::audio_output {

namespace {

constexpr int kRate = 48000;
constexpr int kBufferFrames = 1024;

struct Output {
  SDL_AudioDeviceID device = 0;
  // Mixed on the caller's thread (Audio::render) instead of a device's.
  bool offline = false;
  int rate = kRate;
  int voiceCount = 0;
  std::array<audio_mix::MixVoice, Audio::kVoiceCount> voices{};
  audio_mix::Limiter limiter;
  std::atomic<uint64_t> framesMixed{0};
};

Output& output() {
  static Output o;
  return o;
}

void SDLCALL fill(void* user, Uint8* stream, int bytes) {
  auto* o = static_cast<Output*>(user);
  auto* out = reinterpret_cast<float*>(stream);
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  std::fill(out, out + 2 * frames, 0.0f);
  audio_mix::mix(std::span(o->voices.data(), static_cast<size_t>(o->voiceCount)), out, frames,
                 &o->limiter);
  o->framesMixed.fetch_add(static_cast<uint64_t>(frames), std::memory_order_relaxed);
}

// Offline there is no audio thread to keep out.
class Locked {
 public:
  Locked() {
    if (output().device != 0) SDL_LockAudioDevice(output().device);
  }
  ~Locked() {
    if (output().device != 0) SDL_UnlockAudioDevice(output().device);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

audio_mix::MixVoice* voiceAt(int voice) {
  Output& o = output();
  if ((o.device == 0 && !o.offline) || voice < 0 || voice >= o.voiceCount) return nullptr;
  return &o.voices[static_cast<size_t>(voice)];
}

}  // namespace

int open(int voices) {
  Output& o = output();
  if (live()) close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    // Outside the game; the caller says the sound runs silent.
    Log::info("Audio: no sound output (%s)", SDL_GetError());
    return 0;
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = fill;
  want.userdata = &o;
  SDL_AudioSpec have{};
  // SDL converts to whatever the device wants; the mixer follows the device's rate itself.
  o.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (o.device == 0) {
    Log::info("Audio: could not open the sound output (%s)", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  o.rate = have.freq > 0 ? have.freq : kRate;
  o.voiceCount = std::clamp(voices, 0, Audio::kVoiceCount);
  o.voices = {};
  o.limiter = audio_mix::Limiter::forRate(o.rate);
  o.framesMixed = 0;
  SDL_PauseAudioDevice(o.device, 0);
  return o.voiceCount;
}

int openOffline(int voices) {
  Output& o = output();
  if (live()) close();
  o.offline = true;
  o.rate = kRate;
  o.voiceCount = std::clamp(voices, 0, Audio::kVoiceCount);
  o.voices = {};
  o.limiter = audio_mix::Limiter::forRate(o.rate);
  o.framesMixed = 0;
  return o.voiceCount;
}

void close() {
  Output& o = output();
  if (!live()) return;
  if (o.device != 0) {
    SDL_CloseAudioDevice(o.device);  // waits for the mixer to finish its buffer
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  o.device = 0;
  o.offline = false;
  o.voiceCount = 0;
  o.voices = {};
}

bool live() {
  const Output& o = output();
  return o.device != 0 || o.offline;
}

int rate() {
  return output().rate;
}

bool render(float* out, int frames) {
  Output& o = output();
  if (!o.offline || frames <= 0) return false;
  fill(&o, reinterpret_cast<Uint8*>(out), frames * static_cast<int>(2 * sizeof(float)));
  return true;
}

double secondsMixed() {
  const Output& o = output();
  if (!live()) return -1.0;
  return static_cast<double>(o.framesMixed.load(std::memory_order_relaxed)) / o.rate;
}

bool start(int voice, AudioClip& clip, bool loop, float gain, float pitch, double frame) {
  audio_mix::MixVoice* v = voiceAt(voice);
  if (!v) return false;
  const double rate = static_cast<double>(clip.sampleRate()) / output().rate;
  Locked lock;
  audio_mix::start(*v, clip.samples().data(), clip.frames(), clip.channels(), rate, frame, gain,
                   pitch, loop);
  return true;
}

void set(int voice, float gain, float pitch, bool loop) {
  audio_mix::MixVoice* v = voiceAt(voice);
  if (!v) return;
  Locked lock;
  v->gain = gain;
  v->pitch = pitch;
  v->loop = loop;
}

void setPaused(int voice, bool paused) {
  audio_mix::MixVoice* v = voiceAt(voice);
  if (!v) return;
  Locked lock;
  v->paused = paused;
}

void seek(int voice, double frame) {
  audio_mix::MixVoice* v = voiceAt(voice);
  if (!v || !v->samples) return;
  Locked lock;
  v->position = std::clamp(frame, 0.0, static_cast<double>(v->frames));
  v->reached = 0.0f;         // fades in at the new place instead of jumping there
  v->active = !v->stopping;  // a sound that ran out before our clock did plays on from here
}

void stop(int voice) {
  audio_mix::MixVoice* v = voiceAt(voice);
  if (!v) return;
  Locked lock;
  audio_mix::stop(*v);
}

void prepare(AudioClip&) {}  // the mixer reads the clip's own samples

void forget(AudioClip& clip) {
  Output& o = output();
  if (!live()) return;
  const int16_t* samples = clip.samples().data();
  Locked lock;
  for (audio_mix::MixVoice& v : o.voices)
    if (v.samples == samples) v = {};  // a fading tail too: the samples are about to go
}

}  // namespace dg::audio_output
