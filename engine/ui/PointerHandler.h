#pragma once
// Pointer events for UI components. A component that wants them inherits PointerHandler next to
// Component and overrides the calls it needs:
//
//   class SteeringWheelController : public dg::Component, public dg::PointerHandler {
//     void OnPointerDown(dg::PointerEventData& e) override;
//     void OnDrag(dg::PointerEventData& e) override;
//     void OnPointerUp(dg::PointerEventData& e) override;
//   };
//
// Coordinates: UI space is screen pixels with the origin at the bottom left and y up (the
// world space of every object under a Canvas), so e.position can be written straight into a
// UI object's Transform position.
#include <cstdint>

#include "engine/core/Math.h"

namespace dg {

class GameObject;

enum class PointerEventKind : uint8_t { Down, Up, Click, BeginDrag, Drag, EndDrag };

inline constexpr uint8_t pointerMask(PointerEventKind k) {
  return static_cast<uint8_t>(1u << static_cast<uint8_t>(k));
}
inline constexpr uint8_t kAllPointerEvents = 0x3f;

struct PointerEventData {
  /// 0 is the mouse, 1.. touch fingers.
  int pointerId = 0;
  /// Where the pointer is now, UI pixels (origin bottom left, y up).
  Vec2 position{0.0f};
  /// Where it went down.
  Vec2 pressPosition{0.0f};
  /// Movement since the previous event of this pointer, pixels.
  Vec2 delta{0.0f};
  /// Object that received the down (or would receive the click); null when none.
  GameObject* pointerPress = nullptr;
  /// Object that receives the drags; null when none.
  GameObject* pointerDrag = nullptr;
  /// Topmost UI object under the pointer now (the hit graphic's object, before bubbling).
  GameObject* pointerCurrentRaycast = nullptr;
  /// True between begin drag and end drag.
  bool dragging = false;
};

/// Receives pointer events routed by UiSystem. Events go to the topmost object under the
/// pointer, bubbling up the parents to the first object with an enabled handler that
/// handles() the kind; drags and the up go to the object that was pressed.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(PointerEventData& /*e*/) {}
  virtual void OnPointerUp(PointerEventData& /*e*/) {}
  virtual void OnPointerClick(PointerEventData& /*e*/) {}
  virtual void OnBeginDrag(PointerEventData& /*e*/) {}
  virtual void OnDrag(PointerEventData& /*e*/) {}
  virtual void OnEndDrag(PointerEventData& /*e*/) {}
  /// Which kinds this handler takes part in. All by default; narrow it so that, say, a button
  /// inside a draggable panel lets the drags bubble up to the panel.
  virtual bool handles(PointerEventKind kind) const {
    return (pointerMask(kind) & kAllPointerEvents) != 0;
  }
};

}  // namespace dg
