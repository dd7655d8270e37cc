/*
 * Swaps a scene thumbnail for a screen-sized picture, searching the thumbnails only when the
 * image's texture has changed.
 */
#include "content/shell/SharpPicture.h"

#include <vector>

#include "content/shell/ScenePictures.h"
#include "engine/core/Input.h"
#include "engine/ui/Image.h"

namespace content {

void SharpPicture::LateUpdate() {
  dg::Image* img = image.get();
  if (!img) return;
  const dg::Texture* shown = img->sprite.texture.get();
  if (shown == seen_) return;
  seen_ = shown;
  const std::vector<dg::Sprite> thumbs = scenePictures();
  for (size_t k = 0; k < thumbs.size(); ++k)
    if (thumbs[k].texture.get() == shown) {
      drawn_ = static_cast<int>(k) + 1;
      img->sprite = screenPicture(drawn_, dg::Screen::width, dg::Screen::height);
      // Remembering the new texture keeps the next LateUpdate() from taking this swap for a
      // change.
      seen_ = img->sprite.texture.get();
      return;
    }
}

}  // namespace content
