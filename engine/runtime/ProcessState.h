#pragma once
// The one reset point. The engine keeps its subsystems in process-wide state (the clock, input,
// the UI's pointers, the store, the event file, the physics world, the object ids, the loaded
// scenes, ...); this puts all of it back to how a fresh program starts, so that a run, a
// benchmark or a test case that follows another in the same process starts from the same place
// as the first one did.

namespace dg {

/// Puts every process-wide value of the engine back to its start, in this order: the loaded
/// scenes are unloaded (their components' OnDisable/OnDestroy still see the store open), then
/// routines, tweens, the physics world and its layer settings and gravity, the store and the
/// event file (closed), the clock (Time), input, the UI's pointer state, the screen size (an
/// open window keeps its own), the mixer's volumes, the random numbers, the render and
/// debug-view settings, the particle seeds, a new run of object ids (earlier handles read
/// empty) and Engine::current(); last the game's own statics, through the function given to
/// setGameStateReset.
///
/// What a caller installs stays: registered scene builders, log sinks, event and scene-load
/// listeners, debug-draw sources, an installed ad network (Engine::shutdown drops that) and
/// loaded resources (fonts, textures, clips). Counters that only order things (transform
/// stamps, camera enable order) go on counting.
///
/// Engine::init calls it first and Engine::shutdown last; tests call it between cases and
/// nothing else. Main thread only; no engine may be running frames.
void resetProcessState();

/// The game's reset for its own statics (instances, flags, shared records), run at the end of
/// every resetProcessState. The game sets it once before the engine starts; null removes it.
void setGameStateReset(void (*reset)());

}  // namespace dg
