#pragma once
// The play options of the settings panel: switches for auto-gas, the steering assist, the
// swapped hands, vibration and the first race's hints.
namespace dg {
class Scene;
class Transform;
}  // namespace dg

namespace content {

/// Height of the switches' block, reference px.
inline constexpr float kPlayOptionsHeight = 190.0f;

/// Adds the switches under `card`, their block's top `top` px below the card's top edge.
void addPlayOptionRows(dg::Scene& scene, dg::Transform* card, float top);

}  // namespace content
