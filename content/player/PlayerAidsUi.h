#pragma once
// The aids' part of a track scene: the point window's bar, the hint banner, the bots' layer for
// the respawn grace and the swapped hands, with the PlayerAids and FirstRaceHints that run them.
#include "content/tracks/TrackRefs.h"

namespace content {

/// Builds the aids of a track scene after the race content (reads the stored options).
void buildPlayerAids(TrackRefs& refs);

}  // namespace content
