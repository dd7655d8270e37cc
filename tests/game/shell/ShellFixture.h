#pragma once
// The real loading scene and garage on the game's test context. The two tracks are stood in for
// by small scenes that carry only a SceneNavigator with its overlay, so the flows between scenes
// are tested without building a whole race.
#include <gtest/gtest.h>

#include "GameContext.h"

class SceneNavigator;
class LoadingScreenController;

namespace shelltest {

/// A track stand-in: a canvas and content::addSceneNavigator.
void registerStandInTracks();

class ShellTest : public testing::Test, public gametest::GameContext {
 protected:
  ShellTest() : GameContext(gametest::testFolderName("shell")) {}
  void SetUp() override;
  /// Stops the engine and empties the folder (a loop of cases calls TearDown, then SetUp).
  void TearDown() override;

  /// Starts the engine in `scene`; the store is empty unless written before.
  void start(int scene);
  SceneNavigator* navigator() const;
  LoadingScreenController* loadingScreen() const;
};

}  // namespace shelltest
