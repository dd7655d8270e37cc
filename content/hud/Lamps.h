#pragma once
// Lamp posts along the road at the track's lamp indices, each with a point light that the lamp
// manager switches and a proximity lamp dims by the car's distance.
#include "content/tracks/TrackRefs.h"

namespace content {

struct LampSettings {
  float switchDistance = 45.0f;  ///< lights within this of the car are on (manager)
  float nearDistance = 12.0f;    ///< full brightness at this distance or nearer
  float farDistance = 40.0f;     ///< off at this distance or farther
  float maxIntensity = 1000.0f;
  float range = 22.0f;  ///< metres a lamp reaches
  float height = 7.0f;  ///< metres of the lamp head above the road
};

/// The lamps a track gets: by day a glow near the car; at night brighter, reaching further and
/// switched on farther ahead, since they are what the driver sees the road by.
LampSettings lampSettingsFor(const TrackData& data);

/// Builds the posts and lights; returns how many lamps were placed.
int buildLamps(TrackRefs& refs, const LampSettings& settings = {});

}  // namespace content
