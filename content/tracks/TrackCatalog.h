#pragma once
// Every track of the game by scene number: the two hand-made circuits keep scenes 2 and 3 (and
// the records and stored choices keyed by them); the track of the day is scene 4, made from the
// date; the night harbour is scene 5.
#include <string>
#include <vector>

#include "content/tracks/TrackData.h"
#include "engine/core/Result.h"

namespace content {

inline constexpr int kDayTrackScene = 4;
inline constexpr int kNightTrackScene = 5;

/// The track scenes in the order the garage shows them.
const std::vector<int>& trackScenes();
bool isTrackScene(int scene);
/// The file a fixed track is read from ("track2.json"), nullptr for the track of the day.
const char* trackFile(int scene);
/// The scene's track: its file, or the day's generated track; a failure (not logged: the
/// caller says what it does instead) when the file is missing or bad.
[[nodiscard]] dg::Result<void> trackDataFor(int scene, TrackData& out);
/// The name the garage shows: the track file's own, "Today's Track" for the day's track.
std::string trackTitle(int scene);
/// The day the scene's records belong to: yyyymmdd of the track day for the track of the day,
/// 0 for a fixed track.
int recordsDay(int scene);

}  // namespace content
