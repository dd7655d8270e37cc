#pragma once
// Internal to engine/ui: the live canvases, kept by Canvas, read by UiSystem.
#include <vector>

namespace dg {
class Canvas;
namespace ui_detail {
void registerCanvas(Canvas* c);
void unregisterCanvas(Canvas* c);
const std::vector<Canvas*>& canvases();
uint64_t nextCanvasOrder();
}  // namespace ui_detail
}  // namespace dg
