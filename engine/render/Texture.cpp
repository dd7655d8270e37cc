#include "engine/render/Texture.h"

#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/render/GlResources.h"

namespace dg {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, bool repeat, bool smooth)
    : width_(width), height_(height), pixels_(std::move(rgba)), repeat_(repeat), smooth_(smooth) {
  DG_ASSERT(pixels_.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4, "texture size mismatch");
}

Texture::~Texture() { detail::releaseTexture(*this); }

std::shared_ptr<Texture> Texture::load(const std::string& path) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    Log::error("cannot load texture %s: %s", path.c_str(), stbi_failure_reason());
    return nullptr;
  }
  std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return std::make_shared<Texture>(w, h, std::move(px));
}

std::shared_ptr<Texture> Texture::solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return std::make_shared<Texture>(1, 1, std::vector<uint8_t>{r, g, b, a});
}

}  // namespace dg
