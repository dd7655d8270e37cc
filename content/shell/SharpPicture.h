#pragma once
// A full-screen scene picture drawn for the screen: when the image it watches shows one of the
// shared scene thumbnails, it puts the same picture in its place drawn at the screen's size, so
// the loading screen never shows a thumbnail magnified. The thumbnail stays the garage's. (The
// loading scene holds nothing else: the one place a full-screen picture costs no budget.)
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class Image;
class Texture;
}  // namespace dg

namespace content {

class SharpPicture : public dg::Component {
 public:
  dg::Ref<dg::Image> image;
  void LateUpdate() override;
  /// The build index whose picture it drew last, 0 before it drew one.
  int drawnScene() const { return drawn_; }

 private:
  const dg::Texture* seen_ = nullptr;
  int drawn_ = 0;
};

}  // namespace content
