#pragma once
// The game's process-wide values: the components' static instances and the few statics the race
// shares (the wheel's angle, the drift multiplier, the point window, the race-finished flag, the
// player's shared record). They keep their names and live as the components declare them; this
// puts them back to how a fresh program starts.

namespace content {

/// Every game static back to its start. registerScenes hands it to the engine
/// (dg::setGameStateReset), so it runs at the end of every dg::resetProcessState: when the
/// engine starts and shuts down, and between test cases.
void resetGameStatics();

}  // namespace content
