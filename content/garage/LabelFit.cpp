/*
 * Shrinks a label in at most four measure-and-scale passes, stopping once it fits.
 */
#include "content/garage/LabelFit.h"

#include <algorithm>

#include "engine/ui/Text.h"

namespace content {

void fitLabel(dg::Text& text, float width, float pad) {
  const float room = width - 2.0f * pad;
  for (int i = 0; i < 4 && room > 1.0f; ++i) {
    text.layout(1.0f);
    const float w = text.preferredSize().x;
    if (w <= room) return;
    // 200 px of letters at size 26 with 188 px of room gives about 23.95; the 0.98 leaves a little
    // slack.
    text.setFontSize(std::max(1.0f, text.fontSize() * room / w * 0.98f));
  }
}

}  // namespace content
