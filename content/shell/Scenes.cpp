/*
 * Ties the engine to the game's code: registerScenes() hands the scene manager one builder per
 * build index, and installTools() adds the autopilot and the bot debug lines as the options and
 * the window allow.
 */
#include "content/shell/Scenes.h"

#include "Assets/RaceClock.h"
#include "content/bots/BotDebugLines.h"
#include "content/garage/GarageScene.h"
#include "content/player/Autopilot.h"
#include "content/shell/GameStatics.h"
#include "content/shell/LoadingScene.h"
#include "content/tracks/TrackCatalog.h"
#include "content/tracks/TrackScene.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/ProcessState.h"
#include "engine/runtime/ScriptRunner.h"

namespace content {
void registerScenes() {
  dg::setGameStateReset(&resetGameStatics);
  dg::ScriptRunner::raceTimeSource = &RaceClock::readSeconds;
  // Build index 0 has no scene picture; 1 to 5 are the indices scenePicture() takes.
  dg::SceneManager::registerScene(0, "Loading", [] { return makeLoadingScene(); });
  dg::SceneManager::registerScene(1, "Garage", [] { return makeGarageScene(); });
  dg::SceneManager::registerScene(2, "Track2", [] { return makeTrackScene(2, "track2.json"); });
  dg::SceneManager::registerScene(3, "Track3", [] { return makeTrackScene(3, "track3.json"); });
  dg::SceneManager::registerScene(kNightTrackScene, "NightTrack", [] {
    return makeTrackScene(kNightTrackScene, trackFile(kNightTrackScene));
  });
  // Null stands where the other tracks pass a file name, so makeTrackScene() has to accept it.
  dg::SceneManager::registerScene(kDayTrackScene, "DayTrack",
                                  [] { return makeTrackScene(kDayTrackScene, nullptr); });
}

void installTools(dg::Engine& engine) {
  if (engine.options().autopilot) {
    const auto style = pilotStyle(engine.options().autopilotStyle);
    // An unknown style name is logged and leaves the autopilot out, while the rest of the setup
    // goes on.
    if (style)
      installAutopilot(engine, false, *style);
    else
      dg::Log::error("autopilot: no driving style '%s'; not driving",
                     engine.options().autopilotStyle.c_str());
  }
  if (engine.hasWindow()) installBotDebugLines();
}

}  // namespace content
