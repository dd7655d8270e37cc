#pragma once
// Procedural pictures of the scenes, shown while they load: the garage, track 2 and track 3.
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/ui/Sprite.h"

namespace content {

inline constexpr int kPictureWidth = 480;
inline constexpr int kPictureHeight = 270;

/// Paints the picture of build index `scene` (1..3) once: RGBA8, kPictureWidth x
/// kPictureHeight, row 0 at the top. Safe to call from a loader thread; later calls do nothing.
void paintScenePicture(int scene);

/// Paints the scene pictures one a call, for a scene whose preparation needs them: true once
/// all three are painted; progress runs to 1 with them.
class ScenePicturePainter {
 public:
  bool paintNext(std::atomic<float>& progress) {
    if (next_ <= 3) {
      paintScenePicture(next_);
      progress = static_cast<float>(next_) / 3.0f;
      ++next_;
    }
    return next_ > 3;
  }

 private:
  int next_ = 1;
};

/// One sprite a scene, index i for build index i + 1, as the navigator and the loading screen
/// index them. Every caller shares the same three textures, made on the first call from the
/// painted pixels (which they take over, so the pictures are in memory once). Main thread.
std::vector<dg::Sprite> scenePictures();

}  // namespace content
