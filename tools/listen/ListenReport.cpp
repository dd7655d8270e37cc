// Reads what scripts/listen recorded (the output's float32 stereo, the script's prints and the
// game's events) and prints what a listener would notice: loudness per scene, peaks, time at
// the limiter, the engine's dominant frequency against speed and how much of the race the
// tyres screech. Times line up through the script's "print audiotime" probes, which say how
// far the sound output was at that frame.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/Loudness.h"

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
// Where the soft limiter starts to bend (engine/audio/VoiceMix.cpp); the old hard clip passed
// everything under 1 unchanged, so the same line shows how often either had work to do.
constexpr float kLimiterKnee = 0.79432823f;  // -2 dBFS

struct Probe {
  double t = 0.0;  // game time
  double audio = -1.0;
  int scene = -1;
  double speed = -1.0;
  double timescale = 1.0;
};

struct Segment {
  std::string name;
  double from = 0.0, to = 0.0;  // seconds into the recording
};

std::vector<float> readRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  const auto bytes = static_cast<size_t>(std::max<std::streamoff>(0, in.tellg()));
  in.seekg(0);
  std::vector<float> s(bytes / sizeof(float));
  in.read(reinterpret_cast<char*>(s.data()),
          static_cast<std::streamsize>(s.size() * sizeof(float)));
  s.resize(s.size() & ~size_t{1});
  return s;
}

std::vector<Probe> readProbes(const std::string& path) {
  // A probe starts with its audiotime print; the prints after it belong to it.
  std::ifstream in(path);
  std::vector<Probe> out;
  std::string line;
  while (std::getline(in, line)) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("print") || !j.contains("t")) continue;
    const std::string what = j["print"];
    const auto& v = j["value"];
    if (!v.is_number()) continue;
    if (what == "audiotime") {
      out.push_back({});
      out.back().t = j["t"].get<double>();
      out.back().audio = v.get<double>();
    }
    if (out.empty()) continue;
    Probe& p = out.back();
    if (what == "scene") p.scene = v.get<int>();
    if (what == "speed") p.speed = v.get<double>();
    if (what == "timescale") p.timescale = v.get<double>();
  }
  std::erase_if(out, [](const Probe& p) { return p.audio < 0.0; });
  return out;
}

struct Event {
  double t;
  std::string name;
};

std::vector<Event> readEvents(const std::string& path) {
  std::ifstream in(path);
  std::vector<Event> out;
  std::string line;
  while (std::getline(in, line)) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("event") && j.contains("t"))
      out.push_back({j["t"].get<double>(), j["event"].get<std::string>()});
  }
  return out;
}

// Game time -> seconds into the recording, through the last probe at or before it (game time
// stands still in a pause, so the first probe of equal time is the one to take).
double audioAt(const std::vector<Probe>& probes, double t) {
  const Probe* best = nullptr;
  for (const Probe& p : probes)
    if (p.t <= t + 1e-9 && (!best || p.t > best->t)) best = &p;
  if (!best) return probes.empty() ? 0.0 : probes.front().audio - (probes.front().t - t);
  return best->audio + (t - best->t);
}

struct Stats {
  double lufs = dg::loudness::kSilent, peakDb = -120.0, kneeShare = 0.0;
  long clipped = 0;
};

Stats measure(const std::vector<float>& s, double from, double to) {
  const auto frames = static_cast<long>(s.size() / 2);
  const long a = std::clamp(static_cast<long>(from * kRate), 0L, frames);
  const long b = std::clamp(static_cast<long>(to * kRate), a, frames);
  Stats st;
  if (b <= a) return st;
  std::span<const float> part(s.data() + 2 * a, static_cast<size_t>(2 * (b - a)));
  st.lufs = dg::loudness::integrated(part, 2, kRate);
  float peak = 0.0f;
  long knee = 0;
  for (float v : part) {
    const float m = std::fabs(v);
    peak = std::max(peak, m);
    knee += m >= kLimiterKnee ? 1 : 0;
    st.clipped += m >= 0.999f ? 1 : 0;
  }
  st.peakDb = peak > 0.0f ? 20.0 * std::log10(peak) : -120.0;
  st.kneeShare = static_cast<double>(knee) / static_cast<double>(part.size());
  return st;
}

// The strongest frequency between lo and hi Hz in a Hann-windowed half second around `at`.
double dominantHz(const std::vector<float>& s, double at, double lo, double hi) {
  const long n = kRate / 2;
  const long start = static_cast<long>(at * kRate) - n / 2;
  if (start < 0 || (start + n) * 2 > static_cast<long>(s.size())) return 0.0;
  std::vector<double> x(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / (n - 1));
    x[static_cast<size_t>(i)] =
        w * (s[static_cast<size_t>(2 * (start + i))] + s[static_cast<size_t>(2 * (start + i) + 1)]);
  }
  double bestHz = 0.0, bestPower = 0.0;
  for (double f = lo; f <= hi; f += 1.0) {  // Goertzel at 1 Hz steps
    const double k = 2.0 * std::cos(2.0 * kPi * f / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (double v : x) {
      const double s0 = v + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    if (power > bestPower) {
      bestPower = power;
      bestHz = f;
    }
  }
  return bestHz;
}

// The level over 6 kHz (the hiss of a sliding tyre, above the engine's harmonics at any rate,
// the bass, the pads and the jingles) of every 50 ms window, dB RMS, held at the quietest of
// the four windows from there on: a sliding tyre lasts, a hi-hat of the music does not.
void bandLevels(const std::vector<float>& s, double from, double to, std::vector<double>& levels) {
  // Three high-passes at 6 kHz (36 dB an octave).
  struct HighPass {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double run(double x) {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  const double w0 = 2.0 * kPi * 6000.0 / kRate, alpha = std::sin(w0) / (2.0 * 0.7071),
               cw = std::cos(w0), a0 = 1 + alpha;
  const HighPass proto{(1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0, -2 * cw / a0,
                       (1 - alpha) / a0};
  HighPass hp[3] = {proto, proto, proto};
  const long a = static_cast<long>(from * kRate), b = static_cast<long>(to * kRate);
  const long window = kRate / 20;
  long inWindow = 0;
  std::vector<double> raw;
  double sum = 0.0;
  for (long i = std::max(0L, a); i < b && 2 * i + 1 < static_cast<long>(s.size()); ++i) {
    const double x = 0.5 * (s[static_cast<size_t>(2 * i)] + s[static_cast<size_t>(2 * i + 1)]);
    const double y = hp[2].run(hp[1].run(hp[0].run(x)));
    sum += y * y;
    if (++inWindow == window) {
      raw.push_back(10.0 * std::log10(sum / window + 1e-20));
      sum = 0.0;
      inWindow = 0;
    }
  }
  for (size_t i = 0; i + 4 <= raw.size(); ++i)
    levels.push_back(*std::min_element(raw.begin() + static_cast<long>(i),
                                       raw.begin() + static_cast<long>(i + 4)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: dg_listen_report RAW PRINTS EVENTS [TOP_SPEED] [SEGMENTS_OUT]\n");
    return 2;
  }
  const std::vector<float> s = readRaw(argv[1]);
  const std::vector<Probe> probes = readProbes(argv[2]);
  const std::vector<Event> events = readEvents(argv[3]);
  const double top = argc > 4 ? std::atof(argv[4]) : 55.0;
  const double length = static_cast<double>(s.size() / 2) / kRate;
  if (probes.empty()) {
    std::fprintf(stderr, "no audiotime probes in %s\n", argv[2]);
    return 1;
  }

  // Scenes by the probes; the race from "start" to "race_end", the result screen after it;
  // 1.5 s margins keep the fades and the probe spacing out of every segment.
  double garageFrom = -1, garageTo = -1, trackFrom = -1, trackTo = -1, pauseFrom = -1, pauseTo = -1;
  for (const Probe& p : probes) {
    if (p.scene == 1) {
      if (garageFrom < 0) garageFrom = p.audio;
      garageTo = p.audio;
    }
    if (p.scene >= 2) {
      if (trackFrom < 0) trackFrom = p.audio;
      trackTo = p.audio;
    }
    if (p.scene >= 2 && p.timescale == 0.0) {
      if (pauseFrom < 0) pauseFrom = p.audio;
      pauseTo = p.audio;
    }
  }
  double raceFrom = trackFrom, raceTo = trackTo;
  for (const Event& e : events) {
    if (e.name == "start") raceFrom = audioAt(probes, e.t);
    if (e.name == "race_end") raceTo = audioAt(probes, e.t);
  }
  const double m = 1.5;
  std::vector<Segment> segments = {{"garage", garageFrom + m, garageTo - m},
                                   {"race", raceFrom + m, pauseFrom > 0 ? pauseFrom - 0.5 : raceTo},
                                   {"race (after pause)", pauseTo + 1.0, raceTo},
                                   {"pause", pauseFrom + 0.5, pauseTo},
                                   {"result", raceTo + m, trackTo - 0.5}};
  if (pauseFrom < 0) segments.erase(segments.begin() + 2, segments.begin() + 4);

  std::printf("recording: %.1f s\n\n", length);
  std::printf(
      "| scene | from s | to s | loudness LUFS | peak dBFS | time at or over -2 dBFS | "
      "samples at full scale |\n|---|---|---|---|---|---|---|\n");
  for (const Segment& g : segments) {
    if (g.to <= g.from) continue;
    const Stats st = measure(s, g.from, g.to);
    std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.3f %% | %ld |\n", g.name.c_str(), g.from,
                g.to, st.lufs, st.peakDb, 100.0 * st.kneeShare, st.clipped);
  }
  // The whole race, pause excluded.
  {
    Stats a = measure(s, raceFrom + m, pauseFrom > 0 ? pauseFrom - 0.5 : raceTo);
    Stats b = pauseFrom > 0 ? measure(s, pauseTo + 1.0, raceTo) : Stats{};
    std::printf("\nrace peak %.1f dBFS, samples at full scale %ld\n", std::max(a.peakDb, b.peakDb),
                a.clipped + b.clipped);
  }

  // Engine: dominant frequency per speed band while racing (not paused).
  std::map<int, std::vector<double>> bySpeed;
  for (const Probe& p : probes) {
    if (p.speed < 0 || p.timescale == 0.0 || p.audio < raceFrom + 1 || p.audio > raceTo) continue;
    if (pauseFrom > 0 && p.audio > pauseFrom - 0.5 && p.audio < pauseTo + 1.0) continue;
    bySpeed[static_cast<int>(p.speed / 5.0)].push_back(dominantHz(s, p.audio, 30.0, 400.0));
  }
  std::printf(
      "\n| speed m/s | probes | dominant Hz (median) | min..max Hz | rule Hz at mid-band |\n"
      "|---|---|---|---|---|\n");
  for (auto& [band, hz] : bySpeed) {
    std::sort(hz.begin(), hz.end());
    const double mid = band * 5.0 + 2.5;
    const double rule = 70.0 * (0.8 + 0.7 * std::clamp(mid / top, 0.0, 1.0));
    std::printf("| %d-%d | %zu | %.0f | %.0f..%.0f | %.0f |\n", band * 5, band * 5 + 5, hz.size(),
                hz[hz.size() / 2], hz.front(), hz.back(), rule);
  }

  // Screech: the share of the race (pause excluded) whose band over 6 kHz stands 8 dB or more
  // over the race's own floor there (its quietest tenth: engine, music and wind), against the
  // game's own drift share.
  std::vector<double> levels;
  if (pauseFrom > 0) {
    bandLevels(s, raceFrom + m, pauseFrom - 0.5, levels);
    bandLevels(s, pauseTo + 1.0, raceTo, levels);
  } else {
    bandLevels(s, raceFrom + m, raceTo, levels);
  }
  double drifting = 0.0, driftFrom = -1.0;
  for (const Event& e : events) {
    if (e.name == "drift_start") driftFrom = e.t;
    if (e.name == "drift_end" && driftFrom >= 0) {
      drifting += e.t - driftFrom;
      driftFrom = -1.0;
    }
  }
  double raceGame = 0.0;
  {
    double a = -1, b = -1;
    for (const Event& e : events) {
      if (e.name == "start") a = e.t;
      if (e.name == "race_end") b = e.t;
    }
    raceGame = b > a && a >= 0 ? b - a : 0.0;
  }
  std::vector<double> sorted = levels;
  std::sort(sorted.begin(), sorted.end());
  auto pct = [&](double q) {
    return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(q * (sorted.size() - 1))];
  };
  const double floor = pct(0.1);
  auto share = [&](double line) {
    const auto n = std::count_if(levels.begin(), levels.end(), [&](double l) { return l >= line; });
    return levels.empty() ? 0.0
                          : 100.0 * static_cast<double>(n) / static_cast<double>(levels.size());
  };
  // Present: over the floor at all. Loud: at -45 dB or more over 6 kHz, where the old screech
  // sat through every drift (its median was -40), as loud as the engine in the mix.
  std::printf(
      "\nscreech (band over 6 kHz, held over 200 ms): present %.0f %% of the race (8 dB "
      "over its floor of %.0f dB), loud %.0f %% (-45 dB or more); the game drifted %.0f "
      "%% of it; band level percentiles 10/50/90: %.0f/%.0f/%.0f dB\n",
      share(floor + 8.0), floor, share(-45.0), raceGame > 0 ? 100.0 * drifting / raceGame : 0.0,
      pct(0.1), pct(0.5), pct(0.9));

  if (argc > 5) {  // segments for the spectrograms
    std::ofstream out(argv[5]);
    for (const Segment& g : segments)
      if (g.to > g.from) {
        std::string name = g.name;
        std::replace(name.begin(), name.end(), ' ', '-');
        name.erase(
            std::remove_if(name.begin(), name.end(), [](char c) { return c == '(' || c == ')'; }),
            name.end());
        out << name << ' ' << g.from << ' ' << (g.to - g.from) << '\n';
      }
  }
  return 0;
}
