#pragma once
// A 2D texture: RGBA8 (or single-channel R8) pixels kept on the CPU (so headless runs and tests
// can read them) and uploaded to GL by the renderer when it first draws it or after markDirty().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Result.h"

namespace dg {

enum class TextureFormat : uint8_t {
  Rgba8,  ///< four bytes a pixel
  R8,     ///< one byte a pixel; the UI draws it as (v, v, v, v), like an RGBA texture of grey
          ///< coverage (no texture swizzle on WebGL, so 3D materials should use RGBA8)
};

class Texture : public Object {
 public:
  /// pixels: exactly width * height * bytesPerPixel(format) bytes, width and height at least 1
  /// (a failed check otherwise: pixels come from our own code or from load()). mipmaps only matter
  /// for smooth textures (minified scenery); UI pages drawn near 1:1 skip them.
  Texture(int width, int height, std::vector<uint8_t> pixels, bool repeat = true,
          bool smooth = true, TextureFormat format = TextureFormat::Rgba8, bool mipmaps = true);
  ~Texture() override;
  /// Loads PNG/JPG/TGA with stb_image; a missing or undecodable file says why (the loader does
  /// not log: its caller says what it uses instead).
  [[nodiscard]] static Result<std::shared_ptr<Texture>> load(const std::string& path);
  /// A 1x1 texture of one colour.
  static std::shared_ptr<Texture> solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& editPixels() { return pixels_; }
  /// Call after changing pixels so the GL copy is refreshed.
  void markDirty() { ++version_; }
  uint32_t version() const { return version_; }
  bool repeat() const { return repeat_; }
  bool smooth() const { return smooth_; }
  TextureFormat format() const { return format_; }
  bool mipmaps() const { return mipmaps_ && smooth_; }
  static int bytesPerPixel(TextureFormat f) { return f == TextureFormat::R8 ? 1 : 4; }

  /// Renderer-private GL name and the version it holds (0 = not uploaded).
  uint32_t glName = 0;
  uint32_t glVersion = 0;
  uint32_t glContext = 0;  ///< Renderer::contextId() the name belongs to

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  uint32_t version_ = 1;
  bool repeat_;
  bool smooth_;
  TextureFormat format_;
  bool mipmaps_;
};

}  // namespace dg
