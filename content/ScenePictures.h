#pragma once
// Procedural pictures of the scenes, shown while they load: the garage, track 2 and track 3.
#include <cstdint>
#include <vector>

#include "engine/ui/Sprite.h"

namespace content {

inline constexpr int kPictureWidth = 480;
inline constexpr int kPictureHeight = 270;

/// RGBA8 pixels of the picture of build index `scene` (1..3), kPictureWidth x kPictureHeight,
/// row 0 at the top. Painted once and kept; safe to call from a loader thread (warms the cache).
const std::vector<uint8_t>& scenePicturePixels(int scene);

/// One sprite a scene, index i for build index i + 1, as the navigator and the loading screen
/// index them. Main thread (makes textures).
std::vector<dg::Sprite> scenePictures();

}  // namespace content
