#pragma once
// The ghost of a best race: the car's poses at a fixed rate, in a small binary file beside the
// preference store. Layout (little-endian): a 40-byte header ("DGGH", version, ticks per sample,
// seconds per tick, track, car, race time, sample count, origin), then 10 bytes a sample
// (position in 2 cm steps from the origin as three int16, rotation as four int8), then an
// FNV-1a checksum of everything before it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

struct GhostPose {
  dg::Vec3 position{0.0f};
  dg::Quat rotation{1, 0, 0, 0};
};

struct GhostData {
  int track = 0;
  int car = 0;
  int raceTime = 0;       ///< hundredths of a second
  float interval = 0.0f;  ///< seconds between samples
  std::vector<GhostPose> poses;
};

enum class GhostReadError {
  None,
  Missing,       ///< no file: nothing recorded yet
  Empty,         ///< a file of 0 bytes
  Truncated,     ///< shorter than its header or its samples say
  NotAGhost,     ///< wrong magic
  WrongVersion,  ///< written by another version of the game
  TooLarge,      ///< more samples or bytes than a ghost may have
  BadChecksum,
  BadData,  ///< header values out of range, trailing bytes
};

/// What reading a ghost file ended in; data is filled only when error is None.
struct GhostReadResult {
  GhostReadError error = GhostReadError::Missing;
  GhostData data;
  bool ok() const { return error == GhostReadError::None; }
};

struct GhostFile {
  static constexpr uint16_t kVersion = 1;
  static constexpr size_t kHeaderBytes = 40;
  static constexpr size_t kSampleBytes = 10;
  /// About six and a half minutes at 25 samples a second: the file stays under 100 KB.
  static constexpr size_t kMaxSamples = 9600;
  static constexpr float kUnit = 0.02f;  ///< metres per position step

  /// "ghost-<track>-<car>.bin" in the folder of the preference store; empty without a store.
  /// A daily track's ghost (day = yyyymmdd) is "ghost-<track>-<car>-<day>.bin".
  static std::string pathFor(int track, int car, int day = 0);
  /// Removes the ghosts of a daily track's other days for this car: only today's road is raced.
  static void removeOtherDays(int track, int car, int day);
  [[nodiscard]] static GhostReadResult read(const std::string& path);
  /// Parses a whole file's bytes (the reader's core, also used by tests).
  [[nodiscard]] static GhostReadResult parse(const uint8_t* bytes, size_t size);
  /// The bytes of a file for data (poses beyond kMaxSamples are dropped).
  static std::vector<uint8_t> encode(const GhostData& data);
  /// Writes through a temporary file and a rename, so a crash never leaves half a ghost.
  [[nodiscard]] static bool write(const std::string& path, const GhostData& data);
  /// The first half of write(): the ghost's bytes in "<path>.tmp", a fresh file made there
  /// (whatever stands at that name, a leftover, a link or a FIFO, is removed, never followed or
  /// opened). Returns the temporary's path, empty when it could not be written.
  [[nodiscard]] static std::string writeTemporary(const std::string& path, const GhostData& data);
  /// The second half: renames the temporary onto path (a link at path is replaced, not
  /// followed). A record's ghost is placed once the record is stored, never before.
  [[nodiscard]] static bool place(const std::string& temporary, const std::string& path);
  /// Removes a temporary that will not be placed.
  static void discard(const std::string& temporary);
  static const char* describe(GhostReadError error);
};
