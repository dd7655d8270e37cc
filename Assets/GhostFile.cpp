/*
 * Stores a ghost recording as a compact binary file and reads it back. Encoding writes a header,
 * then each pose as 16-bit offsets from a common origin and 8-bit rotation parts, then a checksum
 * over all of it. Parsing walks the same layout in the same order and fills the result's data only
 * after every check has passed. Saving goes through a temporary file: writeTemporary makes it,
 * then place renames it over the target or discard removes it.
 */
#include "Assets/GhostFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kMagic[4] = {'D', 'G', 'G', 'H'};
constexpr size_t kChecksumBytes = 4;
constexpr size_t kMaxFileBytes =
    GhostFile::kHeaderBytes + GhostFile::kMaxSamples * GhostFile::kSampleBytes + kChecksumBytes;

// FNV-1a hash: the xor comes before the multiply, and the product wraps modulo 2^32. encode and
// parse must run it over the same bytes, which is everything ahead of the checksum.
uint32_t fnv1a(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

// Appends numbers low byte first whatever the machine's own byte order, so 0x1234 becomes 34 12.
// Reader must mirror each of these methods.
struct Writer {
  std::vector<uint8_t>& out;
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    u32(u);
  }
};

// Reads without any bounds check, so the caller must have compared the buffer size with the layout
// first. The low half is fetched in its own statement because the operands of | have no fixed
// evaluation order.
struct Reader {
  const uint8_t* p;
  uint8_t u8() { return *p++; }
  uint16_t u16() {
    const uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  float f32() {
    const uint32_t u = u32();
    float v;
    std::memcpy(&v, &u, 4);
    return v;
  }
};

// Offsets beyond the 16-bit range stick at the limit instead of wrapping round to the opposite
// side.
int16_t step(float metres) {
  return static_cast<int16_t>(std::clamp(std::lround(metres / GhostFile::kUnit), -32767L, 32767L));
}

// Maps -1..1 to -127..127: 0.5 becomes 64 and reads back as about 0.504, an error parse evens out
// by normalizing.
int8_t quarter(float q) {
  return static_cast<int8_t>(std::clamp(std::lround(q * 127.0f), -127L, 127L));
}

bool finite(const dg::Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Track 2 with car 0 gives "ghost-2-0.bin" beside the preference store; a day above 0 adds a
// further "-" and the number. Without a store path the result is empty, which read, writeTemporary
// and place all treat as nothing to do.
std::string GhostFile::pathFor(int track, int car, int day) {
  const std::string& store = dg::Prefs::path();
  if (store.empty()) return {};
  const fs::path dir = fs::path(store).parent_path();
  const std::string dayPart = day > 0 ? "-" + std::to_string(day) : std::string();
  return (dir / ("ghost-" + std::to_string(track) + "-" + std::to_string(car) + dayPart + ".bin"))
      .string();
}

// Deletes the dated ghosts of this track and car except the given day's. The prefix ends in a
// dash, so the undated "ghost-2-0.bin" never matches; with day 0 every dated one goes.
void GhostFile::removeOtherDays(int track, int car, int day) {
  const std::string keep = pathFor(track, car, day);
  if (keep.empty()) return;
  const fs::path dir = fs::path(keep).parent_path();
  const std::string prefix = "ghost-" + std::to_string(track) + "-" + std::to_string(car) + "-";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only names this game writes: the prefix, eight digits, ".bin".
    if (name.size() != prefix.size() + 12 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".bin") != 0 || it->path() == fs::path(keep))
      continue;
    bool digits = true;
    for (size_t i = prefix.size(); i < prefix.size() + 8; ++i)
      digits = digits && name[i] >= '0' && name[i] <= '9';
    // Separate from ec, so one file that cannot be removed does not end the loop.
    std::error_code ignored;
    if (digits && it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
  }
}

std::vector<uint8_t> GhostFile::encode(const GhostData& d) {
  const size_t count = std::min(d.poses.size(), kMaxSamples);
  // The origin is the middle of the path's box, so 16-bit steps reach 650 m to every side.
  dg::Vec3 lo(0.0f), hi(0.0f);
  // The first finite point replaces both corners; starting from zero would stretch the box to the
  // world origin. For x from 1000 to 1200 the origin is 1100 and the offsets stay within 100.
  bool first = true;
  for (size_t i = 0; i < count; ++i) {
    const dg::Vec3& p = d.poses[i].position;
    if (!finite(p)) continue;
    lo = first ? p : glm::min(lo, p);
    hi = first ? p : glm::max(hi, p);
    first = false;
  }
  const dg::Vec3 origin = (lo + hi) * 0.5f;

  std::vector<uint8_t> out;
  out.reserve(kHeaderBytes + count * kSampleBytes + kChecksumBytes);
  Writer w{out};
  // The header fields from here to the last reserved word add up to 40 bytes and each sample to
  // 10. kHeaderBytes and kSampleBytes must agree with that, since parse derives the expected file
  // size from them.
  for (uint8_t m : kMagic) w.u8(m);
  w.u16(kVersion);
  w.u16(0);  // reserved
  w.f32(d.interval);
  w.u8(static_cast<uint8_t>(std::clamp(d.track, 0, 255)));
  w.u8(static_cast<uint8_t>(std::clamp(d.car, 0, 255)));
  w.u16(0);  // reserved
  w.u32(static_cast<uint32_t>(std::max(d.raceTime, 0)));
  w.u32(static_cast<uint32_t>(count));
  w.f32(origin.x);
  w.f32(origin.y);
  w.f32(origin.z);
  w.u32(0);  // reserved
  for (size_t i = 0; i < count; ++i) {
    const GhostPose& s = d.poses[i];
    // A pose with a non-finite position is kept at the origin, not dropped, so later samples keep
    // their place in time.
    const dg::Vec3 p = finite(s.position) ? s.position - origin : dg::Vec3(0.0f);
    w.i16(step(p.x));
    w.i16(step(p.y));
    w.i16(step(p.z));
    const dg::Quat q = glm::normalize(s.rotation);
    for (float c : {q.w, q.x, q.y, q.z}) w.u8(static_cast<uint8_t>(quarter(c)));
  }
  // Must come last: the hash covers all bytes written so far and is computed before its own four
  // are appended.
  w.u32(fnv1a(out.data(), out.size()));
  return out;
}

GhostReadResult GhostFile::parse(const uint8_t* bytes, size_t size) {
  GhostReadResult r;
  if (size == 0) {
    r.error = GhostReadError::Empty;
    return r;
  }
  if (size > kMaxFileBytes) {
    r.error = GhostReadError::TooLarge;
    return r;
  }
  if (size < kHeaderBytes + kChecksumBytes) {
    // Compares only the bytes present, so a ghost file cut within its first four bytes still
    // counts as truncated.
    r.error = std::memcmp(bytes, kMagic, std::min<size_t>(size, 4)) == 0
                  ? GhostReadError::Truncated
                  : GhostReadError::NotAGhost;
    return r;
  }
  if (std::memcmp(bytes, kMagic, 4) != 0) {
    r.error = GhostReadError::NotAGhost;
    return r;
  }
  Reader in{bytes + 4};
  if (in.u16() != kVersion) {
    r.error = GhostReadError::WrongVersion;
    return r;
  }
  in.u16();
  GhostData d;
  d.interval = in.f32();
  d.track = in.u8();
  d.car = in.u8();
  in.u16();
  const uint32_t time = in.u32();
  const uint32_t count = in.u32();
  dg::Vec3 origin;
  origin.x = in.f32();
  origin.y = in.f32();
  origin.z = in.f32();
  in.u32();
  // Checked before count is used for the size sum and the resize, so a damaged header cannot ask
  // for a huge allocation.
  if (count > kMaxSamples) {
    r.error = GhostReadError::TooLarge;
    return r;
  }
  const size_t expected = kHeaderBytes + count * kSampleBytes + kChecksumBytes;
  if (size < expected) {
    r.error = GhostReadError::Truncated;
    return r;
  }
  if (size > expected) {
    r.error = GhostReadError::BadData;
    return r;
  }
  Reader sum{bytes + expected - kChecksumBytes};
  if (sum.u32() != fnv1a(bytes, expected - kChecksumBytes)) {
    r.error = GhostReadError::BadChecksum;
    return r;
  }
  // The negated range test also rejects a NaN interval, for which both comparisons are false. The
  // limit on time, 360000, lets it fit an int.
  if (!(d.interval >= 0.005f && d.interval <= 1.0f) || !finite(origin) || count < 2 ||
      time > 60u * 60u * 100u) {
    r.error = GhostReadError::BadData;
    return r;
  }
  d.raceTime = static_cast<int>(time);
  d.poses.resize(count);
  for (GhostPose& s : d.poses) {
    // The three declarators are evaluated left to right, which keeps the reads in the written
    // order x, y, z.
    const float x = in.i16() * kUnit, y = in.i16() * kUnit, z = in.i16() * kUnit;
    s.position = origin + dg::Vec3(x, y, z);
    float c[4];
    for (float& v : c) v = static_cast<int8_t>(in.u8()) / 127.0f;
    dg::Quat q(c[0], c[1], c[2], c[3]);
    const float len = glm::length(q);
    // Normalizing removes the 8-bit rounding; four zero parts have no direction and become the
    // identity rotation.
    s.rotation = len > 1e-3f ? q / len : dg::Quat(1, 0, 0, 0);
  }
  r.data = std::move(d);
  r.error = GhostReadError::None;
  return r;
}

GhostReadResult GhostFile::read(const std::string& path) {
  GhostReadResult r;
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return r;  // Missing
  // Directories and pipes are turned away before the open, which on a pipe could wait for a
  // writer.
  if (!fs::is_regular_file(path, ec)) {
    r.error = GhostReadError::NotAGhost;
    return r;
  }
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    r.error = GhostReadError::Truncated;
    return r;
  }
  if (size > kMaxFileBytes) {  // never read a huge file into memory
    r.error = GhostReadError::TooLarge;
    return r;
  }
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A zero-size read succeeds, so an empty file gets as far as parse and is reported as Empty. A
  // file that shrank since its size was taken fails here.
  if (!f || !f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    r.error = GhostReadError::Truncated;
    return r;
  }
  return parse(bytes.data(), bytes.size());
}

// Returns the temporary's name, or an empty string on failure. The caller then owns that file and
// must hand it to place or discard.
std::string GhostFile::writeTemporary(const std::string& path, const GhostData& data) {
  if (path.empty()) return {};
  const std::vector<uint8_t> bytes = encode(data);
  const std::string tmp = path + ".tmp";
  // O_EXCL makes a new file or fails: a link at the name is not followed and a FIFO is not
  // opened (it would wait for a reader). Whatever is there is removed first, once.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(tmp.c_str(), flags, 0644);
  if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0)
    fd = ::open(tmp.c_str(), flags, 0644);
  if (fd < 0) {
    dg::Log::warning("ghost: cannot make %s: %s", tmp.c_str(), std::strerror(errno));
    return {};
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the data, so the loop goes on from done; an interrupted call is
    // simply repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Closed before the length is judged, so the descriptor is released on both paths; close itself
  // can report a late write error.
  const bool closed = ::close(fd) == 0;
  if (done != bytes.size() || !closed) {
    ::unlink(tmp.c_str());
    return {};
  }
  return tmp;
}

// The temporary lies in the target's directory, so rename swaps it in as one step and a reader
// finds either the old ghost or the new one. If that fails, the old file stays and the temporary
// is removed.
bool GhostFile::place(const std::string& temporary, const std::string& path) {
  if (temporary.empty() || path.empty()) return false;
  if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  discard(temporary);
  return false;
}

void GhostFile::discard(const std::string& temporary) {
  if (!temporary.empty()) ::unlink(temporary.c_str());
}

bool GhostFile::write(const std::string& path, const GhostData& data) {
  // A failed writeTemporary yields an empty name, which place turns into false.
  return place(writeTemporary(path, data), path);
}

const char* GhostFile::describe(GhostReadError e) {
  switch (e) {
    case GhostReadError::None:
      return "ok";
    case GhostReadError::Missing:
      return "no file";
    case GhostReadError::Empty:
      return "the file is empty";
    case GhostReadError::Truncated:
      return "the file is cut short";
    case GhostReadError::NotAGhost:
      return "not a ghost file";
    case GhostReadError::WrongVersion:
      return "written by another version";
    case GhostReadError::TooLarge:
      return "too large for a ghost";
    case GhostReadError::BadChecksum:
      return "checksum mismatch";
    case GhostReadError::BadData:
      return "values out of range";
  }
  // Reached only by a value outside the listed enumerators.
  return "unknown";
}
