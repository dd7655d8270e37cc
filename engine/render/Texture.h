#pragma once
// A 2D texture: RGBA8 pixels kept on the CPU (so headless runs and tests can read them) and
// uploaded to GL by the renderer when it first draws it or after markDirty().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace dg {

class Texture : public Object {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba, bool repeat = true, bool smooth = true);
  ~Texture() override;
  /// Loads PNG/JPG/TGA with stb_image; nullptr (and one logged error) when it cannot.
  static std::shared_ptr<Texture> load(const std::string& path);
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
};

}  // namespace dg
