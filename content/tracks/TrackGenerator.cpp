#include "content/tracks/TrackGenerator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/tracks/RacingLine.h"
#include "content/tracks/TrackWorld.h"
#include "engine/core/Log.h"

namespace content {
namespace {

using dg::Vec3;

constexpr double kPi = 3.14159265358979323846;
// Road points this far apart, as on the hand-made tracks.
constexpr double kSpacing = 6.0;
// The tightest corner a car takes flat out or in one held drift, metres. The test asks for it.
constexpr float kMinRadius = 38.0f;
constexpr float kWidth = 14.0f;

// splitmix64: one state word, the same numbers on every platform and compiler.
struct DayRandom {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
};

bool leapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysIn(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

struct P2 {
  double x, z;
};

// A closed loop resampled to equal steps of about kSpacing metres.
std::vector<P2> resample(const std::vector<P2>& in) {
  const size_t n = in.size();
  std::vector<double> at(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const P2 a = in[i], b = in[(i + 1) % n];
    at[i + 1] = at[i] + std::hypot(b.x - a.x, b.z - a.z);
  }
  const double total = at[n];
  const int count = std::max(60, static_cast<int>(std::lround(total / kSpacing)));
  std::vector<P2> out;
  out.reserve(static_cast<size_t>(count));
  size_t seg = 0;
  for (int k = 0; k < count; ++k) {
    const double s = total * k / count;
    while (seg + 1 < n && at[seg + 1] < s) ++seg;
    const double len = at[seg + 1] - at[seg];
    const double t = len > 0.0 ? (s - at[seg]) / len : 0.0;
    const P2 a = in[seg], b = in[(seg + 1) % n];
    out.push_back({a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t});
  }
  return out;
}

// Radius of the circle through three points; huge on a straight.
double radius3(const P2& a, const P2& b, const P2& c) {
  const double ab = std::hypot(b.x - a.x, b.z - a.z), bc = std::hypot(c.x - b.x, c.z - b.z),
               ca = std::hypot(a.x - c.x, a.z - c.z);
  const double cross = std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
  return cross < 1e-9 ? 1e9 : ab * bc * ca / (2.0 * cross);
}

// The loop's shape: a star-shaped curve around the origin (a radius for every bearing, so it
// cannot cross itself), with a few slow waves in the radius for its corners, stretched along
// one axis.
std::vector<P2> shape(DayRandom& r) {
  const double base = r.range(190.0, 250.0);
  const double stretch = r.range(0.8, 1.25);
  const double turn = r.range(0.0, 2.0 * kPi);
  double amp[4], phase[4];
  for (int k = 0; k < 4; ++k) {
    // Higher waves make tighter corners: they get less of the swing.
    amp[k] = r.range(0.0, 0.24 / (1.0 + 0.6 * k));
    phase[k] = r.range(0.0, 2.0 * kPi);
  }
  const int samples = 1440;
  std::vector<P2> pts;
  pts.reserve(samples);
  for (int i = 0; i < samples; ++i) {
    const double th = 2.0 * kPi * i / samples;
    double rad = 1.0;
    for (int k = 0; k < 4; ++k) rad += amp[k] * std::cos((k + 2) * th + phase[k]);
    rad *= base;
    const double x = rad * std::cos(th) * stretch, z = rad * std::sin(th) / stretch;
    pts.push_back(
        {x * std::cos(turn) - z * std::sin(turn), x * std::sin(turn) + z * std::cos(turn)});
  }
  if (r.unit() < 0.5) std::reverse(pts.begin(), pts.end());  // either way round
  return pts;
}

// Where the lap line goes: the start of the straightest stretch, so the grid stands on a
// straight and the first corner comes after a run.
int straightestStart(const std::vector<P2>& p) {
  const int n = static_cast<int>(p.size());
  int best = 0;
  double bestTight = 1e18;
  for (int i = 0; i < n; ++i) {
    double tight = 0.0;
    for (int k = -8; k < 14; ++k) {
      const int j = ((i + k) % n + n) % n;
      tight = std::max(
          tight, 1.0 / radius3(p[static_cast<size_t>((j - 3 + n) % n)], p[static_cast<size_t>(j)],
                               p[static_cast<size_t>((j + 3) % n)]));
    }
    if (tight < bestTight) {
      bestTight = tight;
      best = i;
    }
  }
  return best;
}

// What a point window opened at road point g pays a new car's good driver, roughly: the
// racing line driven at its planned speeds (a new car's cruise of 34 m/s, its turn rate and
// brake), drifting wherever the line asks for the wheel the driver commits to a drift at, the
// multiplier 2 at a drift's start and one more each tenth, 1 between drifts. `straight`: the
// window's tenths between drifts, where a wheel flicked from side to side scores a new 2 X.
struct WindowPay {
  int pay = 0, straight = 0;
};

WindowPay windowPay(const RacingLine& line, int g) {
  // A new car: 30 degrees of lock at 2.5 turns it 1.31 rad/s; the driver plans corners at 70 %
  // of that and brakes at 80 % of its 0.47 a second, and drifts where the line asks for 40 of
  // the wheel's 180 degrees at over 22 m/s.
  constexpr float kTurnRate = 2.5f * 30.0f * 0.0174533f;
  constexpr float kDriftAsk = 40.0f / 180.0f * kTurnRate;
  const int n = line.size();
  WindowPay w;
  int at = line.wrap(g - 12), multiplier = 1;
  float s = line.s[static_cast<size_t>(at)];
  bool drifting = false;
  // One tenth of a second: the drift as the line asks for it here, then on along the line.
  auto tenth = [&] {
    const size_t k = static_cast<size_t>(at);
    const float v = std::max(5.0f, line.vmax[k]);
    const bool now = v > 22.0f && std::fabs(v * line.kappa[k]) >= kDriftAsk;
    multiplier = now ? (drifting ? multiplier + 1 : 2) : 1;
    drifting = now;
    float left = v * 0.1f;
    for (int guard = 0; guard < n && left > 0.0f; ++guard) {
      const int next = line.wrap(at + 1);
      float ds = line.s[static_cast<size_t>(next)] - s;
      if (ds <= 0.0f) ds += line.length;
      if (left < ds) {
        s += left;
        break;
      }
      left -= ds;
      at = next;
      s = line.s[static_cast<size_t>(at)];
    }
  };
  // From a little before the gate, so a drift under way as the window opens counts as it stands.
  for (int guard = 0; guard < 200 && at != line.wrap(g); ++guard) tenth();
  for (int tick = 0; tick < 70; ++tick) {
    tenth();
    w.pay += multiplier;
    w.straight += drifting ? 0 : 1;
  }
  return w;
}

// The scoring gate: in the lap's middle half, the window whose pay comes nearest what the fixed
// tracks' scoring windows pay a new car, with the fewest tenths between drifts (the straight is
// where a trick on the wheel gains). A window met in mid-drift pays most of a long drift, one on
// a straight next to nothing.
int scoringGate(const TrackData& track) {
  RacingLine line;
  line.build(track, 2.5f);
  line.planSpeeds(34.0f, 2.5f * 30.0f * 0.0174533f * 0.7f, (45.0f * 0.01f + 0.02f) * 0.8f);
  const int n = line.size();
  constexpr int kAim = 300;
  int best = n / 2, bestMiss = 1 << 20;
  for (int g = n / 4; g <= 3 * n / 4; ++g) {
    const WindowPay w = windowPay(line, g);
    const int miss = std::abs(w.pay - kAim) + 3 * w.straight;
    if (miss < bestMiss) {
      bestMiss = miss;
      best = g;
    }
  }
  return best;
}

TrackData fromShape(const std::vector<P2>& loop, const TrackDay& day, DayRandom& r) {
  nlohmann::json j;
  j["name"] = "Today's Track";
  j["width"] = kWidth;
  j["startIndex"] = 0;
  j["edgeMarkers"] = 100;
  j["theme"] = r.unit() < 0.5 ? "meadow" : "dusk";
  const int n = static_cast<int>(loop.size());
  const int start = straightestStart(loop);
  nlohmann::json centre = nlohmann::json::array();
  for (int i = 0; i < n; ++i) {
    const P2& p = loop[static_cast<size_t>((start + i) % n)];
    centre.push_back({std::round(p.x * 100.0) / 100.0, 0.0, std::round(p.z * 100.0) / 100.0});
  }
  j["centre"] = centre;
  std::vector<int> checkpoints, gates, lamps;
  for (int k = 0; k < 10; ++k) checkpoints.push_back(6 + k * (n - 6) / 10);
  // Two gates a lap, as on the fixed tracks: one in the lap's middle half where its window meets
  // a few seconds of a corner's drift, and one just before the lap line, so a respawn never
  // flies ahead of the car. Five windows a lap paid a first race ten levels of upgrades.
  // The scoring gate is chosen on the road once it is laid (below); until then, halfway.
  gates.push_back(n / 2);
  gates.push_back(n - 6);
  for (int i = 0; i + 4 < n; i += 8) lamps.push_back(i);
  j["checkpoints"] = checkpoints;
  j["gates"] = gates;
  j["lamps"] = lamps;
  TrackData t;
  char what[48];
  std::snprintf(what, sizeof what, "of the day %04d-%02d-%02d", day.year, day.month, day.day);
  // A shape the file checks refuse is only a try: the caller takes the day's next shape.
  if (!t.loadText(j.dump(), what).ok()) {
    t.centre.clear();
    return t;
  }
  t.gates[0] = scoringGate(t);
  return t;
}

}  // namespace

bool TrackDay::parse(const std::string& text, TrackDay& out) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int v[3] = {0, 0, 0};
  const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < len[f]; ++c) {
      const char ch = text[static_cast<size_t>(from[f] + c)];
      if (ch < '0' || ch > '9') return false;
      v[f] = v[f] * 10 + (ch - '0');
    }
  if (v[0] < 2000 || v[0] > 2999 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > daysIn(v[0], v[1]))
    return false;
  out = {v[0], v[1], v[2]};
  return true;
}

TrackDay TrackDay::today() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  TrackDay d{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
  TrackDay checked;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  if (!parse(buf, checked)) {
    dg::Log::warning("the clock says %s: using the track of 2027-01-01", buf);
    return TrackDay{};
  }
  return checked;
}

TrackDay TrackDay::next() const {
  TrackDay d = *this;
  if (++d.day > daysIn(d.year, d.month)) {
    d.day = 1;
    if (++d.month > 12) {
      d.month = 1;
      ++d.year;
    }
  }
  return d;
}

std::string TrackDay::label() const {
  static const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  char buf[24];
  std::snprintf(buf, sizeof buf, "%d %s %d", day, kMonths[std::clamp(month, 1, 12) - 1], year);
  return buf;
}

float tightestCorner(const TrackData& t) {
  const int n = static_cast<int>(t.centre.size());
  double best = 1e9;
  for (int i = 0; i < n; ++i) {
    const Vec3 a = t.centre[static_cast<size_t>(t.wrap(i - 3))];
    const Vec3 b = t.centre[static_cast<size_t>(i)];
    const Vec3 c = t.centre[static_cast<size_t>(t.wrap(i + 3))];
    best = std::min(best, radius3({a.x, a.z}, {b.x, b.z}, {c.x, c.z}));
  }
  return static_cast<float>(best);
}

bool checkTrackLayout(const TrackData& t, float minRadius, std::string& why) {
  const int n = static_cast<int>(t.centre.size());
  if (n < 8) {
    why = "fewer than 8 road points";
    return false;
  }
  // Two stretches of road further apart along the loop than this must keep both barriers and a
  // gap between them; closer along the loop they are the same bend.
  const double clear = 2.0 * barrierOffset(t) + 8.0;
  const double along = clear * 2.5;
  std::vector<double> at(static_cast<size_t>(n) + 1, 0.0);
  for (int i = 0; i < n; ++i)
    at[static_cast<size_t>(i) + 1] =
        at[static_cast<size_t>(i)] + glm::length(t.centre[static_cast<size_t>(t.wrap(i + 1))] -
                                                 t.centre[static_cast<size_t>(i)]);
  const double total = at[static_cast<size_t>(n)];
  for (int i = 0; i < n; ++i)
    for (int k = i + 1; k < n; ++k) {
      const double gap = at[static_cast<size_t>(k)] - at[static_cast<size_t>(i)];
      if (std::min(gap, total - gap) < along) continue;
      const Vec3 d = t.centre[static_cast<size_t>(k)] - t.centre[static_cast<size_t>(i)];
      if (std::hypot(d.x, d.z) < clear) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "road points %d and %d are %.1f m apart (%.1f m needed)", i,
                      k, std::hypot(d.x, d.z), clear);
        why = buf;
        return false;
      }
    }
  const float tight = tightestCorner(t);
  if (tight < minRadius) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "a corner of %.1f m radius (%.1f m at least)", tight, minRadius);
    why = buf;
    return false;
  }
  return true;
}

TrackData generateDayTrack(const TrackDay& day) {
  DayRandom r{static_cast<uint64_t>(day.stamp()) * 0x2545F4914F6CDD1Dull};
  // Most days' first shape passes; a day whose waves meet too tightly tries the next shape of
  // the same day's numbers, so the day still gets one track only.
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::vector<P2> loop = resample(shape(r));
    TrackData t = fromShape(loop, day, r);
    std::string why;
    if (!t.centre.empty() && checkTrackLayout(t, kMinRadius, why)) return t;
  }
  // Never reached with these ranges (the test walks years of days); a plain oval keeps the day
  // raceable if it were.
  dg::Log::warning("track of the day %d: no shape passed; using an oval", day.stamp());
  std::vector<P2> oval;
  for (int i = 0; i < 720; ++i) {
    const double a = 2.0 * kPi * i / 720.0;
    oval.push_back({220.0 * std::cos(a), 160.0 * std::sin(a)});
  }
  return fromShape(resample(oval), day, r);
}

namespace {
// Read on first use, not at start-up: a --day given on the command line comes first.
std::optional<TrackDay> gDay;
}  // namespace

void setTrackDay(const TrackDay& day) {
  gDay = day;
}

const TrackDay& trackDay() {
  if (!gDay) gDay = TrackDay::today();
  return *gDay;
}

}  // namespace content
