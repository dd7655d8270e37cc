#pragma once
// The developer views of a window: the F3 overlay's text (frame times, draw calls, live objects,
// the physics step's profile) and the physics part of the F4 debug draw (colliders, triggers,
// wheel rays). Game code adds its own lines through DebugDraw::addSource.

namespace dg {

struct FrameClock;
struct UiDrawList;

/// Registers the colliders, triggers and wheel rays with DebugDraw (once per process).
void installPhysicsDebugDraw();
/// Appends the overlay's text lines under the frame-time bars.
void appendOverlayText(UiDrawList& out, const FrameClock& clock);

}  // namespace dg
