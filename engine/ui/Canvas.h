#pragma once
// A screen-space UI root. Everything under a Canvas object is laid out against the screen,
// scaled from a 1920x1080 reference: scale = 2^lerp(log2(w/1920), log2(h/1080), match) with
// match 0.5, the geometric mean of the width and height ratios (1280x720 gives 2/3). Canvases
// draw in sortOrder (higher on top), equal ones in the order they were enabled.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace dg {

class Scene;
class RectTransform;

class Canvas : public Component {
 public:
  explicit Canvas(int sortOrder = 0);
  ~Canvas() override;

  /// Creates a root object with a Canvas and a RectTransform.
  static Canvas* create(Scene& scene, std::string name, int sortOrder = 0);

  int sortOrder = 0;
  Vec2 referenceResolution{1920.0f, 1080.0f};
  /// 0 matches width, 1 height, 0.5 both (in log space).
  float matchWidthOrHeight = 0.5f;

  /// Reference px -> screen px for the current Screen size.
  float scaleFactor() const;
  /// Scale of the default reference (1920x1080, match 0.5) at the current Screen size.
  static float referenceScale();
  /// Phones have notches, camera holes and rounded corners: controls and texts keep this far
  /// from the screen's edges, as a fraction of the screen's short side.
  static constexpr float kSafeMargin = 0.04f;
  /// The safe margin of a w x h screen, whole screen px (43 at 1920x1080, 62 at 2048x1536).
  static float safeMarginPixels(int w, int h);
  /// The safe margin of the current Screen in reference px of the default reference.
  static float safeMarginReference();
  RectTransform* rectTransform() const;

  /// Places the canvas object on the screen (called by the layout pass).
  void applyScreen();
  uint64_t order() const { return order_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  uint64_t order_ = 0;
};

}  // namespace dg
