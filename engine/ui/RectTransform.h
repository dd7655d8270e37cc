#pragma once
// Rectangle layout of a UI object. It lives next to the object's Transform and drives the
// Transform's local position from anchors, pivot and anchoredPosition; the Transform hierarchy
// is the UI hierarchy. Rotation (about z, degrees) and scale are the Transform's own, so tweens
// and code that turn or scale a Transform move the rect too.
//
// Units: "local" is the rect's own space in reference pixels (1920x1080 reference screen,
// scaled by the canvas); "UI space" is screen pixels, origin bottom left, y up, which is also
// the world space of UI objects (transform().position()).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace dg {

class Scene;

/// Axis-aligned rectangle: x, y is the minimum corner.
struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  bool operator==(const UiRect&) const = default;
};

/// Plain description of a rect. Defaults: a 100x100 box centred in its parent.
struct RectDesc {
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  /// Pivot position relative to the anchors' reference point, reference px.
  Vec2 anchoredPosition{0.0f};
  /// Size on top of the anchors' span, reference px (the full size when both anchors match).
  Vec2 sizeDelta{100.0f};
  /// Degrees about z, positive counter-clockwise.
  float rotation = 0.0f;
  Vec2 scale{1.0f};

  /// Fills the parent (anchors 0..1, no margin).
  static RectDesc stretch() {
    RectDesc d;
    d.anchorMin = Vec2(0.0f);
    d.anchorMax = Vec2(1.0f);
    d.sizeDelta = Vec2(0.0f);
    return d;
  }
  /// A box of the given size anchored (and pivoted) at one point of the parent, e.g.
  /// at({0, 0}, {40, 40}, {200, 200}) for a 200x200 box 40 px in from the bottom left corner.
  static RectDesc at(Vec2 anchor, Vec2 position, Vec2 size) {
    RectDesc d;
    d.anchorMin = d.anchorMax = d.pivot = anchor;
    d.anchoredPosition = position;
    d.sizeDelta = size;
    return d;
  }
};

class RectTransform : public Component {
 public:
  /// Checks the description once: a non-finite value or an anchorMin above anchorMax is a
  /// failed check.
  explicit RectTransform(const RectDesc& desc = {});
  ~RectTransform() override;

  /// Creates an object with a RectTransform under parent (a canvas or another UI object).
  static RectTransform* create(Scene& scene, std::string name, Transform* parent,
                               const RectDesc& desc = {});

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition();
  Vec2 sizeDelta() const { return sizeDelta_; }
  void setAnchorMin(Vec2 v);
  void setAnchorMax(Vec2 v);
  void setAnchors(Vec2 min, Vec2 max);
  void setPivot(Vec2 v);
  void setAnchoredPosition(Vec2 v);
  void setSizeDelta(Vec2 v);
  /// Sets sizeDelta so that rect() has this size under the current parent.
  void setSize(Vec2 size);

  /// Local z rotation, degrees in [0, 360).
  float rotation() const;
  void setRotation(float degrees);
  Vec2 scale() const;
  void setScale(Vec2 s);
  void setScale(float s) { setScale(Vec2(s)); }

  /// The rect in local units, relative to the pivot (x = -pivot.x * width).
  UiRect rect();
  /// Bounding box of the rect's four corners, UI pixels.
  UiRect screenRect();
  /// Centre of the rect, UI pixels.
  Vec2 screenCenter();
  /// UI pixels -> local units (like a screen-point-to-local-point query). False when the rect
  /// is degenerate (zero scale), local untouched then.
  bool screenToLocal(Vec2 screen, Vec2& local);
  Vec2 localToScreen(Vec2 local);
  /// True when the UI point is inside the (possibly rotated) rect.
  bool containsScreenPoint(Vec2 screen);

  /// Recomputes the Transform's local position from the layout (parents first). The UI system
  /// calls it every frame; the getters above call it too, so values are always current.
  void refresh();
  /// Layout pass step: this rect only, its parent must be current (the UI system walks
  /// canvases top-down). Code outside the pass wants refresh().
  void applyLayout();
  /// rect() as of the last layout, without refreshing.
  const UiRect& lastRect() const { return rect_; }

 private:
  friend class Canvas;
  UiRect parentRect() const;
  Vec2 anchorReference(const UiRect& parent) const;
  void markDirty() { dirty_ = true; }

  Vec2 anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_;
  RectDesc initial_;
  bool initialApplied_ = false;
  bool dirty_ = true;
  Vec2 writtenLocal_{0.0f};  // local position this rect last wrote to the Transform
  Vec2 appliedReference_{0.0f};
  UiRect rect_{};
  /// Set by Canvas on its own object: the rect is the whole screen in reference units.
  bool isCanvasRoot_ = false;
  Vec2 canvasSize_{0.0f};
};

}  // namespace dg
