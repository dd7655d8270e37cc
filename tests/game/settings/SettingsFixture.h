#pragma once
// Runs scenes headless with dg::Engine at 1/60 s frames: a small stage that carries only the
// settings (content::addSettings) at build index 2, or the real garage and tracks.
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
class SettingsManager;

namespace settingstest {

constexpr int kStage = 2;

class SettingsTest : public testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  /// Puts the settings stage at build index kStage (as a garage, or as a track with restart and
  /// home); the real scenes are registered again by the next test.
  void useStage(bool raceControls);
  /// Starts the engine in `scene`; the store is empty unless written before the first frame.
  void start(int scene);
  void frame(int count = 1);
  /// Runs frames until the active scene is `index`; the frames it took, or -1 after maxFrames.
  int runUntilScene(int index, int maxFrames = 900);
  int activeIndex() const;
  dg::Scene& scene() const;
  dg::GameObject* find(const std::string& path) const;
  SettingsManager* settings() const;
  /// Presses and releases the pointer on a UI object as a finger would; `at` is the point in
  /// the object's rect, 0..1 from its bottom left corner.
  void tap(const std::string& path, dg::Vec2 at = dg::Vec2(0.5f));
  /// Presses and releases a key over two frames.
  void press(const char* key);
  /// Warnings and errors logged since start.
  std::vector<std::string> problems;
  /// Build indices in the order scenes were activated since start.
  std::vector<int> arrivals;

  std::filesystem::path dir;
  std::unique_ptr<dg::Engine> engine;

 private:
  struct Pending {
    int pointerPhase;  // -1: key
    dg::Vec2 at;
    const char* key;
    bool down;
  };
  std::vector<Pending> pending_;
  int sink_ = 0;
  int listener_ = 0;
};

}  // namespace settingstest
