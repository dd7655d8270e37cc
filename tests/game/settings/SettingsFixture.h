#pragma once
// Scenes on the game's test context: a small stage that carries only the settings
// (content::addSettings) at build index 2, or the real garage and tracks.
#include <gtest/gtest.h>

#include "GameContext.h"

class SettingsManager;

namespace settingstest {

constexpr int kStage = 2;

class SettingsTest : public testing::Test, public gametest::GameContext {
 public:
  SettingsTest() : GameContext(gametest::testFolderName("settings")) {}
  void SetUp() override;
  /// Stops the engine and empties the folder (a loop of cases calls TearDown, then SetUp).
  void TearDown() override;

  /// Puts the settings stage at build index kStage (as a garage, or as a track with restart and
  /// home); the real scenes are registered again by the next test.
  void useStage(bool raceControls);
  /// Starts the engine in `scene`; the store is empty unless written before.
  void start(int scene);
  SettingsManager* settings() const;
  /// Presses and releases a key over two frames.
  void press(const char* key) { GameContext::key(key); }
};

}  // namespace settingstest
