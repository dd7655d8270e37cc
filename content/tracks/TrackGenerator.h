#pragma once
// The track of the day: a circuit made from the date alone, so every player races the same road
// that day. It is written as a track file's JSON and read back through TrackData's own checks, so
// a generated track meets every rule a hand-made one does.
#include <string>

#include "content/tracks/TrackData.h"

namespace content {

/// A calendar day (UTC). The day's track and its records are keyed by stamp(): yyyymmdd.
struct TrackDay {
  int year = 2027;
  int month = 1;
  int day = 1;

  int stamp() const { return year * 10000 + month * 100 + day; }
  /// "YYYY-MM-DD" of a real calendar day, years 2000 to 2999; false leaves *out alone.
  static bool parse(const std::string& text, TrackDay& out);
  /// Today in UTC: the day changes for every player at the same moment.
  static TrackDay today();
  /// The day after this one.
  TrackDay next() const;
  /// "3 JAN 2027".
  std::string label() const;
};

/// Builds the day's track. Always returns a valid track: the road is closed, never crosses
/// itself and keeps its barriers apart; every corner is wide enough to take flat out or drift.
TrackData generateDayTrack(const TrackDay& day);

/// The geometric checks the generator holds (also for tests): no two stretches of road closer
/// than their barriers allow (so no crossing), no corner tighter than minRadius metres.
/// False with the first fault in why.
bool checkTrackLayout(const TrackData& t, float minRadius, std::string& why);

/// Smallest radius of a corner along the centre line, metres (measured over 3 points ~18 m apart).
float tightestCorner(const TrackData& t);

/// The day whose track scene builds (set from --day before the scene loads; today by default).
void setTrackDay(const TrackDay& day);
const TrackDay& trackDay();

}  // namespace content
