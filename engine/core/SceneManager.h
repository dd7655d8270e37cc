#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Scene.h"

namespace dg {

/// Builds one scene. prepare() runs on a worker thread (parse data, generate meshes) and reports
/// progress 0..1; build() runs on the main thread and creates the objects.
class SceneBuilder {
 public:
  virtual ~SceneBuilder() = default;
  virtual void prepare(std::atomic<float>& progress) { progress = 1.0f; }
  virtual void build(Scene& scene) = 0;
};
using SceneFactory = std::function<std::unique_ptr<SceneBuilder>()>;

/// A background load. progress rises to 0.9 while preparing; the scene activates once
/// allowSceneActivation is true, and then isDone reads true and progress 1.
class AsyncLoad {
 public:
  float progress() const;
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  int buildIndex() const { return index_; }

 private:
  friend class SceneManager;
  int index_ = 0;
  bool done_ = false;
  std::atomic<float> prepareProgress_{0.0f};
  std::atomic<bool> prepared_{false};
};

/// Scenes by build index (0 loading, 1 garage, 2 and 3 tracks) and the persistent scene of
/// objects that survive loads. Loads take effect at the end of the frame. Main thread only.
class SceneManager {
 public:
  static void registerScene(int buildIndex, std::string name, SceneFactory factory);
  static bool hasScene(int buildIndex);

  /// Replaces the active scene at the end of this frame.
  static void loadScene(int buildIndex);
  /// Prepares the scene in the background; see AsyncLoad.
  static std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
  /// Loads now (tests and start-up); the scene is active when this returns.
  static void loadSceneNow(int buildIndex);

  static Scene* activeScene();
  static Scene& persistentScene();
  /// The object and its subtree survive scene loads. The move into the persistent scene happens
  /// at the end of the frame (before any load), so it is safe from inside hooks.
  static void dontDestroyOnLoad(GameObject* root);

  /// Called with the build index after a scene was activated (after Awake/OnEnable).
  static int addSceneLoadedListener(std::function<void(int)> fn);
  static void removeSceneLoadedListener(int id);

  /// Headless runs finish background preparation in the frame after the request, so that a
  /// seed gives the same frames every time.
  static void setDeterministicLoads(bool on);

  /// Applies pending loads. Called by the frame loop at the end of each frame.
  static void processPending();
  /// Runs a frame phase on the persistent scene, then the active one.
  template <class F>
  static void forEachScene(F&& f) {
    f(persistentScene());
    if (Scene* s = activeScene()) f(*s);
  }
  /// Unloads everything (shutdown, tests).
  static void shutdown();
};

}  // namespace dg
