#pragma once
#include <memory>

#include "engine/core/SceneManager.h"

namespace content {
/// Builder of the loading scene (build index 0).
std::unique_ptr<dg::SceneBuilder> makeLoadingScene();
}  // namespace content
