#pragma once
#include "content/tracks/TrackRefs.h"

namespace content {
/// The race on a built track: checkpoints, lap line, gates, HUD, panels, the race manager.
void buildRaceContent(TrackRefs& refs);
}  // namespace content
