#pragma once
// The UI frame work: layout, pointer routing and the draw list. The frame loop calls
// processPointers() once a frame after the input events (before the fixed steps) and
// buildDrawList() before rendering.
//
// Coordinates: the entry points here face the frame loop and the automation scripts, so they
// take and give screen pixels as Input and the draw list do, origin TOP left, y down. Inside the
// UI (PointerEventData, RectTransform, Transform positions) the origin is the bottom left, y up;
// toUi / toScreen convert.
#include "engine/core/Math.h"

namespace dg {

class GameObject;
struct UiDrawList;

class UiSystem {
 public:
  /// Reads this frame's Input pointer events and routes them to the UI.
  static void processPointers();
  /// Lays out every canvas and appends their quads (window mode, before Renderer::render).
  static void buildDrawList(UiDrawList& out);
  /// Topmost UI object under a screen point (top-left origin) that takes pointers; null if none.
  static GameObject* raycast(Vec2 screen);
  /// Centre of a UI object, screen pixels (top-left origin): where a script taps it. False when
  /// the object has no RectTransform or is inactive.
  static bool screenCenterOf(GameObject* object, Vec2& outScreen);
  /// Forgets every pressed pointer and cached state (scene change, tests).
  static void reset();

  /// Debug text (the F3 overlay): white with a shadow, top left at topLeft (screen px, top-left
  /// origin), pixelSize px high lines, '\n' breaks lines. No heap use once the glyphs are baked.
  static void drawOverlayText(UiDrawList& out, const char* text, Vec2 topLeft, float pixelSize);

  /// Screen (top-left origin) <-> UI (bottom-left origin) pixels for the current Screen height.
  static Vec2 toUi(Vec2 screen);
  static Vec2 toScreen(Vec2 ui);
  /// Movement before a press turns into a drag, reference px (scaled by the canvas).
  static inline float dragThreshold = 10.0f;
  /// Pointers currently held down (tests, overlay).
  static int pressedPointerCount();
};

}  // namespace dg
