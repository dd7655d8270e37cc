// The browser's output: emscripten's OpenAL, which plays each voice as a Web Audio source (so
// pitch, gain and looping are the browser's, off the main thread). Clips are uploaded once as
// buffers; a voice holds its clip's buffer only while it plays, since this OpenAL loses a
// stopped source's queue when it plays or seeks again with its old buffer.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"

namespace dg::audio_output {

namespace {

struct Output {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::array<ALuint, Audio::kVoiceCount> sources{};
  int voiceCount = 0;
  // Not owned. forget takes a clip out before it dies, so close can still reach each entry.
  std::vector<AudioClip*> uploaded;  // clips holding a buffer
};

Output& output() {
  static Output* o = new Output;  // never destroyed: clips may outlive static destruction order
  return *o;
}

// Returns 0, which is no valid source name, for a closed device or a voice out of range; callers
// need just that one test.
ALuint sourceAt(int voice) {
  const Output& o = output();
  if (!o.context || voice < 0 || voice >= o.voiceCount) return 0;
  return o.sources[static_cast<size_t>(voice)];
}

ALuint ensureBuffer(AudioClip& clip) {
  Output& o = output();
  if (clip.buffer() != 0) return clip.buffer();
  alGetError();
  ALuint b = 0;
  alGenBuffers(1, &b);
  const ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(b, format, clip.samples().data(),
               static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t)), clip.sampleRate());
  if (alGetError() != AL_NO_ERROR) {
    if (b) alDeleteBuffers(1, &b);
    Log::error("Audio: the browser could not take clip '%s'; it plays silent", clip.name().c_str());
    return 0;
  }
  clip.setBuffer(b);
  o.uploaded.push_back(&clip);
  return b;
}

}  // namespace

int open(int voices) {
  Output& o = output();
  if (o.context) close();
  o.device = alcOpenDevice(nullptr);
  if (o.device) o.context = alcCreateContext(o.device, nullptr);
  // A device may have opened without a context; it is closed again so that a failed open leaves
  // nothing behind.
  if (!o.context) {
    if (o.device) alcCloseDevice(o.device);
    o.device = nullptr;
    return 0;
  }
  alcMakeContextCurrent(o.context);
  // Turns off distance attenuation, so a voice's level comes from its gain alone.
  alDistanceModel(AL_NONE);
  alGetError();
  o.voiceCount = 0;
  for (int i = 0; i < std::min(voices, Audio::kVoiceCount); ++i) {
    ALuint s = 0;
    alGenSources(1, &s);
    // Keeps the sources made so far: if the 17th fails, voiceCount stays 16.
    if (alGetError() != AL_NO_ERROR) break;
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    o.sources[static_cast<size_t>(i)] = s;
    o.voiceCount = i + 1;
  }
  return o.voiceCount;
}

void close() {
  Output& o = output();
  if (!o.context) return;
  // Sources go before buffers, since OpenAL refuses to delete a buffer that a source still holds.
  // The context goes last because the calls before it need it current.
  for (int i = 0; i < o.voiceCount; ++i) {
    alSourceStop(o.sources[static_cast<size_t>(i)]);
    alDeleteSources(1, &o.sources[static_cast<size_t>(i)]);
    o.sources[static_cast<size_t>(i)] = 0;
  }
  for (AudioClip* c : o.uploaded) {
    const ALuint b = c->buffer();
    alDeleteBuffers(1, &b);
    // Back to 0, so that ensureBuffer uploads the clip again after a later open.
    c->setBuffer(0);
  }
  o.uploaded.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(o.context);
  alcCloseDevice(o.device);
  o.context = nullptr;
  o.device = nullptr;
  o.voiceCount = 0;
}

bool live() {
  return output().context != nullptr;
}

// Web Audio mixes on its own: there is no mixer of ours to run offline or to count.
int openOffline(int) {
  return 0;
}
int rate() {
  return 48000;
}
bool render(float*, int) {
  return false;
}
double secondsMixed() {
  return -1.0;
}

bool start(int voice, AudioClip& clip, bool loop, float gain, float pitch, double frame) {
  const ALuint s = sourceAt(voice);
  if (s == 0) return false;
  const ALuint buffer = ensureBuffer(clip);
  if (buffer == 0) return false;
  // OpenAL rejects a new buffer on a playing source, so the stop comes first. The offset is set
  // after the buffer because it refers to the one attached, and before play so that the sound
  // starts there.
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(s, AL_GAIN, gain);
  alSourcef(s, AL_PITCH, pitch);
  // The fraction is dropped: frame 1234.9 starts at 1234.
  alSourcei(s, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
  alSourcePlay(s);
  return true;
}

void set(int voice, float gain, float pitch, bool loop) {
  const ALuint s = sourceAt(voice);
  if (s == 0) return;
  alSourcef(s, AL_GAIN, gain);
  alSourcef(s, AL_PITCH, pitch);
  alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void setPaused(int voice, bool paused) {
  const ALuint s = sourceAt(voice);
  if (s == 0) return;
  if (paused)
    alSourcePause(s);
  else
    alSourcePlay(s);
}

void seek(int voice, double frame) {
  if (const ALuint s = sourceAt(voice)) alSourcei(s, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
}

void stop(int voice) {
  const ALuint s = sourceAt(voice);
  if (s == 0) return;
  alSourceStop(s);
  // Detaching the buffer lets forget and close delete it.
  alSourcei(s, AL_BUFFER, 0);
}

void prepare(AudioClip& clip) {
  if (live()) ensureBuffer(clip);
}

void forget(AudioClip& clip) {
  Output& o = output();
  if (clip.buffer() == 0) return;
  if (o.context) {
    for (int i = 0; i < o.voiceCount; ++i) {
      // Asks each source what it holds, so a voice still bound to this buffer is found whatever
      // the pool has recorded.
      ALint held = 0;
      alGetSourcei(o.sources[static_cast<size_t>(i)], AL_BUFFER, &held);
      if (static_cast<ALuint>(held) == clip.buffer()) stop(i);
    }
    const ALuint b = clip.buffer();
    alDeleteBuffers(1, &b);
  }
  // Clears the name and the list entry together, so close cannot reach a destroyed clip.
  clip.setBuffer(0);
  std::erase(o.uploaded, &clip);
}

}  // namespace dg::audio_output
