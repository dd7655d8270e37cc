/*
 * Turns a track file's JSON into a TrackData and answers geometric questions about its closed
 * loop. load reads the file and passes the text to loadText, which parses into a local track and
 * moves it over *this only once the checks have passed. The checks run in a fixed order because
 * later ranges come from earlier fields: indices need the point count, markerFirst needs
 * edgeMarkers and markerLead needs the loop's length. Indices may run past either end of the loop
 * in wrap, tangent and right.
 */
#include "content/tracks/TrackData.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

namespace content {
namespace {

using nlohmann::json;

// Limits of a track file. Coordinates: a few kilometres is far beyond any track, and keeps the
// physics and the mini-map in float precision.
constexpr double kMaxCoordinate = 10000.0;  // metres from the origin, per axis
constexpr size_t kMaxPoints = 20000;
// Steepest road a car climbs: 35 % (about 19 degrees).
constexpr double kMaxGrade = 0.35;

// An integer field: a JSON integer (or a number with no fraction) within [lo, hi]. Nothing is
// converted before its range is known: 1e300 or 2^40 are refused, never wrapped.
bool readInt(const json& v, const char* key, int lo, int hi, int& out, std::string& why) {
  bool ok = false;
  int64_t i = 0;
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      // Compared while still unsigned: a value above the int64_t maximum would turn negative in
      // the cast and could slip under hi.
      const uint64_t u = v.get<uint64_t>();
      ok = u <= static_cast<uint64_t>(hi);
      i = ok ? static_cast<int64_t>(u) : 0;
    } else {
      i = v.get<int64_t>();
      ok = true;
    }
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    // 3.0 is accepted as 3, while 3.5 fails the floor test.
    ok = std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi;
    i = ok ? static_cast<int64_t>(d) : 0;
  }
  // The signed branch sets ok without looking at the range, so negative numbers are refused here.
  if (!ok || i < lo || i > hi) {
    why = std::string("'") + key + "' must be a whole number from " + std::to_string(lo) + " to " +
          std::to_string(hi);
    return false;
  }
  out = static_cast<int>(i);
  return true;
}

bool readInt(const json& j, const char* key, int def, int lo, int hi, int& out, std::string& why) {
  // def is taken without a range check. A key that is present but null is not missing: it goes on
  // to the check and is refused.
  if (!j.contains(key)) {
    out = def;
    return true;
  }
  return readInt(j[key], key, lo, hi, out, why);
}

// A number field within [lo, hi] (finite).
bool readFloat(const json& j, const char* key, float def, double lo, double hi, float& out,
               std::string& why) {
  if (!j.contains(key)) {
    out = def;
    return true;
  }
  const json& v = j[key];
  const double d = v.is_number() ? v.get<double>() : std::nan("");
  // Written as a negated "inside" test so that NaN, which also stands for a value of the wrong
  // type, fails it; "d < lo || d > hi" would let NaN through.
  if (!(d >= lo && d <= hi)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "'%s' must be a number from %g to %g", key, lo, hi);
    why = buf;
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool readIndices(const json& j, const char* key, int points, std::vector<int>& out,
                 std::string& why) {
  out.clear();
  // A missing list is valid and leaves out empty, just as an empty array does.
  if (!j.contains(key)) return true;
  if (!j[key].is_array() || j[key].size() > kMaxPoints) {
    why = std::string("'") + key + "' is not a list of indices";
    return false;
  }
  for (const json& v : j[key]) {
    int index = 0;
    if (!readInt(v, key, 0, points - 1, index, why)) {
      why = std::string("'") + key + "' holds an index outside the centre line";
      return false;
    }
    out.push_back(index);
  }
  return true;
}

// A car must be able to drive the whole loop to reach every checkpoint: no stretch of road may
// climb or fall more steeply than a car climbs.
bool checkpointsReachable(const TrackData& t, std::string& why) {
  const size_t n = t.centre.size();
  for (size_t i = 0; i < n; ++i) {
    const dg::Vec3 a = t.centre[i];
    const dg::Vec3 b = t.centre[(i + 1) % n];
    const double run = std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.z - a.z));
    // Dividing by run relies on parse having already refused neighbours that coincide on the
    // ground. A rise of 2.4 m over 6 m gives 0.4 and is refused; 2 m over 6 m gives 0.33 and
    // passes. fabs makes descents count the same as climbs.
    const double grade = std::fabs(static_cast<double>(b.y - a.y)) / run;
    if (grade > kMaxGrade) {
      char buf[200];
      std::snprintf(buf, sizeof buf,
                    "the road from point %zu to %zu climbs %.0f%% (a car climbs %.0f%% at most): "
                    "the checkpoints past it cannot be reached",
                    i, (i + 1) % n, grade * 100.0, kMaxGrade * 100.0);
      why = buf;
      return false;
    }
  }
  return true;
}

bool parse(const json& j, TrackData& t, std::string& why) {
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  // A file without a name is called "track". An explicitly empty name is kept, and trackTitle then
  // uses its own fallback.
  t.name = "track";
  if (j.contains("name")) {
    if (!j["name"].is_string()) {
      why = "'name' is not a text";
      return false;
    }
    t.name = j["name"].get<std::string>();
  }
  if (!j.contains("centre") || !j["centre"].is_array()) {
    why = "no 'centre' list";
    return false;
  }
  if (j["centre"].size() > kMaxPoints) {
    why = "the centre line has more than " + std::to_string(kMaxPoints) + " points";
    return false;
  }
  t.centre.clear();
  for (const json& p : j["centre"]) {
    if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
        !p[2].is_number()) {
      why = "a centre point is not [x, y, z]";
      return false;
    }
    double c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = p[static_cast<size_t>(k)].get<double>();
      // Checked as a double, before the narrowing to float below.
      if (!(std::fabs(c[k]) <= kMaxCoordinate)) {
        why = "a centre point lies beyond " + std::to_string(static_cast<int>(kMaxCoordinate)) +
              " metres (or is not finite)";
        return false;
      }
    }
    t.centre.emplace_back(static_cast<float>(c[0]), static_cast<float>(c[1]),
                          static_cast<float>(c[2]));
  }
  if (t.centre.size() < 3) {
    why = "the centre line needs at least 3 points";
    return false;
  }
  // The modulo also compares the last point with the first, so a file that closes its loop by
  // repeating the first point is refused. Height is left out: two points stacked vertically count
  // as coinciding. The limit is a squared distance, so 1e-6 means 1 mm.
  for (size_t i = 0; i < t.centre.size(); ++i) {
    const dg::Vec3 d = t.centre[(i + 1) % t.centre.size()] - t.centre[i];
    if (d.x * d.x + d.z * d.z < 1e-6f) {
      why = "two neighbouring centre points coincide";
      return false;
    }
  }
  const int n = static_cast<int>(t.centre.size());
  if (!readFloat(j, "width", 12.0f, 2.0, 60.0, t.width, why)) return false;
  if (!readInt(j, "startIndex", 0, 0, n - 1, t.startIndex, why)) {
    why = "'startIndex' is outside the centre line";
    return false;
  }
  if (!readInt(j, "edgeMarkers", 100, 4, 2000, t.edgeMarkers, why)) return false;
  // Without the key t.theme keeps the value it came with, so t must be freshly constructed, as
  // loadText does.
  if (j.contains("theme")) {
    if (!j["theme"].is_string()) {
      why = "'theme' is not a name";
      return false;
    }
    t.theme = j["theme"].get<std::string>();
  }
  std::string order = "driving";
  if (j.contains("markerOrder")) {
    if (!j["markerOrder"].is_string()) {
      why = "'markerOrder' must be \"driving\" or \"reversed\"";
      return false;
    }
    order = j["markerOrder"].get<std::string>();
  }
  if (order != "driving" && order != "reversed") {
    why = "'markerOrder' must be \"driving\" or \"reversed\"";
    return false;
  }
  t.markersReversed = order == "reversed";
  // edgeMarkers must be read before this, as it sets the upper bound: 100 markers allow 0 to 99.
  if (!readInt(j, "markerFirst", 0, 0, t.edgeMarkers - 1, t.markerFirst, why)) {
    why = "'markerFirst' is not one of the edge markers";
    return false;
  }
  if (!readFloat(j, "markerLead", 0.0f, 0.0, static_cast<double>(t.length()), t.markerLead, why)) {
    why = "'markerLead' must lie between 0 and the track's length";
    return false;
  }
  // The && chain stops at the first failure, so why describes that one.
  return readIndices(j, "checkpoints", n, t.checkpoints, why) &&
         readIndices(j, "gates", n, t.gates, why) && readIndices(j, "lamps", n, t.lamps, why) &&
         checkpointsReachable(t, why);
}

}  // namespace

dg::Result<void> TrackData::load(const std::string& path) {
  using Loaded = dg::Result<void>;
  std::ifstream in(path);
  if (!in) return Loaded::failure("track file " + path + " cannot be opened");
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return loadText(text, path);
}

dg::Result<void> TrackData::loadText(const std::string& text, const std::string& what) {
  using Loaded = dg::Result<void>;
  TrackData t;
  std::string why;
  try {
    const json j = json::parse(text);
    if (!parse(j, t, why)) return Loaded::failure("track file " + what + ": " + why);
  } catch (const json::exception& e) {
    return Loaded::failure("track file " + what + " is not valid JSON: " + e.what());
  }
  *this = std::move(t);
  return {};
}

// Measured in three dimensions, so slopes add to it, and the closing stretch from last point to
// first is included. An empty centre gives 0.
float TrackData::length() const {
  float sum = 0.0f;
  for (size_t i = 0; i < centre.size(); ++i)
    sum += glm::length(centre[(i + 1) % centre.size()] - centre[i]);
  return sum;
}

int TrackData::wrap(int index) const {
  const int n = static_cast<int>(centre.size());
  if (n == 0) return 0;
  // % keeps the sign of the dividend in C++: with 5 points, -1 % 5 is -1, and adding n gives 4.
  const int m = index % n;
  return m < 0 ? m + n : m;
}

dg::Vec3 TrackData::tangent(int index) const {
  if (centre.size() < 2) return dg::math::kForward;
  // Taken from the point before to the point after, so a corner gets the direction between its two
  // legs: for (0,0,0), (0,0,6), (6,0,6) the middle point faces halfway between +z and +x.
  const dg::Vec3 d =
      centre[static_cast<size_t>(wrap(index + 1))] - centre[static_cast<size_t>(wrap(index - 1))];
  const dg::Vec3 n = dg::math::normalized(d);
  return n == dg::Vec3(0.0f) ? dg::math::kForward : n;
}

dg::Vec3 TrackData::right(int index) const {
  const dg::Vec3 t = tangent(index);
  // y up, +z forward, +x right: the right of (0, 0, 1) is (1, 0, 0).
  const dg::Vec3 r = dg::math::normalized(dg::Vec3(t.z, 0.0f, -t.x));
  return r == dg::Vec3(0.0f) ? dg::math::kRight : r;
}

// Scans the whole centre line and compares squared distances, which order the same as real ones
// without a root. Height counts, and the distance is to the points, not to the road between them.
// On a tie the lowest index wins; an empty centre returns 0, which is then no valid index.
int TrackData::nearest(const dg::Vec3& p) const {
  int best = 0;
  float bestD = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < centre.size(); ++i) {
    const dg::Vec3 d = centre[i] - p;
    const float d2 = glm::dot(d, d);
    if (d2 < bestD) {
      bestD = d2;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace content
