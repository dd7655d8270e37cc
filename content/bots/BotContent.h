#pragma once
#include "content/tracks/TrackRefs.h"

namespace content {

/// Speed bands of the bots per difficulty, metres per second. Each bot draws its own
/// maxSpeed / minSpeed from these, -2 .. +1. A bot behind the player drives at its max, one
/// ahead at its min: the max is how close a winning driver is chased, the min how hard a bot
/// ahead is to pass. Medium and hard chase alike (an upgraded good driver wins with the first
/// bot within about 10 s); hard's bots keep a far higher pace when ahead.
struct BotSpeedBands {
  float easyMin = 20.0f, easyMax = 28.0f;
  float midMin = 36.0f, midMax = 62.0f;
  float hardMin = 50.0f, hardMax = 64.0f;
};
BotSpeedBands botSpeedBands();

/// The two bot cars, their roster and the mini-map slots; uses the track's edge markers.
void buildBotContent(TrackRefs& refs);

}  // namespace content
