#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace dg::physics_detail {
namespace {

// Each block starts with a header naming its class, so a free knows where the block goes.
// 16 bytes keep the payload as aligned as malloc's.
constexpr std::size_t kHeader = 16;
constexpr uint32_t kMagic = 0x42554c4cu;  // "BULL"
constexpr uint32_t kLarge = 0xffffffffu;
struct Header {
  uint32_t magic;
  uint32_t cls;
};
static_assert(sizeof(Header) <= kHeader);

// Classes (block sizes, header included): 32 to 128 in steps of 16, then four per doubling up
// to 16 KiB.
constexpr std::size_t kMaxBlock = 16384;
constexpr std::size_t kClasses = 7 + 7 * 4;
constexpr std::size_t kSlabBytes = 8192;
// Classes up to this size get a slab at install, so a kind of allocation first seen in the
// middle of a race (a new kind of contact) finds blocks waiting.
constexpr std::size_t kWarmBlock = 4096;

constexpr std::size_t blockSize(std::size_t cls) {
  if (cls < 7) return 32 + 16 * cls;
  const std::size_t k = cls - 7;
  const std::size_t base = std::size_t{128} << (k / 4);
  return base + base / 4 * (k % 4 + 1);
}
static_assert(blockSize(6) == 128 && blockSize(7) == 160 && blockSize(kClasses - 1) == kMaxBlock);

std::size_t classOf(std::size_t total) {
  if (total <= 32) return 0;
  if (total <= 128) return (total - 32 + 15) / 16;
  // Smallest class whose block holds total.
  std::size_t lo = 7, hi = kClasses - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (blockSize(mid) >= total)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex lock;  // Bullet runs on the main thread; the lock only guards odd callers
  std::array<FreeBlock*, kClasses> free{};
  BulletMemoryStats stats;

  // Caller holds the lock.
  bool refill(std::size_t cls) {
    const std::size_t size = blockSize(cls);
    const std::size_t count = std::max<std::size_t>(4, kSlabBytes / size);
    auto* slab = static_cast<unsigned char*>(std::malloc(size * count));
    if (!slab) return false;
    ++stats.slabs;
    stats.slabBytes += size * count;
    for (std::size_t i = count; i-- > 0;) {
      auto* b = reinterpret_cast<FreeBlock*>(slab + i * size);
      b->next = free[cls];
      free[cls] = b;
    }
    return true;
  }
};

Pool& pool() {
  static Pool p;
  return p;
}

void* allocate(std::size_t n) {
  const std::size_t total = n + kHeader;
  Header* h = nullptr;
  if (total > kMaxBlock) {
    h = static_cast<Header*>(std::malloc(total));
    if (!h) return nullptr;
    h->cls = kLarge;
    std::lock_guard<std::mutex> g(pool().lock);
    ++pool().stats.large;
  } else {
    const std::size_t cls = classOf(total);
    Pool& p = pool();
    std::lock_guard<std::mutex> g(p.lock);
    if (!p.free[cls] && !p.refill(cls)) return nullptr;
    FreeBlock* b = p.free[cls];
    p.free[cls] = b->next;
    h = reinterpret_cast<Header*>(b);
    h->cls = static_cast<uint32_t>(cls);
  }
  h->magic = kMagic;
  return reinterpret_cast<unsigned char*>(h) + kHeader;
}

void release(void* ptr) {
  if (!ptr) return;
  auto* h = reinterpret_cast<Header*>(static_cast<unsigned char*>(ptr) - kHeader);
  if (h->magic != kMagic) std::abort();  // not ours: a heap corruption or a foreign block
  if (h->cls == kLarge) {
    h->magic = 0;
    std::free(h);
    return;
  }
  const std::size_t cls = h->cls;
  h->magic = 0;
  Pool& p = pool();
  std::lock_guard<std::mutex> g(p.lock);
  auto* b = reinterpret_cast<FreeBlock*>(h);
  b->next = p.free[cls];
  p.free[cls] = b;
}

}  // namespace

void installBulletMemory() {
  static std::once_flag once;
  std::call_once(once, [] {
    Pool& p = pool();
    {
      std::lock_guard<std::mutex> g(p.lock);
      for (std::size_t cls = 0; cls < kClasses && blockSize(cls) <= kWarmBlock; ++cls)
        p.refill(cls);
    }
    btAlignedAllocSetCustom(allocate, release);
  });
}

BulletMemoryStats bulletMemoryStats() {
  std::lock_guard<std::mutex> g(pool().lock);
  return pool().stats;
}

}  // namespace dg::physics_detail
