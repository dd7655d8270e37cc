#pragma once
// The bots' part of the F4 debug draw: each bot's racing line, its control points and current
// target, and the rebound path of a bot driving back onto its line.

namespace content {

/// Registers the bots' lines with DebugDraw (once per process; costs nothing while it is off).
void installBotDebugLines();

}  // namespace content
