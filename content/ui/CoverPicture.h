#pragma once
#include "engine/core/Component.h"

namespace content::ui {

/// Sizes the Image on its object to cover its parent at the sprite's own shape, centred: a
/// full-screen picture cropped rather than stretched. Follows sprite and screen changes.
class CoverPicture : public dg::Component {
 public:
  void Awake() override { fit(); }
  void LateUpdate() override { fit(); }

 private:
  void fit();
};

}  // namespace content::ui
