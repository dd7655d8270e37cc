/*
 * Holds images as CPU pixels built from a caller's bytes, a decoded file or one colour, and
 * releases the GL side through detail::releaseTexture on destruction. Both factories end in the
 * constructor, where the size rules are checked.
 */
#include "engine/render/Texture.h"

#include <stb_image.h>

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/render/GlResources.h"

namespace dg {

Texture::Texture(int width, int height, std::vector<uint8_t> pixels, bool repeat, bool smooth,
                 TextureFormat format, bool mipmaps)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(std::move(pixels)),
      repeat_(repeat),
      smooth_(smooth),
      format_(format),
      mipmaps_(mipmaps) {
  // Multiplied as size_t so that large sides do not overflow int; 256 x 256 wants 262144 bytes in
  // Rgba8, 65536 in R8.
  const size_t want =
      static_cast<size_t>(width_) * static_cast<size_t>(height_) * bytesPerPixel(format_);
  // Tests the arguments, because the members are already clamped to 1 and would hide a 0.
  DG_ASSERT(width >= 1 && height >= 1, "Texture: width and height must be at least 1");
  DG_ASSERT(pixels_.size() == want, "Texture: pixels must hold width * height * bytesPerPixel");
}

Texture::~Texture() {
  detail::releaseTexture(*this);
}

Result<std::shared_ptr<Texture>> Texture::load(const std::string& path) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    return Result<std::shared_ptr<Texture>>::failure(
        "texture " + path + " cannot be loaded: " + (why ? why : "unknown reason"));
  }
  // Four channels were requested, so the size uses 4 and not n, the file's own count.
  std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return std::make_shared<Texture>(w, h, std::move(px));
}

std::shared_ptr<Texture> Texture::solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return std::make_shared<Texture>(1, 1, std::vector<uint8_t>{r, g, b, a});
}

}  // namespace dg
