#pragma once
#include <cstdint>

#include "engine/core/Assert.h"

namespace dg {

/// Identity of an engine object: a slot index, the slot's generation when it was created, and
/// the run it was created in. Each run (Object::beginRun) hands out slots from the lowest free
/// index with generation 1, so two runs that create the same objects give them the same index
/// and generation; the run number keeps handles from an earlier run reading empty.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  uint32_t run = 0;
  bool operator==(const ObjectId&) const = default;
};

/// Base of everything a weak handle can point at (game objects, components, materials ...).
/// Each object takes a registry slot on construction and frees it on destruction; handles compare
/// the slot's generation, so they read empty once the object is gone. Main thread only.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  /// True while the object with this id exists.
  static bool alive(ObjectId id);
  /// Number of live objects (for the debug overlay and leak checks in tests).
  static uint32_t liveCount();
  /// Starts a new run of ids (the engine calls it at start-up): objects alive now keep theirs.
  static void beginRun();

 private:
  ObjectId id_;
};

/// Weak handle: reads as empty once its target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target)
      : ptr_(target),
        id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}  // NOLINT

  T* get() const { return ptr_ && Object::alive(id_) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = get();
    DG_ASSERT(p != nullptr, "dereferenced an empty Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = Ref(); }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

 private:
  T* ptr_ = nullptr;
  ObjectId id_;
};

}  // namespace dg
