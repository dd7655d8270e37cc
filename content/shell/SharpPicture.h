#pragma once
// A full-screen scene picture drawn for the screen: when the image it watches shows one of the
// shared scene thumbnails, it puts the same picture in its place drawn at the screen's size, so a
// loading screen never shows a thumbnail magnified. The thumbnail stays the garage's.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class Image;
class PanelGroup;
class Texture;
}  // namespace dg

namespace content {

class SharpPicture : public dg::Component {
 public:
  dg::Ref<dg::Image> image;
  /// When set, the picture is drawn only once this group shows (a leaving scene's overlay), so
  /// a scene that is never left holds no full-screen picture.
  dg::Ref<dg::PanelGroup> shownBy;
  void LateUpdate() override;
  /// The build index whose picture it drew last, 0 before it drew one.
  int drawnScene() const { return drawn_; }

 private:
  const dg::Texture* seen_ = nullptr;
  int drawn_ = 0;
};

}  // namespace content
