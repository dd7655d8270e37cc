#pragma once

namespace dg {
class Engine;
}

namespace content {
/// --autopilot: drives the player's car through the player's own controls.
void installAutopilot(dg::Engine& engine);
}  // namespace content
