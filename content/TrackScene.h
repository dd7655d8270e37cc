#pragma once
#include <memory>

#include "engine/core/SceneManager.h"

namespace content {
/// Builder of a track scene (build index 2 or 3) from content/tracks/<file>.json.
std::unique_ptr<dg::SceneBuilder> makeTrackScene(int buildIndex, const char* trackFile);
}
