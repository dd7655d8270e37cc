#pragma once
// The garage turntable: a horizontal drag spins the platform, which keeps turning after the
// finger lifts and slows down by friction.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandler.h"

class CylinderDragRotator : public dg::Component, public dg::PointerHandler {
 public:
  dg::Ref<dg::Transform> cylinder;
  /// Degrees of turn per pixel of horizontal drag, in reference pixels of the 1920x1080 UI, so
  /// a swipe across the screen turns the car as far on a dense phone as on a desktop.
  float rotationSpeed = 0.2f;
  /// Slow-down of the free spin, degrees per second per second.
  float friction = 5.0f;
  /// The fastest free spin a flick leaves, degrees per second (0: no limit); with friction it
  /// bounds how long the turntable spins on after the finger lifts.
  float maxSpin = 0.0f;
  dg::Vec2 lastPointerPosition{0.0f};
  /// Degrees per second.
  float angularVelocity = 0.0f;

  void OnPointerDown(dg::PointerEventData& e) override;
  void OnDrag(dg::PointerEventData& e) override;
  void OnEndDrag(dg::PointerEventData& e) override;
  void Update() override;
  bool handles(dg::PointerEventKind k) const override {
    return k == dg::PointerEventKind::Down || k == dg::PointerEventKind::BeginDrag ||
           k == dg::PointerEventKind::Drag || k == dg::PointerEventKind::EndDrag;
  }

 private:
  void turn(float degrees);
};
