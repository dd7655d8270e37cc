#pragma once
// The play options of the settings panel: switches for auto-gas, the steering assist, the
// swapped hands, vibration and the first race's hints, and the 3D quality (AUTO, LOW, MEDIUM,
// HIGH, stored as RenderQuality and applied at once).
namespace dg {
class Scene;
class Transform;
}  // namespace dg

namespace content {

/// Height of the switches' block, reference px.
inline constexpr float kPlayOptionsHeight = 190.0f;

/// Adds the switches under `card`, their block's top `top` px below the card's top edge. With
/// `width` > 0 they fill a column of that width centred `centreX` px right of the card's
/// centre, two a row; otherwise three a row, centred. Rows lie rowStep apart (0: the switches'
/// own spacing).
void addPlayOptionRows(dg::Scene& scene, dg::Transform* card, float top, float centreX = 0.0f,
                       float width = 0.0f, float rowStep = 0.0f);

}  // namespace content
