#pragma once
#include "content/tracks/TrackRefs.h"

namespace content {

/// Speed bands of the bots per difficulty, metres per second. Each bot draws its own
/// maxSpeed / minSpeed from these, -2 .. +1.
struct BotSpeedBands {
  float easyMin = 20.0f, easyMax = 28.0f;
  float midMin = 36.0f, midMax = 48.0f;
  float hardMin = 50.0f, hardMax = 62.0f;
};
BotSpeedBands botSpeedBands();

/// The two bot cars, their roster and the mini-map slots; uses the track's edge markers.
void buildBotContent(TrackRefs& refs);

}  // namespace content
