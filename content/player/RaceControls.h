#pragma once
// The race screen's controls: the steering wheel "SteeringWheel" bottom left, the pedals
// "GasPedal" and "BrakePedal" bottom right and the "RespawnButton". Each finger works on its
// own control, so steering and gas go together.
#include "content/tracks/TrackRefs.h"

namespace dg {
class GameObject;
}

namespace content {

/// Mirrors the race controls left to right (the hand swap): every control's anchors, pivot
/// and position flip about the screen's middle.
void mirrorRaceControls(dg::GameObject& raceCanvas);

/// Builds the race canvas with the controls; fills refs.raceCanvas and refs.steeringWheel.
void buildRaceControls(TrackRefs& refs);

}  // namespace content
