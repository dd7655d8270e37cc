#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

namespace content {

/// A pedal: pointer down presses it, pointer up (wherever the finger went) releases it.
class PedalControl : public dg::Component, public dg::PointerHandler {
 public:
  std::function<void()> onPress;
  std::function<void()> onRelease;
  bool pressed() const { return pressed_; }

  void OnPointerDown(dg::PointerEventData& e) override;
  void OnPointerUp(dg::PointerEventData& e) override;
  void OnDisable() override;
  bool handles(dg::PointerEventKind k) const override {
    return k == dg::PointerEventKind::Down || k == dg::PointerEventKind::Up;
  }

 private:
  void show(bool down);
  bool pressed_ = false;
  int pointer_ = -1;
};

}  // namespace content
