#pragma once
// Internal to engine/ui: the live canvases, kept by Canvas, read by UiSystem.
#include <cstdint>
#include <vector>

namespace dg {
class Canvas;
class Component;
namespace ui_detail {
// What a component is to the layout pass, so the per-frame walk needs no dynamic_cast. The UI
// component classes enter themselves on construction and leave on destruction.
enum Kind : uint8_t { kRect = 1, kGraphic = 2, kGroup = 4, kCanvas = 8 };
void registerKind(const Component* c, uint8_t kind);
void unregisterKind(const Component* c);
uint8_t kindOf(const Component* c);

void registerCanvas(Canvas* c);
void unregisterCanvas(Canvas* c);
const std::vector<Canvas*>& canvases();
uint64_t nextCanvasOrder();
}  // namespace ui_detail
}  // namespace dg
