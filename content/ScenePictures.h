#pragma once
// Procedural pictures of the scenes, shown while they load: the garage, track 2 and track 3.
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/ui/Sprite.h"

namespace content {

inline constexpr int kPictureWidth = 480;
inline constexpr int kPictureHeight = 270;

/// RGBA8 pixels of the picture of build index `scene` (1..3), kPictureWidth x kPictureHeight,
/// row 0 at the top. Painted once and kept; safe to call from a loader thread (warms the cache).
const std::vector<uint8_t>& scenePicturePixels(int scene);

/// Paints the scene pictures one a call, for a scene whose preparation needs them: true once
/// all three are painted; progress runs to 1 with them.
class ScenePicturePainter {
 public:
  bool paintNext(std::atomic<float>& progress) {
    if (next_ <= 3) {
      (void)scenePicturePixels(next_);
      progress = static_cast<float>(next_) / 3.0f;
      ++next_;
    }
    return next_ > 3;
  }

 private:
  int next_ = 1;
};

/// One sprite a scene, index i for build index i + 1, as the navigator and the loading screen
/// index them. Main thread: the first call makes the textures, every later one shares them.
std::vector<dg::Sprite> scenePictures();

}  // namespace content
