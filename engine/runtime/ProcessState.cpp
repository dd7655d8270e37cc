#include "engine/runtime/ProcessState.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Events.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"

namespace dg {
namespace {
void (*gGameReset)() = nullptr;
}  // namespace

void setGameStateReset(void (*reset)()) {
  gGameReset = reset;
}

void resetProcessState() {
  // Scenes first: what their components do on the way out still reaches the store, the event
  // file and the physics world.
  SceneManager::shutdown();
  SceneManager::setDeterministicLoads(false);
  RoutineScheduler::clear();
  Tween::killAll();
  Physics::reset();
  Physics::resetSettings();
  Prefs::close();
  Events::close();

  Time::reset();
  Input::reset();
  UiSystem::reset();
  if (!Window::isOpen()) Screen::reset();  // an open window keeps its own size
  Audio::mixer().reset();
  Random::reset();
  RenderSettings::reset();
  Renderer::setOverlay(false);
  DebugDraw::setEnabled(false);
  ParticleSystem::resetSeeds();
  Object::beginRun();
  Engine::current_ = nullptr;

  if (gGameReset) gGameReset();
}

}  // namespace dg
