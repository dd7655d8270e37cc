#pragma once
// A push button: fires onClick when a pointer goes up over the button that it went down on.
#include <functional>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace dg {

class Button : public Selectable {
 public:
  /// The click listeners; onClick() invokes them (whatever the interactable state, as code
  /// asks), onClick.addListener(fn, true) adds one that removeAllListeners() keeps.
  UiEvent<> onClick;

  /// Shorthands for onClick.
  int addListener(std::function<void()> fn, bool persistent = false) {
    return onClick.addListener(std::move(fn), persistent);
  }
  void removeAllListeners() { onClick.removeAllListeners(); }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  /// Downs, ups and clicks only: drags bubble on to a parent that wants them.
  bool handles(PointerEventKind k) const override {
    return k == PointerEventKind::Down || k == PointerEventKind::Up || k == PointerEventKind::Click;
  }
};

}  // namespace dg
