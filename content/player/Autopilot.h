#pragma once

namespace dg {
class Engine;
}

namespace content {
/// --autopilot: drives the player's car through the player's own controls; with steeringOnly
/// it works the wheel alone (the pedals are left to auto-gas).
void installAutopilot(dg::Engine& engine, bool steeringOnly = false);
}  // namespace content
