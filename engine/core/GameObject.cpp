/*
 * Owns an object's components and pushes activation and destruction down the transform tree. The
 * constructor creates the Transform first, and later steps reach parent and children through it.
 * The effective active state is derived from the parent, cached in activeInHierarchy_, then passed
 * to components and on to children. Destruction here only sets flags and notifies the scene.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Scene.h"

namespace dg {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children are owned by the scene, not by us; just unhook them.
  if (transform_->parent_) {
    auto& c = transform_->parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), transform_), c.end());
  }
  // Clears the back pointers so that surviving children become roots instead of pointing at a dead
  // parent.
  for (Transform* ch : transform_->children_) ch->parent_ = nullptr;
}

void GameObject::setLayer(int layer) {
  DG_ASSERT(layer >= 0 && layer < 32, "layer out of range");
  layer_ = layer;
}

void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  scene_->registerComponent(raw);
  // On an inactive object the hooks wait until updateActiveInHierarchy turns it on.
  if (scene_->activated() && activeInHierarchy_ && !destroyed_) {
    raw->callAwake();
    raw->refreshActive();
  }
}

void GameObject::setActive(bool on) {
  activeSelf_ = on;
  Transform* p = transform_->parent();
  updateActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::updateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // An unchanged result ends the walk: when a parent turns on, a child with activeSelf_ false
  // stays false, so its subtree is not visited.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (scene_->activated()) {
    // Index loop: a hook may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (now) c->callAwake();
      c->refreshActive();
    }
  }
  for (size_t i = 0; i < transform_->children_.size(); ++i)
    transform_->children_[i]->gameObject().updateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::markDestroyed() {
  // Guards against repeats, so a subtree already marked is not walked or queued again.
  if (destroyed_) return;
  destroyed_ = true;
  for (auto& c : components_) c->destroyed_ = true;
  for (Transform* ch : transform_->children_) ch->gameObject().markDestroyed();
  scene_->queueDestroy();
}

void GameObject::destroy(GameObject* object) {
  if (object) object->markDestroyed();
}

void GameObject::destroy(Component* component) {
  if (!component || component->destroyed_) return;
  DG_ASSERT(dynamic_cast<Transform*>(component) == nullptr,
            "a Transform cannot be destroyed alone");
  component->destroyed_ = true;
  component->gameObject().scene_->queueDestroy();
}

}  // namespace dg
