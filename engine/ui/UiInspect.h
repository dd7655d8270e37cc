#pragma once
// A read-only view of what the UI shows this frame, for layout checks in tests and tools: every
// live UI object under the active screen canvases with its screen rectangle, whether a finger
// can use it, and for texts how much room the laid-out letters take. Main thread only.
#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace dg {

class GameObject;
class Image;
class Text;

struct UiWidget {
  GameObject* object = nullptr;
  /// Object names from the root canvas down, joined by '/'.
  std::string path;
  /// Bounding box of the rect on the screen, UI pixels (origin bottom left, y up).
  UiRect rect;
  /// A control a finger can use now: a live pointer handler (button, slider, pedal, wheel ...)
  /// on an object whose graphic takes pointers, inside groups that are interactable, block
  /// raycasts and are not faded out.
  bool interactive = false;
  /// Its graphic stops pointers (a raycast target inside groups that block raycasts), whether or
  /// not anything handles them: what lies under it cannot be touched.
  bool blocksPointers = false;
  /// Drawn with some opacity (the product of the group alphas is above 0).
  bool visible = false;
  /// The object's text, when it has one with letters to show; null otherwise.
  Text* text = nullptr;
  /// Texts only: bounding box of the laid-out letters, UI pixels.
  UiRect textExtent;
  /// Texts only: a word had to be broken to fit the width (it does not fit its box).
  bool textBrokeWord = false;
  /// The object's image, or null.
  Image* image = nullptr;
};

/// Lays out every active root canvas and lists its objects parents first, canvases in draw
/// order. Inactive objects are left out.
std::vector<UiWidget> inspectUi();

}  // namespace dg
