#pragma once
// Every key the engine itself keeps in the preference store, with its type and default. The
// game's keys are declared by the game (Assets/StoreKeys.h, which lists these too). The stored
// names are in players' files: they never change.
#include "engine/prefs/PrefKey.h"

namespace dg::EngineKeys {

/// The player's 3D render quality (RenderQuality as an int): 0 auto, 1 low, 2 medium, 3 high.
inline constexpr IntKey RenderQuality{"RenderQuality", 0};

}  // namespace dg::EngineKeys
