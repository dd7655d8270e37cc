#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class RectTransform;
class Text;
}  // namespace dg

namespace content {

/// Keeps a right-pivoted label just left of a right-aligned text in its parent, `gap` px from
/// its first glyph, and a pill behind both as wide as they are with `pad` either side.
class HugLeftOf : public dg::Component {
 public:
  dg::Ref<dg::Text> text;
  dg::Ref<dg::RectTransform> pill;
  float gap = 8.0f, pad = 28.0f, minWidth = 140.0f;
  void LateUpdate() override;

 private:
  static float width(dg::Text& t);
};

}  // namespace content
