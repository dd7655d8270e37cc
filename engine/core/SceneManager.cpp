/*
 * Collects load requests during a frame and carries them out in processPending: survivors first,
 * then the direct request, then background loads. A background load runs the builder's prepare on
 * a worker thread; the main thread joins it and calls activateBuilt, where direct loads end up
 * too. That unloads the old scene, builds and wakes the new one, then tells the listeners.
 * Survivors must reach the persistent scene before the unload, or they would be destroyed with the
 * old scene.
 */
#include "engine/core/SceneManager.h"

#include <map>
#include <thread>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Log.h"

namespace dg {
namespace {
struct Entry {
  std::string name;
  SceneFactory factory;
};
// The worker holds raw pointers to op and builder, so it must be joined before this is destroyed.
struct Pending {
  std::shared_ptr<AsyncLoad> op;
  std::unique_ptr<SceneBuilder> builder;
  std::thread worker;
};
struct State {
  std::map<int, Entry> registry;
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> persistent;
  int requested = -1;
  std::vector<std::unique_ptr<Pending>> async;
  std::vector<std::pair<int, std::function<void(int)>>> listeners;
  int nextListener = 1;
  bool deterministic = false;
  // Survivors named during a frame move at the frame's end: the scene may be walking its lists.
  std::vector<Ref<GameObject>> survivors;
};
State& st() {
  static State s;
  return s;
}

void activateBuilt(int index, SceneBuilder& builder) {
  State& s = st();
  if (s.active) {
    s.active->unload();
    s.active.reset();
  }
  s.active = std::make_unique<Scene>(index, s.registry[index].name);
  builder.build(*s.active);
  s.active->activate();
  Events::emit("scene", {{"index", index}});
  auto listeners = s.listeners;  // a listener may add or remove listeners
  for (auto& [id, fn] : listeners) fn(index);
}

void moveSurvivors() {
  State& s = st();
  // The weak handle reads empty for an object deleted since it was named, and the scene test skips
  // a root named twice.
  for (auto& ref : s.survivors)
    if (GameObject* g = ref.get();
        g && !g->destroyed() && &g->scene() != &SceneManager::persistentScene())
      g->scene().moveTo(g, SceneManager::persistentScene());
  s.survivors.clear();
}
}  // namespace

float AsyncLoad::progress() const {
  if (done_) return 1.0f;
  // A prepare progress of 0.5 reads as 0.45; the last tenth waits for activation.
  return 0.9f * prepareProgress_.load();
}

void SceneManager::registerScene(int index, std::string name, SceneFactory factory) {
  st().registry[index] = {std::move(name), std::move(factory)};
}

bool SceneManager::hasScene(int index) {
  return st().registry.count(index) != 0;
}

void SceneManager::loadScene(int index) {
  if (!hasScene(index)) {
    Log::error("no scene with build index %d", index);
    return;
  }
  st().requested = index;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int index) {
  auto op = std::make_shared<AsyncLoad>();
  op->index_ = index;
  if (!hasScene(index)) {
    Log::error("no scene with build index %d", index);
    // An unknown scene counts as done at once, so code waiting for isDone doesn't hang.
    op->done_ = true;
    return op;
  }
  auto p = std::make_unique<Pending>();
  p->op = op;
  p->builder = st().registry[index].factory();
  SceneBuilder* b = p->builder.get();
  AsyncLoad* o = op.get();
  p->worker = std::thread([b, o] {
    b->prepare(o->prepareProgress_);
    o->prepareProgress_ = 1.0f;
    // Stored last: once the main thread reads true here, the data made by prepare is complete and
    // visible to it.
    o->prepared_ = true;
  });
  st().async.push_back(std::move(p));
  return op;
}

void SceneManager::loadSceneNow(int index) {
  if (!hasScene(index)) {
    Log::error("no scene with build index %d", index);
    return;
  }
  moveSurvivors();
  auto builder = st().registry[index].factory();
  std::atomic<float> progress{0.0f};
  builder->prepare(progress);
  activateBuilt(index, *builder);
}

Scene* SceneManager::activeScene() {
  return st().active.get();
}

Scene& SceneManager::persistentScene() {
  State& s = st();
  if (!s.persistent) {
    s.persistent = std::make_unique<Scene>(-1, "DontDestroyOnLoad");
    s.persistent->activate();
  }
  return *s.persistent;
}

void SceneManager::dontDestroyOnLoad(GameObject* root) {
  if (!root || &root->scene() == &persistentScene()) return;
  st().survivors.emplace_back(root);
}

int SceneManager::addSceneLoadedListener(std::function<void(int)> fn) {
  st().listeners.emplace_back(st().nextListener, std::move(fn));
  return st().nextListener++;
}

void SceneManager::removeSceneLoadedListener(int id) {
  auto& l = st().listeners;
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->first == id) {
      l.erase(it);
      return;
    }
}

void SceneManager::setDeterministicLoads(bool on) {
  st().deterministic = on;
}

void SceneManager::processPending() {
  State& s = st();
  moveSurvivors();
  if (s.requested >= 0) {
    const int index = s.requested;
    // Cleared before loading, so a loadScene call made by the new scene's hooks is kept for the
    // next processPending.
    s.requested = -1;
    loadSceneNow(index);
  }
  for (size_t i = 0; i < s.async.size();) {
    Pending& p = *s.async[i];
    // Waiting here makes the frame of activation independent of thread timing.
    if (s.deterministic && p.worker.joinable()) p.worker.join();
    if (p.op->prepared_ && p.op->allowSceneActivation) {
      if (p.worker.joinable()) p.worker.join();
      p.op->done_ = true;
      // Taken out of the list first, because hooks in activateBuilt may add loads and move its
      // storage; owned keeps the builder alive through build.
      auto owned = std::move(s.async[i]);
      s.async.erase(s.async.begin() + static_cast<long>(i));
      activateBuilt(owned->op->index_, *owned->builder);
      continue;
    }
    ++i;
  }
}

void SceneManager::shutdown() {
  State& s = st();
  for (auto& p : s.async)
    if (p->worker.joinable()) p->worker.join();
  s.async.clear();
  if (s.active) s.active->unload();
  s.active.reset();
  if (s.persistent) s.persistent->unload();
  s.persistent.reset();
  // Cleared after the unloads, so requests made by their hooks are dropped too. The registry and
  // the listeners are kept.
  s.requested = -1;
  s.survivors.clear();
}

}  // namespace dg
