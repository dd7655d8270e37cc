#pragma once
// Runs the real loading scene and garage headless with dg::Engine at 1/60 s frames. The two
// tracks are stood in for by small scenes that carry only a SceneNavigator with its overlay, so
// the flows between scenes are tested without building a whole race.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/runtime/Engine.h"

namespace dg {
class GameObject;
class Scene;
}  // namespace dg
class SceneNavigator;
class LoadingScreenController;

namespace shelltest {

/// A track stand-in: a canvas and content::addSceneNavigator.
void registerStandInTracks();

class ShellTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Starts the engine in `scene`; the store is empty unless written before the first frame.
  void start(int scene);
  void frame(int count = 1);
  /// Runs frames until the active scene is `index`; returns the frames it took, or -1 after
  /// `maxFrames`.
  int runUntilScene(int index, int maxFrames = 600);
  int activeIndex() const;
  dg::Scene& scene() const;
  dg::GameObject* find(const std::string& path) const;
  /// Presses and releases the pointer on the centre of a UI object, as a finger would.
  void tap(const std::string& path);
  /// The same on an object of any scene (the ad's overlay lives in the persistent one).
  void tapOn(dg::GameObject* target);
  SceneNavigator* navigator() const;
  LoadingScreenController* loadingScreen() const;
  /// Warnings and errors logged since start.
  std::vector<std::string> problems;
  /// Build indices in the order scenes were activated since start.
  std::vector<int> arrivals;

  std::filesystem::path dir;
  std::unique_ptr<dg::Engine> engine;

 private:
  struct PendingPointer {
    int phase;
    dg::Vec2 at;
  };
  std::vector<PendingPointer> pointer_;
  int sink_ = 0;
  int listener_ = 0;
};

}  // namespace shelltest
