#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Result.h"

namespace dg {

/// A sound in memory: 16-bit PCM, mono or stereo, interleaved, at its own sample rate. Made
/// from synthesised samples or loaded from Ogg Vorbis or WAV. Sources refer to clips through
/// weak handles, so destroying a clip silences whatever played it. Main thread only.
class AudioClip : public Object {
 public:
  static constexpr int kMinSampleRate = 8000;
  static constexpr int kMaxSampleRate = 192000;

  /// From interleaved 16-bit samples made by the game's code. channels is 1 or 2, sampleRate
  /// 8000..192000 Hz, the sample count a whole non-zero number of frames: anything else is a
  /// failed check (samples from a file go through decode, which says what is wrong instead).
  static std::unique_ptr<AudioClip> fromSamples(std::string name, std::vector<int16_t> samples,
                                                int channels, int sampleRate);
  /// From interleaved float samples in -1..1 (clamped; not-a-number reads as 0).
  static std::unique_ptr<AudioClip> fromFloats(std::string name, std::span<const float> samples,
                                               int channels, int sampleRate);
  /// Loads an .ogg or .wav file (told apart by content, not by name). A missing or corrupt
  /// file says why, naming the file; the loader does not log (its caller says what it plays
  /// instead).
  [[nodiscard]] static Result<std::unique_ptr<AudioClip>> load(const std::string& path);
  /// Decodes Ogg Vorbis or WAV (PCM 8/16-bit or float 32-bit) bytes; name is for the reason.
  [[nodiscard]] static Result<std::unique_ptr<AudioClip>> decode(std::string name,
                                                                 std::span<const uint8_t> bytes);

  ~AudioClip() override;

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  /// Sample frames (one sample per channel each).
  int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
  /// Seconds at pitch 1.
  double length() const { return static_cast<double>(frames()) / sampleRate_; }
  const std::vector<int16_t>& samples() const { return samples_; }

  /// The browser OpenAL's buffer name once uploaded (0 before, and on desktop). Internal to the
  /// audio module.
  unsigned int buffer() const { return buffer_; }
  void setBuffer(unsigned int b) { buffer_ = b; }

 private:
  AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate);
  std::string name_;
  std::vector<int16_t> samples_;
  int channels_;
  int sampleRate_;
  unsigned int buffer_ = 0;
};

}  // namespace dg
