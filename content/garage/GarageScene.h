#pragma once
#include <memory>

#include "engine/core/SceneManager.h"

namespace content {
/// Builder of the garage (build index 1): money, track and difficulty choice, the race button.
std::unique_ptr<dg::SceneBuilder> makeGarageScene();
}  // namespace content
