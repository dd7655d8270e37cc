#pragma once
// Every screen's look of text, one row a look: give it the size and tint, align or wrap from
// there. Bold white unless the row says otherwise.
#include "content/ui/Palette.h"
#include "content/ui/UiKit.h"

namespace content::ui {

/// The race's screens read over the moving scene: a dark outline.
inline TextStyle hudText(float size) {
  return TextStyle::outlined(size, 0.6f);
}
/// The race clock and its records: the HUD's outline, on one line.
inline TextStyle clockText(float size) {
  return hudText(size).singleLine();
}
/// Gauges and tags over the moving track: a soft shadow, on one line.
inline TextStyle widgetText(float size) {
  return TextStyle::shadowed(size, 0.55f).singleLine();
}
/// The race controls' captions over the moving track: a light shadow.
inline TextStyle controlText(float size) {
  return TextStyle::shadowed(size, 0.45f);
}
/// The loading screen: a deeper drop shadow, readable on any track picture.
inline TextStyle loadingText(float size) {
  return TextStyle::shadowed(size, 0.55f, {3.0f, -3.0f});
}
/// The settings / pause card, the hint banner, the unlock cheer: a soft shadow.
inline TextStyle cardText(float size) {
  return TextStyle::shadowed(size, 0.5f);
}
/// The garage's menu titles: an outline, over the room.
inline TextStyle titleText(float size) {
  return TextStyle::outlined(size, 0.5f);
}
/// No effect: ink on the garage's light panels, white on its buttons, the record badge's text.
inline TextStyle plainText(float size, const dg::Color& color = palette::kInk) {
  return TextStyle::plain(size, color);
}

}  // namespace content::ui
