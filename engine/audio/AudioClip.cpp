/*
 * Turns encoded bytes, or samples built in code, into clips of interleaved 16-bit PCM. For a file,
 * load reads all the bytes and decode picks a decoder from the leading signature. That decoder
 * produces int16 samples, and checked tests their shape before fromSamples builds the clip. The
 * misfit rules serve both routes: file data that breaks them comes back as a failure with a
 * reason, while samples passed straight to fromSamples trip an assertion. A clip tells the audio
 * backend when it is destroyed, because voices may still be using it.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Assert.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace dg {

namespace {

uint32_t readU32(const uint8_t* p) {
  // Built byte by byte, so p needs no alignment and the host's byte order doesn't matter. The top
  // byte is widened to unsigned first, since 0x80 or more shifted by 24 would not fit a signed
  // int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t readU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool isOgg(std::span<const uint8_t> b) {
  return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0;
}
bool isWav(std::span<const uint8_t> b) {
  return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
         std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}

using Decoded = Result<std::unique_ptr<AudioClip>>;

/// What is wrong with a clip of this shape, or "" when it is a clip fromSamples takes.
std::string misfit(const std::string& name, size_t samples, int channels, int sampleRate) {
  // This must stay the first test: the frame check below takes a remainder by channels, which must
  // not be 0, and decodeOgg relies on a bad channel count returning here.
  if (channels != 1 && channels != 2)
    return "'" + name + "' has " + std::to_string(channels) +
           " channels; only mono and stereo are played";
  if (sampleRate < AudioClip::kMinSampleRate || sampleRate > AudioClip::kMaxSampleRate)
    return "'" + name + "' has a sample rate of " + std::to_string(sampleRate) + " Hz, outside " +
           std::to_string(AudioClip::kMinSampleRate) + ".." +
           std::to_string(AudioClip::kMaxSampleRate);
  if (samples == 0 || samples % static_cast<size_t>(channels) != 0)
    return "'" + name + "' has " + std::to_string(samples) +
           " samples, not a whole non-zero number of " + std::to_string(channels) +
           "-channel frames";
  return {};
}

Decoded checked(std::string name, std::vector<int16_t> samples, int channels, int rate) {
  if (std::string why = misfit(name, samples.size(), channels, rate); !why.empty())
    return Decoded::failure(std::move(why));
  return Decoded(AudioClip::fromSamples(std::move(name), std::move(samples), channels, rate));
}

Decoded decodeWav(std::string name, std::span<const uint8_t> b) {
  const uint8_t* fmt = nullptr;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  // Skips the 12-byte RIFF/WAVE header that isWav has matched.
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint8_t* chunk = b.data() + pos;
    const size_t size = readU32(chunk + 4);
    const size_t avail = b.size() - pos - 8;
    // A fmt chunk counts only if its 16 basic bytes are all present, so the fixed-offset reads
    // after the loop stay inside b.
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && size <= avail) fmt = chunk + 8;
    if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = std::min(size, avail);  // a truncated file keeps what it has
    }
    // Leaves before pos is advanced by a size that runs past the end of the bytes.
    if (size > avail) break;
    // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
    pos += 8 + size + (size & 1);
  }
  // The fields are read only after the scan, so fmt and data may come in either order.
  if (!fmt || !data)
    return Decoded::failure("'" + name + "' is not a usable WAV file (missing fmt or data chunk)");
  int format = readU16(fmt);
  const int channels = readU16(fmt + 2);
  const int rate = static_cast<int>(readU32(fmt + 4));
  const int bits = readU16(fmt + 14);
  // fmt - 4 is the chunk's own size field; the sub-format at offset 24 needs at least 26 bytes.
  if (format == 0xFFFE && readU32(fmt - 4) >= 26)
    format = readU16(fmt + 24);  // extensible: sub-format
  const bool pcm8 = format == 1 && bits == 8, pcm16 = format == 1 && bits == 16,
             f32 = format == 3 && bits == 32;
  if (!(pcm8 || pcm16 || f32) || channels < 1 || channels > 2)
    return Decoded::failure("'" + name + "' has an unsupported WAV format (format " +
                            std::to_string(format) + ", " + std::to_string(bits) + " bits, " +
                            std::to_string(channels) + " channels)");
  const size_t bytesPerSample = static_cast<size_t>(bits / 8);
  // Whole-number division drops a partial last frame: 11 bytes of 16-bit stereo give 5 samples,
  // then 2 frames, so count is 4.
  const size_t count =
      dataSize / bytesPerSample / static_cast<size_t>(channels) * static_cast<size_t>(channels);
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = data + i * bytesPerSample;
    if (pcm8) {
      // 8-bit WAV is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
      samples[i] = static_cast<int16_t>((static_cast<int>(s[0]) - 128) * 256);
    } else if (pcm16) {
      samples[i] = static_cast<int16_t>(readU16(s));
    } else {
      const uint32_t u = readU32(s);
      float f;
      std::memcpy(&f, &u, 4);
      // Must precede the clamp, which lets not-a-number through to lround, where the result is
      // unspecified.
      if (std::isnan(f)) f = 0.0f;
      samples[i] = static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
    }
  }
  return checked(std::move(name), std::move(samples), channels, rate);
}

// The decoder allocates out with malloc, so each path out of here has to free it.
Decoded decodeOgg(std::string name, std::span<const uint8_t> b) {
  int channels = 0, rate = 0;
  short* out = nullptr;
  const int frames =
      stb_vorbis_decode_memory(b.data(), static_cast<int>(b.size()), &channels, &rate, &out);
  if (frames <= 0 || !out) {
    std::free(out);
    return Decoded::failure("'" + name + "' could not be decoded as Ogg Vorbis");
  }
  if (channels < 1 || channels > 2) {
    std::free(out);
    return Decoded::failure(misfit(name, 0, channels, rate));
  }
  // frames counts samples per channel, hence the multiplication for the interleaved total.
  std::vector<int16_t> samples(out,
                               out + static_cast<size_t>(frames) * static_cast<size_t>(channels));
  std::free(out);
  return checked(std::move(name), std::move(samples), channels, rate);
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      channels_(channels),
      sampleRate_(sampleRate) {}

AudioClip::~AudioClip() {
  // The destructor body runs before the members go, so samples_ is still intact while the backend
  // lets go of the clip; the desktop mixer reads that memory directly.
  audio_backend::clipDestroyed(*this);
}

std::unique_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<int16_t> samples,
                                                  int channels, int sampleRate) {
  // Clips made in code must be right; file data is checked before it gets here (decode).
  DG_ASSERT(misfit(name, samples.size(), channels, sampleRate).empty(),
            "AudioClip::fromSamples: channels 1 or 2, 8000..192000 Hz, whole non-empty frames");
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<AudioClip>(
      new AudioClip(std::move(name), std::move(samples), channels, sampleRate));
}

std::unique_ptr<AudioClip> AudioClip::fromFloats(std::string name, std::span<const float> samples,
                                                 int channels, int sampleRate) {
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // Scaling by 32767 keeps both ends in int16 range: 1 gives 32767 and -1 gives -32767.
    const float f = std::isnan(samples[i]) ? 0.0f : std::clamp(samples[i], -1.0f, 1.0f);
    pcm[i] = static_cast<int16_t>(std::lround(f * 32767.0f));
  }
  return fromSamples(std::move(name), std::move(pcm), channels, sampleRate);
}

Result<std::unique_ptr<AudioClip>> AudioClip::decode(std::string name,
                                                     std::span<const uint8_t> bytes) {
  if (isOgg(bytes)) return decodeOgg(std::move(name), bytes);
  if (isWav(bytes)) return decodeWav(std::move(name), bytes);
  return Decoded::failure("'" + name + "' is neither Ogg Vorbis nor WAV");
}

Result<std::unique_ptr<AudioClip>> AudioClip::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Decoded::failure("'" + path + "' cannot be opened");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // The path doubles as the clip's name and so appears in any failure reason. An empty file gets
  // this far and fails as neither format.
  return decode(path, bytes);
}

}  // namespace dg
