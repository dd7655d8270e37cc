#pragma once
// Labels whose text is not known when their box is drawn up (track names, the menu's names)
// keep clear of their box's sides.

namespace dg {
class Text;
}

namespace content {

/// Lowers a one-line label's size until its letters keep `pad` reference px clear of both
/// sides of a box `width` wide; never raises it. Measured at the reference scale, where the
/// letters take the same share of the box as at every other.
void fitLabel(dg::Text& text, float width, float pad);

}  // namespace content
