#pragma once
// The four car models (car indexes 0-3, numbered as in the garage): low-poly bodies with wheels,
// tail lights, a box collider and a CarInfo that paints them in one of five variants (car 1 by
// texture, the others by colour). Shared by the player's car and the bots.
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace dg {
class Scene;
class Transform;
class Texture;
}  // namespace dg
class PlayerSO;

namespace content {

inline constexpr int kCarCount = 4;
inline constexpr int kVariantCount = 5;

/// Builds car model `carIndex` under parent, inactive when `active` is false. `random` paints
/// it in a random variant (bots); otherwise the stored "SelectedVariant" (the player's car).
/// Returns the model's transform; the box collider sits on the model's own object.
dg::Transform* buildCarModel(dg::Scene& scene, int carIndex, dg::Transform* parent,
                             PlayerSO* record, bool random, bool active);

/// The colour variants of a car painted by colour (cars 0, 2, 3), in the garage's order.
const std::vector<dg::Color>& carColors(int carIndex);
/// The texture variants of car 1, in the garage's order (made once, shared).
const std::vector<std::shared_ptr<dg::Texture>>& carTextures();

/// The designer's tuning of the player car record.
void authorPlayerRecord(PlayerSO& record);

/// Model geometry shared with the set-up: where the rear wheels and tail lights sit.
inline const dg::Vec3 kRearLeftWheel{-0.82f, 0.36f, -1.3f};
inline const dg::Vec3 kTailLight{0.55f, 0.78f, -2.08f};

}  // namespace content
