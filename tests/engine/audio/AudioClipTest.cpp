/*
 * Tests how AudioClip turns raw samples, floats and file bytes into 16-bit PCM, and how it refuses
 * bad input. A small builder assembles WAV files in memory, so the decoding tests state their
 * exact bytes and need no audio files on disk. The two kinds of failure are kept apart: a wrong
 * shape handed to fromSamples is a failed check, caught through dgtest::failedCheck, while bad
 * file content comes back as a result carrying an error text. The bad-file test also requires that
 * decode and load log nothing themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CheckFailure.h"
#include "LogCounter.h"
#include "engine/audio/AudioClip.h"

namespace dg {
namespace {

// A minimal RIFF/WAVE file: fmt chunk then data chunk.
std::vector<uint8_t> wav(int format, int channels, int rate, int bits,
                         const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) {
    // Lowest byte first, as RIFF stores its numbers: 16 becomes 10 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data chunk's header make 36.
  u32(static_cast<uint32_t>(36 + data.size()));
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(static_cast<uint32_t>(format));
  u16(static_cast<uint32_t>(channels));
  u32(static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame: 22050 Hz mono at 16 bits gives 44100 and 2.
  u32(static_cast<uint32_t>(rate * channels * bits / 8));
  u16(static_cast<uint32_t>(channels * bits / 8));
  u16(static_cast<uint32_t>(bits));
  tag("data");
  u32(static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(AudioClip, FromSamplesOfTheWrongShapeIsAFailedCheck) {
  struct Case {
    size_t samples;
    int channels;
    int rate;
    bool ok;
  } cases[] = {
      {100, 1, 22050, true},                           // mono
      {100, 2, 44100, true},                           // stereo, 50 frames
      {101, 2, 44100, false},                          // half a frame left over
      {0, 1, 22050, false},                            // empty
      {100, 3, 22050, false},                          // three channels
      {100, 0, 22050, false},   {100, 1, 100, false},  // rate too low
      {100, 1, 1000000, false},                        // rate too high
  };
  for (const Case& c : cases) {
    std::unique_ptr<AudioClip> clip;
    // The text is empty when no check failed, so one string serves both as the verdict and as the
    // message printed below.
    const std::string failed = dgtest::failedCheck([&] {
      clip = AudioClip::fromSamples("t", std::vector<int16_t>(c.samples, 7), c.channels, c.rate);
    });
    EXPECT_EQ(failed.empty(), c.ok)
        << c.samples << " samples, " << c.channels << " ch, " << c.rate << " Hz: " << failed;
    EXPECT_EQ(clip != nullptr, c.ok);
  }
  auto stereo = AudioClip::fromSamples("s", std::vector<int16_t>(8000, 0), 2, 8000);
  ASSERT_TRUE(stereo);
  // A frame is one sample per channel: 8000 samples / 2 channels = 4000 frames, and at 8000 Hz
  // that lasts 0.5 s.
  EXPECT_EQ(stereo->frames(), 4000);
  EXPECT_DOUBLE_EQ(stereo->length(), 0.5);
}

TEST(AudioClip, FromFloatsClampsAndDropsNaN) {
  const float in[] = {0.0f, 1.0f, -1.0f, 2.0f, -7.0f, NAN, 0.5f};
  auto clip = AudioClip::fromFloats("f", in, 1, 8000);
  ASSERT_TRUE(clip);
  // Both signs scale by 32767, so -1 gives -32767 and not -32768; 0.5 gives 16383.5, which rounds
  // up to 16384. NaN becomes silence.
  const std::vector<int16_t> expected = {0, 32767, -32767, 32767, -32767, 0, 16384};
  EXPECT_EQ(clip->samples(), expected);
}

TEST(AudioClip, DecodesWavFormats) {
  // 16-bit mono: two samples
  auto decoded16 = AudioClip::decode("a.wav", wav(1, 1, 22050, 16, {0x00, 0x80, 0xff, 0x7f}));
  // Stops the test here on a refusal, before value() is used.
  ASSERT_TRUE(decoded16) << decoded16.error();
  const auto& pcm16 = decoded16.value();
  EXPECT_EQ(pcm16->channels(), 1);
  EXPECT_EQ(pcm16->sampleRate(), 22050);
  // 16-bit samples pass through unscaled: bytes 00 80 are 0x8000, or -32768, a value the float
  // path does not give for -1.
  EXPECT_EQ(pcm16->samples(), (std::vector<int16_t>{-32768, 32767}));

  // 8-bit stereo: unsigned, 128 is silence
  auto decoded8 = AudioClip::decode("b.wav", wav(1, 2, 8000, 8, {128, 255, 0, 128}));
  ASSERT_TRUE(decoded8) << decoded8.error();
  const auto& pcm8 = decoded8.value();
  EXPECT_EQ(pcm8->frames(), 2);
  // Each byte becomes (byte - 128) * 256, left and right interleaved: 255 gives 32512 and 0 gives
  // -32768.
  EXPECT_EQ(pcm8->samples(), (std::vector<int16_t>{0, 127 * 256, -128 * 256, 0}));

  // 32-bit float mono
  std::vector<uint8_t> fdata(8);
  const float f[2] = {0.5f, -2.0f};
  std::memcpy(fdata.data(), f, 8);
  // Format 3 is IEEE float in a WAV header; -2 is clamped just as in fromFloats.
  auto decodedF = AudioClip::decode("c.wav", wav(3, 1, 48000, 32, fdata));
  ASSERT_TRUE(decodedF) << decodedF.error();
  const auto& pcmF = decodedF.value();
  EXPECT_EQ(pcmF->samples(), (std::vector<int16_t>{16384, -32767}));
}

TEST(AudioClip, BadFilesGiveNoClipAndSayWhy) {
  std::vector<uint8_t> truncatedHeader = wav(1, 1, 22050, 16, {1, 0, 2, 0});
  // Keeps the 12-byte RIFF header and the fmt chunk's 8-byte id and size, but none of its 16-byte
  // body.
  truncatedHeader.resize(20);  // cut inside the fmt chunk
  std::vector<uint8_t> garbageOgg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  // The WAV rows after the truncated one are well formed but for one property, so each reaches its
  // own refusal: 24 bytes at six channels, for example, are two whole frames.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* why;  // part of the reason decode gives
  } cases[] = {
      {"empty", {}, "neither Ogg Vorbis nor WAV"},
      {"not audio", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "neither"},
      {"truncated header", truncatedHeader, "missing fmt or data chunk"},
      {"no samples", wav(1, 1, 22050, 16, {}), "0 samples"},
      {"24-bit", wav(1, 1, 22050, 24, {1, 2, 3}), "unsupported WAV format (format 1, 24 bits"},
      {"six channels", wav(1, 6, 22050, 16, std::vector<uint8_t>(24, 0)), "6 channels"},
      {"zero rate", wav(1, 1, 0, 16, {1, 0}), "sample rate of 0 Hz"},
      {"corrupt ogg", garbageOgg, "could not be decoded as Ogg Vorbis"},
  };
  for (const Case& c : cases) {
    // A new counter for each case, in place before decode runs, so a stray line is blamed on the
    // right input.
    test::LogCounter log;
    const auto decoded = AudioClip::decode(c.what, c.bytes);
    EXPECT_FALSE(decoded) << c.what;
    EXPECT_NE(decoded.error().find(c.why), std::string::npos) << c.what << ": " << decoded.error();
    EXPECT_NE(decoded.error().find(c.what), std::string::npos) << c.what << ": names the clip";
    EXPECT_EQ(log.lines(), 0) << c.what << ": the caller logs what it plays instead";
  }
  test::LogCounter log;
  const auto missing = AudioClip::load("/nonexistent/engine.ogg");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error().find("'/nonexistent/engine.ogg' cannot be opened"), std::string::npos)
      << missing.error();
  EXPECT_EQ(log.lines(), 0);
}

TEST(AudioClip, TruncatedDataChunkKeepsWholeFrames) {
  // The data chunk claims 8 bytes but the file holds 5: two whole 16-bit samples survive.
  std::vector<uint8_t> b = wav(1, 1, 8000, 16, {1, 0, 2, 0, 3, 0, 4, 0});
  // 44 header bytes + 8 of data - 3 leaves 49. The size field still says 8, and the lone low byte
  // of the third sample must be dropped, not padded into a value.
  b.resize(b.size() - 3);
  auto clip = AudioClip::decode("cut.wav", b);
  ASSERT_TRUE(clip) << clip.error();
  EXPECT_EQ(clip.value()->samples(), (std::vector<int16_t>{1, 2}));
}

}  // namespace
}  // namespace dg
