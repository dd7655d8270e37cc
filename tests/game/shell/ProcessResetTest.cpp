// The one reset point: after a whole race has run and the engine has shut down, every value the
// engine and the game keep for the process reads as it did when the process started, so the
// next run in the same process starts where the first one did.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "Assets/AdManager.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/DriftTraces.h"
#include "Assets/FPSDisplay.h"
#include "Assets/GameManager.h"
#include "Assets/PlayerSO.h"
#include "Assets/RaceCarController.h"
#include "Assets/SteeringWheelController.h"
#include "GameContext.h"
#include "content/player/KeyHints.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Events.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/Engine.h"

namespace {

// What this test reads of the process-wide values, taken before anything ran.
struct Snapshot {
  float fixedDeltaTime, maximumDeltaTime, timeScale;
  double time;
  uint64_t frameCount;
  int screenWidth, screenHeight;
  dg::Color ambient, skyTop, fogColor;
  float fogEnd, renderScale;
  dg::Vec3 gravity;
  std::string layer8;
  // Whether collisions between layer 8 and layer 0 are ignored.
  bool roadIgnoresDefault;
  float masterDecibels, motorDecibels;
  // Three consecutive draws, which stand for the generator's state.
  std::array<uint32_t, 3> randoms;

  // Not a pure read: filling randoms moves the shared generator on by three numbers. Every other
  // value is only copied.
  static Snapshot take() {
    Snapshot s;
    s.fixedDeltaTime = dg::Time::fixedDeltaTime;
    s.maximumDeltaTime = dg::Time::maximumDeltaTime;
    s.timeScale = dg::Time::timeScale;
    s.time = dg::Time::time;
    s.frameCount = dg::Time::frameCount;
    s.screenWidth = dg::Screen::width;
    s.screenHeight = dg::Screen::height;
    s.ambient = dg::RenderSettings::ambient;
    s.skyTop = dg::RenderSettings::skyTop;
    s.fogColor = dg::RenderSettings::fogColor;
    s.fogEnd = dg::RenderSettings::fogEnd;
    s.renderScale = dg::RenderSettings::renderScale;
    s.gravity = dg::Physics::gravity();
    s.layer8 = dg::Physics::layerToName(8);
    s.roadIgnoresDefault = dg::Physics::getIgnoreLayerCollision(8, 0);
    s.masterDecibels = dg::Audio::mixer().decibels(dg::AudioGroup::Master);
    s.motorDecibels = dg::Audio::mixer().decibels(dg::AudioGroup::Motor);
    // The first snapshot has already used up three numbers, and the race may use more. The second
    // can match only if shutdown puts the generator back to its starting state.
    for (uint32_t& r : s.randoms) r = dg::Random::next();
    return s;
  }
};

TEST(ProcessReset, AfterARaceAndShutdownEveryValueReadsAsAtTheStart) {
  // Has to come before the game context exists, because it is the baseline. Comparing against it
  // spares the test from repeating the engine's default values.
  const Snapshot start = Snapshot::take();
  {
    // The inner scope destroys the context before the second snapshot, so that one sees only what
    // outlives both stop() and the destructor.
    gametest::GameContext game("process-reset");
    dg::EngineOptions o = game.raceOptions();
    o.width = 2400;
    o.height = 1080;
    ASSERT_TRUE(game.start(o));
    // Race until the autopilot drifts, which leaves the most behind: a multiplier, a point
    // window, the wheel's angle, the track's look and layers.
    ASSERT_TRUE(game.runUntil([] { return DriftTraces::multiplier > 1; }, 60 * 60));
    // No release follows, so the getKey check at the end depends on shutdown clearing held keys.
    game.keyDown("Left");  // a key still held at the end
    game.frame();
    // From here on values are changed by hand after the last frame, so no later frame can
    // overwrite them before stop() runs. Each is checked again below, either against the snapshot
    // or against a fixed value.
    dg::Time::timeScale = 0.5f;
    dg::Time::maximumDeltaTime = 0.25f;
    dg::Audio::mixer().setFloat("Master", -20.0f);
    SteeringWheelController::anglePass = 30.0f;
    RaceCarController::steerAssist = 4.0f;
    content::KeyHints::fingerSeen = true;
    GameManager::pointTimer = 3.0f;
    GameManager::RaceFinished = true;
    // These four checks guard against an empty pass: if the race had not changed the sky, named
    // layer 8, filled the player asset and set the instance, finding them reset afterwards would
    // prove nothing.
    ASSERT_NE(dg::RenderSettings::skyTop, start.skyTop) << "the track's own sky";
    ASSERT_EQ(dg::Physics::layerToName(8), "Road");
    ASSERT_GT(PlayerSO::asset().maxSpeed, 0.0f);
    ASSERT_TRUE(GameManager::instance);
    game.stop();
  }
  const Snapshot end = Snapshot::take();

  // Floats are compared exactly, since a reset has to bring back the same value and not one close
  // to it.
  EXPECT_EQ(end.fixedDeltaTime, start.fixedDeltaTime);
  EXPECT_EQ(end.maximumDeltaTime, start.maximumDeltaTime);
  EXPECT_EQ(end.timeScale, start.timeScale);
  EXPECT_EQ(end.time, start.time);
  EXPECT_EQ(end.frameCount, start.frameCount);
  EXPECT_EQ(end.screenWidth, start.screenWidth);
  EXPECT_EQ(end.screenHeight, start.screenHeight);
  EXPECT_EQ(end.ambient, start.ambient);
  EXPECT_EQ(end.skyTop, start.skyTop);
  EXPECT_EQ(end.fogColor, start.fogColor);
  EXPECT_EQ(end.fogEnd, start.fogEnd);
  EXPECT_EQ(end.renderScale, start.renderScale);
  EXPECT_EQ(end.gravity, start.gravity);
  EXPECT_EQ(end.layer8, start.layer8);
  EXPECT_EQ(end.roadIgnoresDefault, start.roadIgnoresDefault);
  EXPECT_EQ(end.masterDecibels, start.masterDecibels);
  EXPECT_EQ(end.motorDecibels, start.motorDecibels);
  EXPECT_EQ(end.randoms, start.randoms) << "the random numbers start their sequence again";

  // From here the checks use fixed expectations, because the snapshot holds none of these values.
  EXPECT_FALSE(dg::Input::getKey("Left"));
  EXPECT_EQ(dg::Engine::current(), nullptr);
  EXPECT_FALSE(dg::Prefs::isOpen());
  EXPECT_FALSE(dg::Events::isOpen());
  EXPECT_EQ(dg::SceneManager::activeScene(), nullptr);
  // A body still counted here would have outlived the scene that made it.
  EXPECT_EQ(dg::Physics::bodyCount(), 0);

  EXPECT_FALSE(GameManager::instance);
  // Was set to 3 just before the stop. In the same way steerAssist has to fall from 4, anglePass
  // from 30, and the multiplier from above 1, the value that ended the race loop.
  EXPECT_EQ(GameManager::pointTimer, 0.0f);
  EXPECT_FALSE(GameManager::RaceFinished);
  EXPECT_FALSE(RaceCarController::instance);
  EXPECT_EQ(RaceCarController::steerAssist, 0.0f);
  EXPECT_EQ(SteeringWheelController::anglePass, 0.0f);
  EXPECT_EQ(DriftTraces::multiplier, 0);
  EXPECT_FALSE(BotManager::instance);
  EXPECT_FALSE(FPSDisplay::mainCam);
  EXPECT_FALSE(content::KeyHints::fingerSeen);
  EXPECT_EQ(AdManager::onUserEarnedReward.listenerCount(), 0);
  // The asset is still reachable after shutdown, so its contents must be cleared: maxSpeed was
  // above 0 during the race. CarRB must be empty too, as no physics body is left for it to refer
  // to.
  EXPECT_EQ(PlayerSO::asset().maxSpeed, 0.0f);
  EXPECT_FALSE(PlayerSO::asset().CarRB);
}

}  // namespace
