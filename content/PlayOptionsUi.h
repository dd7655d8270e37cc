#pragma once
// The play options of the settings panel: switches for auto-gas, the steering assist, the
// swapped hands, vibration and the first race's hints.
namespace dg {
class Scene;
class Transform;
}  // namespace dg

namespace content {

/// Adds the switches under `card` in two columns, in a block `width` px wide centred `x` px right
/// of the card's centre, its top `top` px below the card's top edge.
void addPlayOptionRows(dg::Scene& scene, dg::Transform* card, float x, float top, float width);

}  // namespace content
