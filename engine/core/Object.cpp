#include "engine/core/Object.h"

#include <vector>

namespace dg {
namespace {
struct Slot {
  uint32_t generation = 1;
  bool used = false;
};
struct Registry {
  std::vector<Slot> slots;
  std::vector<uint32_t> freeList;
  uint32_t live = 0;
};
// Never destroyed: objects held by statics (shared materials, fonts) may die after it at exit.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}
}  // namespace

Object::Object() {
  Registry& r = registry();
  uint32_t index;
  if (!r.freeList.empty()) {
    index = r.freeList.back();
    r.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(r.slots.size());
    r.slots.emplace_back();
  }
  r.slots[index].used = true;
  id_ = {index, r.slots[index].generation};
  ++r.live;
}

Object::~Object() {
  Registry& r = registry();
  Slot& s = r.slots[id_.index];
  s.used = false;
  ++s.generation;
  r.freeList.push_back(id_.index);
  --r.live;
}

bool Object::alive(ObjectId id) {
  const Registry& r = registry();
  if (id.generation == 0 || id.index >= r.slots.size()) return false;
  const Slot& s = r.slots[id.index];
  return s.used && s.generation == id.generation;
}

uint32_t Object::liveCount() {
  return registry().live;
}

}  // namespace dg
