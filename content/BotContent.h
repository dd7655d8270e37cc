#pragma once
#include "content/TrackRefs.h"

namespace content {
/// The two bot cars, their roster and the edge markers' use.
void buildBotContent(TrackRefs& refs);
}
