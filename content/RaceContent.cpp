/*
 * Defines buildRaceContent as an empty function that leaves its argument untouched.
 */
#include "content/RaceContent.h"

namespace content {
void buildRaceContent(TrackRefs&) {}
}  // namespace content
