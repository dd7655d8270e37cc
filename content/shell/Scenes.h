#pragma once

namespace dg {
class Engine;
}

namespace content {

/// Registers the builders of scenes 0-3 with the scene manager, and the game's statics with the
/// engine's reset (resetGameStatics).
void registerScenes();
/// Installs the command-line tools that sit outside the game's components (the autopilot).
void installTools(dg::Engine& engine);

}  // namespace content
