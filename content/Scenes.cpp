/*
 * Registers a builder factory for each of the scene indices 0 to 3, and installs the autopilot
 * when the engine's options ask for it.
 */
#include "content/Scenes.h"

#include "content/Autopilot.h"
#include "content/TrackScene.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Engine.h"

namespace content {
namespace {

class EmptyScene : public dg::SceneBuilder {
 public:
  void build(dg::Scene&) override {}
};

}  // namespace

void registerScenes() {
  dg::SceneManager::registerScene(0, "Loading", [] { return std::make_unique<EmptyScene>(); });
  dg::SceneManager::registerScene(1, "Garage", [] { return std::make_unique<EmptyScene>(); });
  // Index and file name belong together: the autopilot derives "track2.json" from scene index 2.
  dg::SceneManager::registerScene(2, "Track2", [] { return makeTrackScene(2, "track2.json"); });
  dg::SceneManager::registerScene(3, "Track3", [] { return makeTrackScene(3, "track3.json"); });
}

void installTools(dg::Engine& engine) {
  if (engine.options().autopilot) installAutopilot(engine);
}

}  // namespace content
