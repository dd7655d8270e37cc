/*
 * Keeps the best lap and best race time in the preferences, in hundredths of a second, per track
 * and car, and per day when day is above 0. load reads the pair, settle compares a race with it
 * without touching storage, and store writes only what improved. A stored 0 means no time yet.
 */
#include "Assets/RaceRecords.h"

#include <cstdio>
#include <cstdlib>

#include "Assets/StoreKeys.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace {

// Times above an hour are not races but broken values.
constexpr int kMaxTime = 60 * 60 * 100;

int readTime(const dg::IntKey& key) {
  const int v = dg::Prefs::get(key);
  if (v == 0) return 0;
  // A broken value becomes 0, so the next eligible time replaces it instead of having to beat it.
  if (v < 0 || v > kMaxTime) {
    dg::Log::warning("stored time %s = %d is out of range; treated as no time", key.c_str(), v);
    return 0;
  }
  return v;
}

// An equal time is no improvement, and a time of 0 never wins; with no best yet, any positive time
// does.
bool better(int time, int best) {
  return time > 0 && (best <= 0 || time < best);
}

}  // namespace

namespace {
dg::IntKey lapKey(int track, int car, int day) {
  return day > 0 ? StoreKeys::bestLapOfDay(track, car, day) : StoreKeys::bestLap(track, car);
}
dg::IntKey raceKey(int track, int car, int day) {
  return day > 0 ? StoreKeys::bestRaceOfDay(track, car, day) : StoreKeys::bestRace(track, car);
}
}  // namespace

RaceRecords::Best RaceRecords::load(int track, int car, int day) {
  return {readTime(lapKey(track, car, day)), readTime(raceKey(track, car, day))};
}

RaceRecords::Outcome RaceRecords::settle(const Race& race, const Best& before) {
  Outcome o;
  o.after = before;
  o.eligible = race.finishedAtLine && race.allCheckpoints && !race.respawnSkip;
  // An ineligible race loses its lap record too, and after stays equal to before.
  if (!o.eligible) return o;
  if (better(race.time, before.race)) {
    o.raceRecord = true;
    o.after.race = race.time;
  }
  if (better(race.bestLap, before.lap)) {
    o.lapRecord = true;
    o.after.lap = race.bestLap;
  }
  return o;
}

void RaceRecords::store(int track, int car, const Outcome& o, int day) {
  if (o.raceRecord) dg::Prefs::set(raceKey(track, car, day), o.after.race);
  if (o.lapRecord) dg::Prefs::set(lapKey(track, car, day), o.after.lap);
}

void RaceRecords::formatTime(char* out, size_t cap, int t) {
  if (t < 0) {
    std::snprintf(out, cap, "-:--.--");
    return;
  }
  // 9134 splits into 1 minute, 91 % 60 = 31 seconds and 34 hundredths: 1:31.34.
  std::snprintf(out, cap, "%d:%02d.%02d", t / 6000, (t / 100) % 60, t % 100);
}

void RaceRecords::formatDelta(char* out, size_t cap, int d) {
  // The sign is kept apart because -50 / 100 is 0 and would drop the minus; a difference of 0
  // prints as +0.00.
  const char sign = d < 0 ? '-' : '+';
  const int a = std::abs(d);
  if (a >= 6000)
    std::snprintf(out, cap, "%c%d:%02d.%02d", sign, a / 6000, (a / 100) % 60, a % 100);
  else
    std::snprintf(out, cap, "%c%d.%02d", sign, a / 100, a % 100);
}
