#pragma once
#include <cstdint>

#include "engine/core/Math.h"

namespace dg {

/// Size of the screen (window drawable) in pixels. Headless runs use 1280x720.
struct Screen {
  static inline int width = 1280;
  static inline int height = 720;
  /// Display refresh rate in Hz; 0 when unknown.
  static inline int refreshRate = 60;
  /// Back to the headless size and rate above (the engine's start and shutdown).
  static void reset() {
    width = 1280;
    height = 720;
    refreshRate = 60;
  }
};

enum class PointerPhase : uint8_t { Down, Move, Up };

/// One raw pointer event: the mouse is pointer 0, each touch finger gets its own id (1, 2, ...).
/// Positions are screen pixels, origin top left.
struct PointerSample {
  int id = 0;
  PointerPhase phase = PointerPhase::Down;
  Vec2 position{0.0f};
};

enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

/// Keyboard, pointer and controller state for the current frame. Keys are named as SDL names
/// them ("H", "Space", "Up", "Left", "Escape", "F3" ...), compared without case. The frame loop
/// feeds it from SDL; tests and scripts inject through the same calls. Main thread only.
class Input {
 public:
  static bool getKey(const char* name);
  static bool getKeyDown(const char* name);
  static bool getKeyUp(const char* name);
  /// Smoothed axis in [-1, 1]: "Horizontal" (Left/Right arrows), "Vertical" (Down/Up arrows).
  /// Moves toward the pressed direction at 3 units/s, back to 0 at 3 units/s, and snaps to 0
  /// when the opposite direction is pressed.
  static float getAxis(const char* name);
  /// -1, 0 or 1 from the keys alone.
  static float getAxisRaw(const char* name);
  /// Controller axis: sticks in [-1, 1], triggers in [0, 1]; 0 without a controller.
  static float gamepad(GamepadAxis axis);
  static bool anyKeyDown();

  /// Pointer events of this frame, in arrival order.
  static int pointerEventCount();
  static const PointerSample& pointerEvent(int i);
  /// Current position of the mouse pointer (pointer 0).
  static Vec2 mousePosition();
  /// True in the frame after the game went out of sight (page hidden, app switch, minimised
  /// window): the game pauses itself there.
  static bool appHidden();
  /// True when the device has a touch screen (a phone, a tablet, a touch laptop): keyboard
  /// hints have no place there. Set by the platform at start; false headless.
  static bool touchScreen();
  static void setTouchScreen(bool present);

  // Feeding (frame loop, tests, scripts).
  static void injectKey(const char* name, bool down);
  static void injectPointer(int id, PointerPhase phase, Vec2 screenPosition);
  /// A mouse position in the platform window's units to screen pixels, axis by axis: the
  /// window and the drawn screen need not share a shape (the browser's window keeps the size it
  /// was opened with while the page sizes the canvas to the phone). A window of size 0 maps 1:1.
  static Vec2 windowToScreen(Vec2 windowPosition, Vec2 windowSize, Vec2 screenSize);
  static void setGamepad(GamepadAxis axis, float value);
  static void injectAppHidden();
  /// Starts a new frame: clears the went-down/went-up flags and this frame's pointer events. The
  /// frame step calls it at the end of each frame, so input fed between frames reaches the next.
  static void beginFrame();
  /// After this frame's events: advances the smoothed axes by dt (unscaled seconds). A pinned
  /// axis stays where it was pinned.
  static void updateAxes(float unscaledDt);
  /// Holds an axis ("Horizontal", "Vertical") at value whatever the keys do, until
  /// releaseAxes() or reset() (tests that drive a component at an exact axis value).
  static void pinAxis(const char* name, float value);
  /// Pinned axes follow the keys again from where they were pinned.
  static void releaseAxes();
  /// Forgets every key and pointer (scene tests).
  static void reset();
};

}  // namespace dg
