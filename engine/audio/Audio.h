#pragma once
#include <cstdint>
#include <span>

namespace dg {

class AudioClip;
class AudioMixer;

/// The sound system: the output device (a software mixer on SDL's audio device; the browser's
/// OpenAL on the web), a fixed pool of voices shared by every AudioSource and the game's mixer.
/// Main thread only. Playback positions are our own clocks (advanced in update), so whether a sound
/// is playing never depends on the device: headless runs give the same answers every time, with or
/// without a sound card.
class Audio {
 public:
  /// Number of hardware voices shared by all sources; a sound started when all are busy takes
  /// the voice that has played the longest (its source keeps its clock and stays "playing").
  static constexpr int kVoiceCount = 32;

  /// Opens the default output device when wantDevice is true. Without a usable device (no sound
  /// card, or wantDevice false) it runs silent: one log line, and the voice pool and
  /// every clock work as with sound. Returns true when a real output device is open. Calling it
  /// again while open re-initialises.
  static bool init(bool wantDevice);
  /// Once a frame with the frame's unscaled seconds (usually 1/60): advances the playback
  /// clocks by dt x pitch, ends finished sounds, applies volume, mixer gain and pitch to the
  /// voices. Never allocates.
  static void update(float unscaledDt);
  /// Like init, but with no device: the voices are mixed only when render() asks, on the
  /// calling thread, so tests and offline tools hear exactly what the device would get, frame
  /// by frame. Returns false where the output cannot mix offline (the browser's); the pool then
  /// runs silent as without a device.
  static bool initOffline();
  /// Offline output only: mixes the next out.size() / 2 stereo frames (at outputRate) into out,
  /// left and right interleaved. False (out untouched) when the output is not offline.
  static bool render(std::span<float> out);
  /// Output frames a second of the open output (48000 on desktop).
  static int outputRate();
  /// Seconds of sound the output has mixed since it opened (the SDL device's own pace, so a
  /// recording can be lined up with the game); -1 when it cannot tell.
  static double outputSeconds();
  /// Readies clip for its first play at set-up (the browser's OpenAL uploads it now rather than
  /// in the middle of a race). No-op without a device.
  static void prepare(AudioClip* clip);
  /// Stops every voice and closes the device. Sources and clips stay valid and keep their
  /// clocks; a later init gives them voices again on their next play.
  static void shutdown();

  /// True between init and shutdown (even when running silent).
  static bool initialised();
  /// True when sound reaches a real output device (or the offline mixer of initOffline).
  static bool hasDevice();
  /// True while the output device is open and mixing (only with a real output device).
  static bool hasOutput();
  /// Voices currently bound to a playing sound, 0..kVoiceCount.
  static int busyVoices();

  /// The game's mixer (groups Master > Music, Motor, Effect). Lives for the whole program.
  static AudioMixer& mixer();
};

}  // namespace dg
