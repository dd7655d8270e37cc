/*
 * Dragging turns the cylinder directly and records the speed of the latest move, which Update then
 * plays out as free spin until friction uses it up. Pressing down again zeroes that speed, so a
 * touch stops the platform.
 */
#include "Assets/CylinderDragRotator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

void CylinderDragRotator::turn(float degrees) {
  if (dg::Transform* t = cylinder.get()) t->rotate(dg::Vec3(0.0f, degrees, 0.0f), true);
}

void CylinderDragRotator::OnPointerDown(dg::PointerEventData& e) {
  angularVelocity = 0.0f;
  lastPointerPosition = e.position;
}

void CylinderDragRotator::OnDrag(dg::PointerEventData& e) {
  const float scale = dg::Canvas::referenceScale();
  // At a scale of 2, 100 screen pixels count as 50, which at 0.2 degrees each turns 10 degrees.
  const float dx = (e.position.x - lastPointerPosition.x) / (scale > 0.0f ? scale : 1.0f);
  const float dt = dg::Time::deltaTime;
  if (dt > 0.0f) angularVelocity = dx * rotationSpeed / dt;
  if (maxSpin > 0.0f) angularVelocity = std::clamp(angularVelocity, -maxSpin, maxSpin);
  turn(-(dx * rotationSpeed));
  lastPointerPosition = e.position;
}

void CylinderDragRotator::OnEndDrag(dg::PointerEventData&) {
  // The last drag speed carries on as the free spin.
}

void CylinderDragRotator::Update() {
  if (!std::isfinite(angularVelocity)) angularVelocity = 0.0f;
  if (std::fabs(angularVelocity) <= 0.01f) return;
  const float dt = dg::Time::deltaTime;
  turn(-angularVelocity * dt);
  const float slow = friction * dt;
  // Stops at exactly zero once a frame's friction would exceed the remaining speed; subtracting it
  // would flip the sign.
  if (std::fabs(angularVelocity) <= slow)
    angularVelocity = 0.0f;
  else
    angularVelocity -= std::copysign(slow, angularVelocity);
}
