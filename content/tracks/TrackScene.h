#pragma once
#include <memory>

#include "engine/core/SceneManager.h"

namespace content {
struct TrackRefs;

/// Builder of a track scene from content/tracks/<file>.json; without a file, the catalogue's
/// track of that scene (the track of the day).
std::unique_ptr<dg::SceneBuilder> makeTrackScene(int buildIndex, const char* trackFile);

/// The player's car "PlayerCar" on refs.gridSlots[0] (the origin without slots): kinematic
/// rigid body, disabled RaceCarController, PlayerManager and the four car models. Fills
/// refs.playerCar, refs.player and refs.playerRecord.
void buildPlayerCar(TrackRefs& refs);
}  // namespace content
