/*
 * Runs one main playback and up to four one-shots for each source, every one with its own clock in
 * clip frames and a backend voice on loan. play() and playOneShot() go through start(), which asks
 * for a voice; advance() then moves the clocks, ends what has run out and has applyVoice() push
 * gain and pitch to the voice. The clock, not the voice, holds the position, so a sound keeps its
 * place while it has no voice. Each way of ending a sound leads through end().
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace dg {

namespace {
constexpr float kMaxPitch = 3.0f;

// Takes the two numbers loose because Voice is private to AudioSource and cannot be named here.
audio_backend::VoiceRef toRef(int16_t index, uint32_t generation) {
  return {index, generation};
}
}  // namespace

AudioSource::AudioSource(const AudioSourceDesc& desc)
    : clip_(desc.clip), loop_(desc.loop), playOnAwake_(desc.playOnAwake), group_(desc.group) {
  // Going through the setters gives the description the same clamping as later changes.
  setVolume(desc.volume);
  setPitch(desc.pitch);
  audio_backend::addSource(this);
}

AudioSource::~AudioSource() {
  end(main_);
  for (Playback& p : oneShots_) end(p);
  audio_backend::removeSource(this);
}

// Setting the same clip again leaves it playing, and one-shots carry on either way.
void AudioSource::setClip(AudioClip* clip) {
  // Changing the clip stops the old one; the new one waits for play().
  if (clip != clip_.get()) end(main_);
  clip_ = clip;
}

void AudioSource::setVolume(float v) {
  // Volumes and pitches are worked out each frame (engine revs, fades): the test build stops
  // at the first NaN, a player's build keeps the value it had.
  DG_VALIDATE_ASSERT(!std::isnan(v), "AudioSource: volume is not a number");
  // NaN compares false both times below, so the clamp would let it through into volume_.
  if (std::isnan(v)) return;
  volume_ = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void AudioSource::setPitch(float p) {
  DG_VALIDATE_ASSERT(!std::isnan(p), "AudioSource: pitch is not a number");
  if (std::isnan(p)) return;
  pitch_ = p < 0.0f ? 0.0f : (p > kMaxPitch ? kMaxPitch : p);
}

// Awoken components are attached to an object; before that there is no name to give.
const char* AudioSource::gameObjectName() const {
  return awoken() ? gameObject().name().c_str() : "(unattached)";
}

// A source that is not awoken yet skips the enabled check and may play.
void AudioSource::play() {
  // The rule the game's sounds are written to: a disabled or inactive source stays silent.
  if (awoken() && !isActiveAndEnabled()) {
    Log::warning("AudioSource '%s': cannot play while disabled or inactive", gameObjectName());
    return;
  }
  // start() leaves paused_ alone, and while it is set advance() would not move the clock.
  paused_ = false;
  AudioClip* c = clip_.get();
  if (!c) {
    end(main_);
    return;
  }
  start(main_, c, 1.0f, loop_);
}

void AudioSource::playOneShot(AudioClip* clip, float volumeScale) {
  if (!clip) return;
  if (awoken() && !isActiveAndEnabled()) {
    Log::warning("AudioSource '%s': cannot play a one-shot while disabled or inactive",
                 gameObjectName());
    return;
  }
  if (std::isnan(volumeScale)) volumeScale = 0.0f;
  volumeScale = volumeScale < 0.0f ? 0.0f : (volumeScale > 1.0f ? 1.0f : volumeScale);
  // The first idle slot wins; with none idle, the lowest order goes. Orders 7, 5, 9, 6 replace the
  // sound numbered 5.
  Playback* slot = &oneShots_[0];
  for (Playback& p : oneShots_) {
    if (!p.active) {
      slot = &p;
      break;
    }
    if (p.order < slot->order) slot = &p;
  }
  end(*slot);
  start(*slot, clip, volumeScale, false);
}

void AudioSource::stop() {
  paused_ = false;
  end(main_);
  for (Playback& p : oneShots_) end(p);
}

void AudioSource::pause() {
  if (paused_) return;
  paused_ = true;
  audio_backend::setPaused(toRef(main_.voice.index, main_.voice.generation), true);
  for (Playback& p : oneShots_)
    audio_backend::setPaused(toRef(p.voice.index, p.voice.generation), true);
}

void AudioSource::unPause() {
  if (!paused_) return;
  paused_ = false;
  audio_backend::setPaused(toRef(main_.voice.index, main_.voice.generation), false);
  for (Playback& p : oneShots_)
    audio_backend::setPaused(toRef(p.voice.index, p.voice.generation), false);
}

// A playback stays active after its clip is destroyed until the next advance(), so the weak handle
// is tested too.
bool AudioSource::isPlaying() const {
  return main_.active && !paused_ && main_.clip;
}

int AudioSource::oneShotsPlaying() const {
  int n = 0;
  for (const Playback& p : oneShots_) n += p.active && p.clip ? 1 : 0;
  return n;
}

float AudioSource::time() const {
  const AudioClip* c = main_.active ? main_.clip.get() : nullptr;
  return c ? static_cast<float>(main_.frame / c->sampleRate()) : 0.0f;
}

void AudioSource::setTime(float seconds) {
  AudioClip* c = main_.active ? main_.clip.get() : nullptr;
  if (!c || std::isnan(seconds)) return;
  double f = static_cast<double>(seconds) * c->sampleRate();
  const double last = static_cast<double>(c->frames() - 1);
  // Stops at the last frame, not the length, so the seek itself never puts the clock past the end:
  // 2 s into a clip of 44100 frames at 44100 Hz gives 44099.
  main_.frame = f < 0.0 ? 0.0 : (f > last ? last : f);
  audio_backend::seek(toRef(main_.voice.index, main_.voice.generation), main_.frame);
}

float AudioSource::effectiveGain() const {
  // Muting only zeroes the gain; the clock runs on, so unmuting comes in further along.
  return mute_ ? 0.0f : volume_ * Audio::mixer().gain(group_);
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) play();
}

void AudioSource::OnDisable() {
  stop();
}

void AudioSource::start(Playback& p, AudioClip* clip, float volumeScale, bool loop) {
  end(p);
  // Counted across all sources and main clips too; the gaps do no harm, since only the order
  // within one source is compared.
  static uint64_t order = 0;
  p.clip = clip;
  p.frame = 0.0;
  p.volumeScale = volumeScale;
  p.active = true;
  p.order = ++order;
  // The playback is active whatever comes back here: if the voice is not valid, applyVoice() tries
  // again later.
  const auto v = audio_backend::acquire(*clip, loop, effectiveGain() * volumeScale, pitch_, 0.0);
  p.voice.index = v.index;
  p.voice.generation = v.generation;
}

// Forgetting the voice matters as much as releasing it, as later calls must not reach for one this
// playback has given up. Also runs on idle playbacks.
void AudioSource::end(Playback& p) {
  audio_backend::release(toRef(p.voice.index, p.voice.generation));
  p.voice = {};
  p.active = false;
  p.clip.reset();
  p.frame = 0.0;
}

void AudioSource::applyVoice(Playback& p, bool loop) {
  auto ref = toRef(p.voice.index, p.voice.generation);
  const float gain = effectiveGain() * p.volumeScale;
  if (audio_backend::valid(ref)) {
    // Sent on each advance(), which is how changes to volume, pitch, mute, group or loop reach a
    // sound already playing.
    audio_backend::set(ref, gain, pitch_, loop);
    return;
  }
  // Lost its voice (taken by a newer sound, or the device was re-opened): take one back once
  // one is idle, at the position our clock says.
  if (audio_backend::hasFreeVoice()) {
    // The clip is dereferenced unchecked: advance() has just found it alive.
    ref = audio_backend::acquire(*p.clip.get(), loop, gain, pitch_, p.frame);
    p.voice.index = ref.index;
    p.voice.generation = ref.generation;
  }
}

void AudioSource::advance(float dt) {
  if (paused_) return;
  auto step = [&](Playback& p, bool loop) {
    if (!p.active) return;
    const AudioClip* c = p.clip.get();
    if (!c) {  // the clip was destroyed under us
      end(p);
      return;
    }
    // At 44100 Hz and pitch 1.5, a dt of 0.02 s moves the clock 1323 frames.
    p.frame += static_cast<double>(dt) * pitch_ * c->sampleRate();
    const double frames = static_cast<double>(c->frames());
    if (p.frame >= frames) {
      if (!loop) {
        end(p);
        return;
      }
      // One long dt can span several loops, so a single subtraction would not do: frame 2300 of a
      // 1000-frame clip becomes 300.
      p.frame = std::fmod(p.frame, frames);
    }
    applyVoice(p, loop);
  };
  step(main_, loop_);
  for (Playback& p : oneShots_) step(p, false);
}

}  // namespace dg
