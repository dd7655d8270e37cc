/*
 * Drives the lifecycle of a scene's components, from Awake through Start and the frame hooks to
 * deferred destruction. objects_ owns the GameObjects, while components_, pendingStart_ and the
 * phase lists hold raw pointers into them. Hooks may add or destroy components while a list is
 * being walked, so loops go by index and removed entries are set to null first and compacted
 * later. Destruction only marks things; flushDestroyed runs the last hooks, clears the raw
 * pointers and then frees the memory.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/routine/Routine.h"

namespace dg {

Scene::Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {
  components_.reserve(1024);
  pendingStart_.reserve(256);
}

Scene::~Scene() {
  unload();
}

GameObject* Scene::createObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  objects_.push_back(std::move(obj));
  components_.push_back(&raw->transform());
  changed();
  if (parent) {
    raw->transform().setParent(parent, false);
  }
  raw->activeInHierarchy_ = parent ? parent->gameObject().activeInHierarchy() : true;
  // Before activation nothing wakes here; activate() later covers the whole list.
  if (activated_ && raw->activeInHierarchy_) {
    raw->transform().callAwake();
    raw->transform().refreshActive();
  }
  return raw;
}

void Scene::registerComponent(Component* c) {
  components_.push_back(c);
  changed();
}

void Scene::queueStart(Component* c) {
  // The flag keeps a component in the queue at most once. runStarts clears it, so one that was not
  // live at its turn can be queued again.
  if (c->startQueued_) return;
  c->startQueued_ = true;
  pendingStart_.push_back(c);
}

void Scene::activate() {
  if (activated_) return;
  activated_ = true;
  // The size is read again on each step because Awake may add components and grow the vector.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && !c->destroyed_ && c->gameObject().activeInHierarchy()) c->callAwake();
  }
  // A separate pass, so that components enabled here find the Awake pass above already finished.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && !c->destroyed_) c->refreshActive();
  }
}

void Scene::runStarts() {
  // A Start that queues further components has them started in this same call, since the size is
  // reread.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    c->startQueued_ = false;
    if (c->live_ && !c->started_ && !c->destroyed_) {
      c->started_ = true;
      c->Start();
    }
  }
  pendingStart_.clear();
}

template <class F>
void Scene::forEachLive(F&& f) {
  // The count is fixed up front, so components added by f are not visited in this pass.
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->live_ && c->started_ && !c->destroyed_) f(c);
  }
}

template <class F>
void Scene::forEachInPhase(PhaseList& phase, uint8_t skip, F&& f) {
  // changes_ covers this scene's component list, while skipMarks_ is shared by all scenes. Both
  // stored values begin at the largest uint64_t, which forces a build on first use.
  if (phase.changes != changes_ || phase.marks != Component::skipMarks_) {
    // Capacity follows components_, so that a rebuild allocates only when it grew.
    if (phase.list.capacity() < components_.capacity()) phase.list.reserve(components_.capacity());
    phase.list.clear();
    for (Component* c : components_)
      if (c && !(c->skips_ & skip)) phase.list.push_back(c);
    phase.changes = changes_;
    phase.marks = Component::skipMarks_;
  }
  // By index over what the list held when the phase began: components added by a hook run
  // from the next phase on, as with components_ itself. Nothing is freed before the frame ends.
  const size_t n = phase.list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = phase.list[i];
    // Checked at call time, not when the list is built, because an earlier hook in the same phase
    // may have disabled or destroyed c.
    if (c->live_ && c->started_ && !c->destroyed_) f(c);
  }
}

void Scene::runFixedUpdate() {
  forEachInPhase(fixedPhase_, Component::kSkipsFixedUpdate, [](Component* c) { c->FixedUpdate(); });
}
void Scene::runUpdate() {
  forEachInPhase(updatePhase_, Component::kSkipsUpdate, [](Component* c) { c->Update(); });
}
void Scene::runLateUpdate() {
  forEachInPhase(latePhase_, Component::kSkipsLateUpdate, [](Component* c) { c->LateUpdate(); });
}

void Scene::notifyQuit() {
  forEachLive([](Component* c) { c->OnApplicationQuit(); });
}

void Scene::flushDestroyed() {
  // OnDisable or OnDestroy may destroy more. Lowering the flag before the hooks run lets such a
  // request bring another round.
  while (hasDestroyed_) {
    hasDestroyed_ = false;
    // Hooks first, while everything is still in place.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i];
      if (!c || !c->destroyed_) continue;
      if (c->live_) {
        c->live_ = false;
        c->stopAllRoutines();
        c->OnDisable();
      }
      // Also catches routines started by OnDisable, and those of a component that was not live.
      c->stopAllRoutines();
      if (c->awoken_) {
        c->awoken_ = false;  // OnDestroy once
        c->OnDestroy();
      }
      // Nulling instead of erasing keeps index i valid while hooks append to the vector.
      components_[i] = nullptr;
      // The phase lists still point at c; the new count makes them rebuild before they are next
      // walked.
      changed();
    }
    // Has to happen before anything is freed, as these are raw pointers.
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Component* c) { return c->destroyed_; }),
                        pendingStart_.end());
    // Components destroyed alone.
    for (auto& o : objects_) {
      // Objects destroyed whole take their components with them when dead is cleared.
      if (o->destroyed_) continue;
      auto& cs = o->components_;
      cs.erase(std::remove_if(cs.begin(), cs.end(),
                              [](const std::unique_ptr<Component>& c) { return c->destroyed_; }),
               cs.end());
    }
    // Whole objects: unhook from parents that stay, then delete.
    std::vector<std::unique_ptr<GameObject>> dead;
    for (auto& o : objects_)
      if (o->destroyed_) dead.push_back(std::move(o));
    // The moved-out entries are removed before dead.clear() runs destructors, so objects_ holds no
    // nulls by then.
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    dead.clear();
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                      components_.end());
  }
}

void Scene::unload() {
  for (auto& o : objects_) o->markDestroyed();
  flushDestroyed();
  activated_ = false;
}

GameObject* Scene::find(const std::string& path, bool activeOnly) const {
  const size_t slash = path.find('/');
  const std::string first = slash == std::string::npos ? path : path.substr(0, slash);
  // Objects at any depth can match the first name. For "a/b/c", an "a" without "b/c" below it is
  // passed over and the search goes on to the next "a".
  for (auto& o : objects_) {
    if (o->destroyed_ || o->name() != first) continue;
    if (activeOnly && !o->activeInHierarchy()) continue;
    if (slash == std::string::npos) return o.get();
    // Walk the rest of the path below this object; first active match wins.
    Transform* t = o->transform().find(path.c_str() + slash + 1);
    if (t && (!activeOnly || t->gameObject().activeInHierarchy())) return &t->gameObject();
  }
  return nullptr;
}

GameObject* Scene::findWithTag(const char* tag) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->compareTag(tag)) return o.get();
  return nullptr;
}

void Scene::moveTo(GameObject* root, Scene& other) {
  if (&other == this) return;
  // Detached first, so that no parent link spans two scenes.
  if (root->transform().parent()) root->transform().setParent(nullptr, true);
  std::vector<GameObject*> subtree{root};
  // The list grows while it is walked, which gathers the subtree level by level.
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* ch : subtree[i]->transform().children()) subtree.push_back(&ch->gameObject());
  for (GameObject* g : subtree) {
    for (auto& c : g->components_) {
      std::replace(components_.begin(), components_.end(), c.get(),
                   static_cast<Component*>(nullptr));
      auto it = std::find(pendingStart_.begin(), pendingStart_.end(), c.get());
      // startQueued_ stays set during the move, so the queue entry must move too; otherwise
      // queueStart would turn the component away and its Start would not run.
      if (it != pendingStart_.end()) {
        pendingStart_.erase(it);
        other.pendingStart_.push_back(c.get());
      }
      other.components_.push_back(c.get());
      other.changed();
      changed();
    }
    for (auto& o : objects_)
      if (o.get() == g) other.objects_.push_back(std::move(o));
    g->scene_ = &other;
  }
  components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                    components_.end());
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
}

}  // namespace dg
