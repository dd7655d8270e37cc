#pragma once
// Procedural pictures of the scenes, shown while they load: the garage and every track (2 and 3,
// the track of the day 4, the night harbour 5).
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/ui/Sprite.h"

namespace content {

inline constexpr int kPictureWidth = 480;
inline constexpr int kPictureHeight = 270;
/// The widest a full-screen picture is drawn: larger screens magnify it (smoothly), which keeps a
/// loading screen's picture at 3.5 MB on any phone.
inline constexpr int kScreenPictureWidth = 1280;
/// Scenes with a picture: build indices 1 to kScenePictures.
inline constexpr int kScenePictures = 5;

/// Paints the picture of build index `scene` (1..5): RGBA8, kPictureWidth x kPictureHeight,
/// row 0 at the top, every edge anti-aliased. Safe to call from a loader thread; does nothing
/// while the picture is painted or a scene holds its texture.
void paintScenePicture(int scene);

/// Paints the scene pictures one a call, for a scene whose preparation needs them: true once
/// all of them are painted; progress runs to 1 with them.
class ScenePicturePainter {
 public:
  bool paintNext(std::atomic<float>& progress) {
    if (next_ <= kScenePictures) {
      paintScenePicture(next_);
      progress = static_cast<float>(next_) / static_cast<float>(kScenePictures);
      ++next_;
    }
    return next_ > kScenePictures;
  }

 private:
  int next_ = 1;
};

/// The thumbnail of build index `scene` (1..5). Every holder shares one texture, made from the
/// painted pixels (which it takes over, so a picture is in memory once); a track's picture lives
/// as long as a sprite holds it and is painted again when asked for after that (the garage's,
/// on every leaving overlay, stays). Main thread.
dg::Sprite scenePicture(int scene);

/// scenePicture() of every scene, index i for build index i + 1, as the navigator and the
/// loading screen index them. Main thread.
std::vector<dg::Sprite> scenePictures();

/// The picture of build index `scene` (1..5) drawn afresh for a screen of this size: as many
/// pixels as it covers the screen with, up to kScreenPictureWidth wide. A texture of its own,
/// freed with the last sprite that holds it. Main thread.
dg::Sprite screenPicture(int scene, int screenWidth, int screenHeight);

}  // namespace content
