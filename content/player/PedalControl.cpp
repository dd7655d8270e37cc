/*
 * Turns one finger's press and release into paired onPress and onRelease calls, with the pedal
 * shrunk and darkened while it is held. The pointer id taken at the press decides which release
 * counts.
 */
#include "content/player/PedalControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

namespace content {

void PedalControl::OnPointerDown(dg::PointerEventData& e) {
  if (pressed_) return;  // a second finger on a held pedal changes nothing
  pressed_ = true;
  pointer_ = e.pointerId;
  show(true);
  if (onPress) onPress();
}

void PedalControl::OnPointerUp(dg::PointerEventData& e) {
  if (!pressed_ || e.pointerId != pointer_) return;
  pressed_ = false;
  pointer_ = -1;
  show(false);
  if (onRelease) onRelease();
}

// A pedal switched off while held is released here, so an onPress is not left without its
// onRelease.
void PedalControl::OnDisable() {
  if (!pressed_) return;
  pressed_ = false;
  pointer_ = -1;
  show(false);
  if (onRelease) onRelease();
}

void PedalControl::show(bool down) {
  transform().setLocalScale(down ? dg::Vec3(0.93f, 0.93f, 1.0f) : dg::Vec3(1.0f));
  if (auto* img = gameObject().getComponent<dg::Image>())
    img->setTint(down ? dg::Color{0.8f, 0.8f, 0.8f, 1.0f} : dg::Color{});
}

}  // namespace content
