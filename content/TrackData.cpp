/*
 * Loads a track description from JSON and answers geometric questions about its centre line, a
 * closed loop whose last point joins the first. Loading parses into a temporary object and checks
 * each value before the result replaces the current one. The queries then work on point indices,
 * with wrap bringing an index that runs past either end back into the loop.
 */
#include "content/TrackData.h"

#include <cmath>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace content {
namespace {

using nlohmann::json;

// A missing key is valid and gives an empty list. With 4 points the indices 0 to 3 pass; the type
// is tested first because get<int> throws on a string.
bool readIndices(const json& j, const char* key, int points, std::vector<int>& out,
                 std::string& why) {
  out.clear();
  if (!j.contains(key)) return true;
  if (!j[key].is_array()) {
    why = std::string("'") + key + "' is not a list";
    return false;
  }
  for (const json& v : j[key]) {
    if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() >= points) {
      why = std::string("'") + key + "' holds an index outside the centre line";
      return false;
    }
    out.push_back(v.get<int>());
  }
  return true;
}

bool parse(const json& j, TrackData& t, std::string& why) {
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  // value() supplies the default for a missing key but throws when the type is wrong; load catches
  // that exception.
  t.name = j.value("name", std::string("track"));
  if (!j.contains("centre") || !j["centre"].is_array()) {
    why = "no 'centre' list";
    return false;
  }
  t.centre.clear();
  for (const json& p : j["centre"]) {
    if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
        !p[2].is_number()) {
      why = "a centre point is not [x, y, z]";
      return false;
    }
    const dg::Vec3 v(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    // A number too large for a float can turn into infinity, which would spoil every later
    // distance.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      why = "a centre point is not finite";
      return false;
    }
    t.centre.push_back(v);
  }
  if (t.centre.size() < 3) {
    why = "the centre line needs at least 3 points";
    return false;
  }
  // The modulo also pairs the last point with the first, so a file must not repeat its first point
  // at the end. Only x and z count: points less than 1 mm apart on the ground are refused even at
  // different heights.
  for (size_t i = 0; i < t.centre.size(); ++i) {
    const dg::Vec3 d = t.centre[(i + 1) % t.centre.size()] - t.centre[i];
    if (d.x * d.x + d.z * d.z < 1e-6f) {
      why = "two neighbouring centre points coincide";
      return false;
    }
  }
  const int n = static_cast<int>(t.centre.size());
  t.width = j.value("width", 12.0f);
  if (!(t.width >= 2.0f && t.width <= 60.0f)) {
    why = "'width' must be 2..60 metres";
    return false;
  }
  t.startIndex = j.value("startIndex", 0);
  if (t.startIndex < 0 || t.startIndex >= n) {
    why = "'startIndex' is outside the centre line";
    return false;
  }
  t.edgeMarkers = j.value("edgeMarkers", 100);
  if (t.edgeMarkers < 4 || t.edgeMarkers > 2000) {
    why = "'edgeMarkers' must be 4..2000";
    return false;
  }
  if (j.contains("theme")) {
    if (!j["theme"].is_string()) {
      why = "'theme' is not a name";
      return false;
    }
    t.theme = j["theme"].get<std::string>();
  }
  const std::string order = j.value("markerOrder", std::string("driving"));
  if (order != "driving" && order != "reversed") {
    why = "'markerOrder' must be \"driving\" or \"reversed\"";
    return false;
  }
  t.markersReversed = order == "reversed";
  t.markerFirst = j.value("markerFirst", 0);
  if (t.markerFirst < 0 || t.markerFirst >= t.edgeMarkers) {
    why = "'markerFirst' is not one of the edge markers";
    return false;
  }
  t.markerLead = j.value("markerLead", 0.0f);
  // Needs the finished centre line, as length() adds up its segments.
  if (!(t.markerLead >= 0.0f && t.markerLead <= t.length())) {
    why = "'markerLead' must lie between 0 and the track's length";
    return false;
  }
  return readIndices(j, "checkpoints", n, t.checkpoints, why) &&
         readIndices(j, "gates", n, t.gates, why) && readIndices(j, "lamps", n, t.lamps, why);
}

}  // namespace

bool TrackData::load(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    dg::Log::error("track file %s cannot be opened", path.c_str());
    return false;
  }
  // Filled apart from this object, so a failed load leaves the previous track unchanged.
  TrackData t;
  std::string why;
  try {
    const json j = json::parse(in);
    if (!parse(j, t, why)) {
      dg::Log::error("track file %s: %s", path.c_str(), why.c_str());
      return false;
    }
  } catch (const json::exception& e) {
    dg::Log::error("track file %s is not valid JSON: %s", path.c_str(), e.what());
    return false;
  }
  *this = std::move(t);
  return true;
}

float TrackData::length() const {
  float sum = 0.0f;
  for (size_t i = 0; i < centre.size(); ++i)
    sum += glm::length(centre[(i + 1) % centre.size()] - centre[i]);
  return sum;
}

int TrackData::wrap(int index) const {
  const int n = static_cast<int>(centre.size());
  if (n == 0) return 0;
  // The remainder keeps the sign of the index: with 5 points, -1 gives -1 and then 4, while 7
  // gives 2.
  const int m = index % n;
  return m < 0 ? m + n : m;
}

dg::Vec3 TrackData::tangent(int index) const {
  if (centre.size() < 2) return dg::math::kForward;
  // Taken from the previous point to the next, which smooths the direction at a corner. If both
  // neighbours are the same point, as in a line of two, the difference is zero and forward is
  // returned.
  const dg::Vec3 d =
      centre[static_cast<size_t>(wrap(index + 1))] - centre[static_cast<size_t>(wrap(index - 1))];
  const dg::Vec3 n = dg::math::normalized(d);
  return n == dg::Vec3(0.0f) ? dg::math::kForward : n;
}

// Flattened to the ground, so slopes do not tilt it; a vertical tangent falls back to kRight.
dg::Vec3 TrackData::right(int index) const {
  const dg::Vec3 t = tangent(index);
  // y up, +z forward, +x right: the right of (0, 0, 1) is (1, 0, 0).
  const dg::Vec3 r = dg::math::normalized(dg::Vec3(t.z, 0.0f, -t.x));
  return r == dg::Vec3(0.0f) ? dg::math::kRight : r;
}

// Compares squared distances over all points, height included. A tie keeps the lower index, and an
// empty line returns 0, so check for points before using the result.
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
