#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

class MenuController;

namespace content {

/// The tick under the colour the car on show wears: the selected car's, or the one a locked
/// car will race in once unlocked. The buttons move it; it starts at the stored choice.
class ColourMark : public dg::Component {
 public:
  dg::Ref<MenuController> menu;
  dg::Ref<dg::RectTransform> tick;
  int car = 0;
  int variant = 0;
  float firstX = 0.0f, step = 0.0f;  // centre of button 0 and the spacing, reference px
  void Start() override;
  void LateUpdate() override;

 private:
  bool onShow_ = false;
};

}  // namespace content
