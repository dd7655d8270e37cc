#pragma once
// Shared part of the controls (Button, Slider): interactable flag and the colour tint of the
// target graphic for normal, pressed and disabled.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace dg {

class Graphic;

struct ColorTint {
  Color normal{1, 1, 1, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component, public PointerHandler {
 public:
  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  /// Interactable and not inside a non-interactable panel group.
  bool isInteractable() const;
  ColorTint colors;
  /// The graphic tinted by presses; defaults to the first Graphic on this object.
  void setTargetGraphic(Graphic* g) { target_ = g; }
  Graphic* targetGraphic() const;
  bool pressed() const { return pressCount_ > 0; }

  void LateUpdate() override { refreshTint(); }
  void OnDisable() override;

 protected:
  void press(int delta);
  void refreshTint();

 private:
  bool interactable_ = true;
  int pressCount_ = 0;  // several fingers may hold the same control
  mutable Ref<Graphic> target_;
};

}  // namespace dg
