#pragma once
// The race's widgets: speed gauge, mini-map, bot labels, start arrow, frame-rate readout, the
// speed-driven camera and full-screen pass, and the drifting motes over the car.
#include <cstdint>
#include <vector>

#include "content/tracks/TrackRefs.h"

namespace content {

/// Sort order of the canvas of the bots' world labels: above the driving controls (0), under
/// the HUD's panels (10 and up).
inline constexpr int kWorldLabelOrder = 5;

/// Builds the widgets into refs.scene; call after the race manager exists (the widget panel
/// fades in with the race HUD at the start signal).
void buildRaceWidgets(TrackRefs& refs);

/// RGBA8 picture (size x size, row 0 at the top) of a closed centre line drawn into the square
/// world area [x0, x0 + span] x [z0, z0 + span] (z grows up the picture). Lines thinner than 2 px
/// are drawn 2 px wide.
std::vector<uint8_t> trackMapPixels(const std::vector<dg::Vec3>& centre, float x0, float z0,
                                    float span, int size, float lineWidthPx);

}  // namespace content
