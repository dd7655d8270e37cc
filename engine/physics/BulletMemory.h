#pragma once
// Bullet's memory: every allocation Bullet makes (shapes, collision objects, broadphase tree
// nodes, pair caches, collision algorithms, its arrays) comes from free lists of size classes
// that are filled in slabs and never handed back. Bullet frees and re-allocates tree nodes and
// algorithms all the time as bodies move between its broadphase sets and pairs start and stop
// touching; with the free lists a running race does that without touching the heap.
#include <cstddef>
#include <cstdint>

namespace dg::physics_detail {

/// Routes Bullet's allocations through the free lists and fills the small classes. Must run
/// before Bullet allocates anything (the world's constructor calls it); later calls do nothing.
void installBulletMemory();

struct BulletMemoryStats {
  uint64_t slabs = 0;      ///< slabs taken from the heap
  uint64_t large = 0;      ///< blocks too big for a class, taken from the heap one by one
  uint64_t slabBytes = 0;  ///< bytes held in slabs (in use or free)
};
BulletMemoryStats bulletMemoryStats();

}  // namespace dg::physics_detail
