#pragma once
#include <memory>

#include "engine/core/SceneManager.h"

namespace content {
struct TrackRefs;

/// Builder of a track scene (build index 2 or 3) from content/tracks/<file>.json.
std::unique_ptr<dg::SceneBuilder> makeTrackScene(int buildIndex, const char* trackFile);

/// The player's car "PlayerCar" on refs.gridSlots[0] (the origin without slots): kinematic
/// rigid body, disabled RaceCarController, PlayerManager and the four car models. Fills
/// refs.playerCar, refs.player and refs.playerRecord.
void buildPlayerCar(TrackRefs& refs);
}  // namespace content
