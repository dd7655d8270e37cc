#include "engine/core/Object.h"

#include <vector>

namespace dg {
namespace {
struct Slot {
  uint32_t generation = 1;
  uint32_t run = 0;
  bool used = false;
};
struct Registry {
  std::vector<Slot> slots;
  std::vector<uint32_t> freeList;  // taken from the back
  uint32_t live = 0;
  uint32_t run = 1;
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
  Slot& s = r.slots[index];
  s.used = true;
  s.run = r.run;
  id_ = {index, s.generation, r.run};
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
  return s.used && s.generation == id.generation && s.run == id.run;
}

uint32_t Object::liveCount() {
  return registry().live;
}

void Object::beginRun() {
  Registry& r = registry();
  ++r.run;
  r.freeList.clear();
  for (uint32_t i = static_cast<uint32_t>(r.slots.size()); i-- > 0;) {
    if (r.slots[i].used) continue;
    r.slots[i].generation = 1;
    r.freeList.push_back(i);  // the lowest index ends up at the back
  }
}

}  // namespace dg
