#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace dg {

/// A set of GameObjects that are loaded and unloaded together. Owns its objects; keeps the
/// lifecycle bookkeeping (pending Starts, deferred destruction) for their components.
class Scene {
 public:
  Scene(int buildIndex, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }

  /// Creates an object (active by default). In a running scene its components get their
  /// Awake/OnEnable as they are added.
  GameObject* createObject(std::string name, Transform* parent = nullptr);
  /// Runs Awake for every component of every active object in creation order, then OnEnable for
  /// the enabled ones; queues their Starts. Called once, when the scene becomes active.
  void activate();
  bool activated() const { return activated_; }

  /// First object, active or not, whose name matches; a path "a/b/c" walks children by name.
  GameObject* find(const std::string& nameOrPath, bool activeOnly = true) const;
  /// First object, active or not, that carries tag (in creation order); nullptr when none does.
  GameObject* findWithTag(const char* tag) const;
  template <class T>
  void findAll(std::vector<T*>& out, bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      o->getComponents<T>(out);
    }
  }
  template <class T>
  T* findFirst(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      if (auto* c = o->getComponent<T>()) return c;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  // Frame phases, called by the frame loop.
  void runStarts();
  void runFixedUpdate();
  void runUpdate();
  void runLateUpdate();
  /// Deletes everything marked destroyed (OnDestroy first).
  void flushDestroyed();
  /// Calls OnApplicationQuit on every active component.
  void notifyQuit();
  /// Disables and destroys every object (scene unload).
  void unload();

  /// Moves an object and its subtree into another scene, keeping its state (objects that
  /// survive scene loads).
  void moveTo(GameObject* root, Scene& other);

 private:
  friend class GameObject;
  friend class Component;
  void registerComponent(Component* c);
  void queueStart(Component* c);
  void queueDestroy() { hasDestroyed_ = true; }
  template <class F>
  void forEachLive(F&& f);
  // One frame phase's components: those of components_ (in its order) whose hook in the phase
  // is not the empty default, rebuilt when components_ changes or a hook finds itself empty.
  struct PhaseList {
    std::vector<Component*> list;
    uint64_t changes = ~uint64_t{0}, marks = ~uint64_t{0};
  };
  template <class F>
  void forEachInPhase(PhaseList& phase, uint8_t skip, F&& f);
  void changed() { ++changes_; }

  int buildIndex_;
  std::string name_;
  bool activated_ = false;
  bool hasDestroyed_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  std::vector<Component*> pendingStart_;
  uint64_t changes_ = 0;  // components_ added to or emptied
  PhaseList fixedPhase_, updatePhase_, latePhase_;
};

}  // namespace dg
