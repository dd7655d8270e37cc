/*
 * Turns pointer events into press(+1), press(-1) and onClick; only the release skips the
 * isInteractable() test.
 */
#include "engine/ui/Button.h"

namespace dg {

void Button::OnPointerDown(PointerEventData&) {
  if (isInteractable()) press(+1);
}

void Button::OnPointerUp(PointerEventData&) {
  press(-1);
}

void Button::OnPointerClick(PointerEventData&) {
  if (isInteractable()) onClick();
}

}  // namespace dg
