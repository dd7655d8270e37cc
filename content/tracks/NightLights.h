#pragma once
// What a night track adds to its cars: headlamps and a beam on the road in front of every car,
// a real lamp ahead of the player's car that lights the road as it goes, and short red light
// trails behind every car. Only drawn lights and one point light: the lamps of the road keep
// the per-draw light budget.
#include "content/tracks/TrackRefs.h"

namespace content {

/// True for a track drawn at night (its lamps matter and the cars carry lights).
bool isNightTrack(const TrackData& data);

/// Adds the lights to refs.playerCar and refs.bots; nothing on a track by day.
void buildNightLights(TrackRefs& refs);

}  // namespace content
