#pragma once
// Internal to engine/audio: the software mixer behind the desktop output. Adds the playing
// voices into a stereo float buffer with pitch (linear interpolation), looping and click-free
// gain changes. Pure: no device, no locks, no allocation, so the audio thread and the tests run
// the same code.
#include <cstdint>
#include <span>

namespace dg::audio_mix {

/// One voice as the mixer sees it. The owner writes it while the audio thread is locked out;
/// mix() advances position and the reached gain.
struct MixVoice {
  const int16_t* samples = nullptr;  ///< interleaved, `channels` a frame; must outlive the voice
  int64_t frames = 0;
  int channels = 1;       ///< 1 (played centred) or 2
  double rate = 1.0;      ///< clip frames per output frame at pitch 1 (clip rate / output rate)
  double position = 0.0;  ///< clip frames from the start
  float gain = 1.0f;      ///< where the gain is heading, >= 0 (may exceed 1)
  float pitch = 1.0f;     ///< playback rate, 0..3; 0 holds the sound silent where it is
  float reached = 0.0f;   ///< the gain the last mixed frame went out at
  bool loop = false;
  bool paused = false;    ///< fades out, then holds its place
  bool active = false;    ///< holds a sound; false once a sound that does not loop has ended
  bool stopping = false;  ///< fading out; inactive once silent
};

/// Output frames over which a gain moves by 1: about 5 ms at 48 kHz, short enough to follow
/// a pitch or volume change at once, long enough that a step or a stop does not click.
inline constexpr int kRampFrames = 256;
/// Each channel's share of a mono voice: equal power, so mono and stereo clips sound alike.
inline constexpr float kMonoShare = 0.70710678f;

/// Starts v on a clip at `frame`; a start partway into the clip fades in instead of clicking.
void start(MixVoice& v, const int16_t* samples, int64_t frames, int channels, double rate,
           double frame, float gain, float pitch, bool loop);
/// Fades v out over the next mixed frames (then it goes inactive).
void stop(MixVoice& v);

/// Where the limiter starts to act: -2 dBFS. A mix that stays under it passes untouched.
inline constexpr float kLimiterKnee = 0.79432823f;

/// The output's soft limiter: a peak envelope that rises at once with a peak over the knee and
/// falls back over about 150 ms sets the gain, so the sum never goes over the knee and the gain
/// does not pump from one cycle to the next; a soft clip behind it catches anything left. Never
/// a hard edge at full scale: the output stays under 1.
struct Limiter {
  float envelope = 0.0f;    ///< the recent peak the gain answers to
  float release = 1.4e-4f;  ///< share of the way the envelope falls per frame
  float gain = 1.0f;        ///< the gain of the last frame
  /// Coefficients for an output rate in Hz.
  static Limiter forRate(int rate);
  /// The gain is dipped below 1.
  bool active() const { return gain < 0.9999f; }
};

/// The soft clip alone: x unchanged up to the knee, then bending smoothly toward +-1.
float softClip(float x);

/// Adds every active voice into out (frames x 2 floats, left and right interleaved); out is
/// not cleared first. Then runs the sum through the limiter when one is given.
void mix(std::span<MixVoice> voices, float* out, int frames, Limiter* limiter = nullptr);

}  // namespace dg::audio_mix
