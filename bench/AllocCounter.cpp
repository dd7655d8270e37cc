// The allocation hook behind AllocCounter.h. Nothing here may allocate: it runs inside malloc.
#include "AllocCounter.h"

#include <cstddef>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__, hence two
// tests for one macro.
#define DG_ALLOC_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DG_ALLOC_ASAN 1
#endif

#if !defined(DG_ALLOC_ASAN) && defined(__GLIBC__)
// Picks one of three ways to count: replacing malloc on glibc, a hook under the sanitizer, or
// operator new elsewhere. __GLIBC__ is set by the library's headers, so this test must stay below
// the includes.
#define DG_ALLOC_GLIBC 1
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#endif

// Constant-initialised, so allocations made before static constructors run are counted too.
std::atomic<uint64_t> gAllocCount{0};

namespace {
inline void countOne() {
  gAllocCount.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

#if defined(DG_ALLOC_GLIBC)

// glibc's own allocator, under the names it exports for replacements like this one.
extern "C" {
// The replacements below forward to these names; calling malloc from inside malloc would recurse
// without end.
void* __libc_malloc(size_t) noexcept;
void* __libc_calloc(size_t, size_t) noexcept;
void* __libc_realloc(void*, size_t) noexcept;
void __libc_free(void*) noexcept;
void* __libc_memalign(size_t, size_t) noexcept;
void* __libc_valloc(size_t) noexcept;
void* __libc_pvalloc(size_t) noexcept;
}

namespace {
std::atomic<bool> tracing{false};
std::atomic<int> traceFd{-1};
// Per thread, so one thread writing a trace does not silence the others.
thread_local bool inTrace = false;

// Repeats after a partial write and gives up on an error, leaving the record cut short. It uses
// write() directly, as buffered stdio could allocate.
void writeAll(int fd, const char* s, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

void trace(size_t size) {
  const int fd = traceFd.load(std::memory_order_relaxed);
  if (fd < 0 || inTrace) return;
  inTrace = true;  // backtrace() itself may allocate the first time
  void* frames[40];
  const int n = ::backtrace(frames, 40);
  // Large enough for the longest line: 6 characters of text, 20 digits, the newline and the
  // terminator make 28.
  char head[48];
  const int len = std::snprintf(head, sizeof head, "alloc %zu\n", size);
  if (len > 0) writeAll(fd, head, static_cast<size_t>(len));
  // Frames 0 and 1 are this function and note().
  if (n > 2) ::backtrace_symbols_fd(frames + 2, n - 2, fd);
  inTrace = false;
}

// Address ranges of the GL driver's code.
struct Range {
  // Half-open: lo belongs to the range, hi does not.
  uintptr_t lo, hi;
  bool driver;
};
// A fixed array, since a growing container would allocate inside the hook.
Range ranges[128];
std::atomic<int> rangeCount{0};
std::atomic<bool> splitting{false};
std::atomic<uint64_t> driverAllocs{0};
thread_local bool inSplit = false;

// A case-sensitive substring search over the object's path: "libGLX.so.0" matches through "libGL".
bool isDriverObject(const char* name) {
  static const char* const kParts[] = {
      "_dri",   "dri.so", "libGL",  "libEGL",  "LLVM",    "glapi",    "gbm",        "libepoxy",
      "libdrm", "libxcb", "libX11", "libzstd", "libz.so", "libexpat", "libwayland", "libelf"};
  for (const char* p : kParts)
    for (const char* s = name; *s; ++s) {
      const char* a = s;
      const char* b = p;
      while (*a && *b && *a == *b) ++a, ++b;
      if (!*b) return true;
    }
  return false;
}

// Called by dl_iterate_phdr once per loaded object; returning nonzero ends the walk. The main
// program is listed with an empty name and so never counts as driver.
int addRanges(dl_phdr_info* info, size_t, void*) {
  const char* name = info->dlpi_name ? info->dlpi_name : "";
  const bool driver = *name && isDriverObject(name);
  if (!driver) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    // Return addresses lie in code, so only loaded segments that are executable matter.
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
    const int n = rangeCount.load(std::memory_order_relaxed);
    if (n >= 128) return 1;
    // Segment addresses are relative to the load base: base 0x10000, offset 0x1000 and size 0x500
    // give 0x11000 up to 0x11500. The entry is filled before the count takes it in.
    ranges[n] = {info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz, driver};
    rangeCount.store(n + 1, std::memory_order_relaxed);
  }
  return 0;
}

// Any frame inside the driver makes it the driver's: the program calling into GL, or a driver
// thread. (The driver's C++ parts may run the program's copies of standard library code, so the
// innermost frame alone would not do.)
bool madeByDriver() {
  void* frames[64];
  const int n = ::backtrace(frames, 64);
  const int count = rangeCount.load(std::memory_order_relaxed);
  for (int i = 2; i < n; ++i) {
    const auto a = reinterpret_cast<uintptr_t>(frames[i]);
    // Each frame is compared with every range, up to 128, so allocations cost far more while
    // splitting is on.
    for (int k = 0; k < count; ++k)
      if (ranges[k].driver && a >= ranges[k].lo && a < ranges[k].hi) return true;
  }
  return false;
}

inline void note(size_t size) {
  // The unwinder allocates itself (under its own lock): what it allocates while this hook walks
  // a stack is the measuring's own, not counted, and walking again there would deadlock.
  if (inSplit || inTrace) return;
  // Driver allocations are included in this total; driverCount() gives the part to subtract, for a
  // span with splitting on throughout.
  countOne();
  bool driver = false;
  if (splitting.load(std::memory_order_relaxed)) {
    inSplit = true;
    driver = madeByDriver();
    if (driver) driverAllocs.fetch_add(1, std::memory_order_relaxed);
    inSplit = false;
  }
  // With splitting off, driver stays false and every counted allocation is traced.
  if (tracing.load(std::memory_order_relaxed) && !driver) trace(size);
}
}  // namespace

extern "C" {
void* malloc(size_t n) noexcept {
  // Noted before the outcome is known, so a request that fails counts as well.
  note(n);
  return __libc_malloc(n);
}
void free(void* p) noexcept {
  __libc_free(p);
}
void* calloc(size_t count, size_t n) noexcept {
  // The product is only the size shown in a trace; glibc makes its own overflow check on the two
  // factors.
  note(count * n);
  return __libc_calloc(count, n);
}
void* realloc(void* p, size_t n) noexcept {
  // Any other resize counts as one allocation, even if the block stays in place.
  if (n > 0) note(n);  // realloc(p, 0) frees
  return __libc_realloc(p, n);
}
void* reallocarray(void* p, size_t count, size_t n) noexcept {
  size_t bytes = 0;
  // 2^33 items of 2^33 bytes would wrap to a tiny size; the call fails instead and p stays valid.
  if (__builtin_mul_overflow(count, n, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  // Goes through the realloc above, which does the counting; a note here would count it twice.
  return realloc(p, bytes);
}
void* memalign(size_t align, size_t n) noexcept {
  note(n);
  return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) noexcept {
  note(n);
  return __libc_memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) noexcept {
  // A power of two shares no bit with itself minus one: 32 & 31 is 0, while 24 & 23 is 16 and is
  // refused.
  if (align == 0 || align % sizeof(void*) != 0 || (align & (align - 1)) != 0) return EINVAL;
  note(n);
  void* p = __libc_memalign(align, n);
  // Errors are returned, as POSIX asks, and out is left untouched.
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t n) noexcept {
  note(n);
  return __libc_valloc(n);
}
void* pvalloc(size_t n) noexcept {
  note(n);
  return __libc_pvalloc(n);
}
}

const char* alloccount::coverage() {
  return "malloc family (every thread and library)";
}
// The unwinder is warmed up and the ranges are filled before the flag goes up. Ranges are gathered
// anew at each switch-on, so a driver loaded later is recognised only after another call.
void alloccount::setSplitDriver(bool on) {
  if (on) {
    void* warm[2];
    ::backtrace(warm, 2);
    rangeCount.store(0);
    dl_iterate_phdr(addRanges, nullptr);
  }
  splitting.store(on);
}
// A running total that switching the split does not reset; compare two readings.
uint64_t alloccount::driverCount() {
  return driverAllocs.load(std::memory_order_relaxed);
}
bool alloccount::coversMalloc() {
  return true;
}
void alloccount::setTracing(bool on) {
  // The file is opened once and reused when tracing is switched off and on again. Without a path
  // in the environment tracing stays off.
  if (on && traceFd.load() < 0) {
    const char* path = std::getenv("DG_ALLOC_TRACE");
    if (!path || !*path) return;
    void* warm[2];
    ::backtrace(warm, 2);  // loads the unwinder before the first traced allocation
    traceFd.store(::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  }
  // A failed open leaves -1 in traceFd, which keeps tracing off.
  tracing.store(on && traceFd.load() >= 0);
}

#elif defined(DG_ALLOC_ASAN)

// The sanitizer owns malloc; its allocator calls this hook for every block it hands out.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {
void onMalloc(const volatile void*, size_t) {
  countOne();
}
// Does nothing, as only allocations are counted, but the hooks are installed as a pair.
void onFree(const volatile void*) {}
// Runs as a static initialiser, so earlier allocations go uncounted. Zero means that the hooks
// were refused, which coverage() and coversMalloc() report.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace

const char* alloccount::coverage() {
  return hooksInstalled ? "sanitizer allocator (every thread and library)" : "nothing";
}
bool alloccount::coversMalloc() {
  return hooksInstalled != 0;
}
void alloccount::setTracing(bool) {}
void alloccount::setSplitDriver(bool) {}
uint64_t alloccount::driverCount() {
  return 0;
}

#else

// No way to see malloc here: count the global operator new.
#include <cstdlib>

namespace {
// An align of 0 asks for the default alignment. Returns null on failure and leaves it to the
// caller to throw or not.
void* counted(std::size_t n, std::size_t align) {
  countOne();
  // operator new must give a non-null pointer even for zero bytes, while malloc(0) may return
  // null.
  if (n == 0) n = 1;
  // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at 64
  // become 128.
  void* p = align > alignof(std::max_align_t)
                ? std::aligned_alloc(align, (n + align - 1) / align * align)
                : std::malloc(n);
  return p;
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = counted(n, 0)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = counted(n, 0)) return p;
  throw std::bad_alloc();
}
// The nothrow forms pass the null on instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return counted(n, 0);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return counted(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = counted(n, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = counted(n, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
// Blocks from malloc and aligned_alloc are both released by free, so every form of delete ends
// there and ignores size and alignment.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

const char* alloccount::coverage() {
  return "operator new only";
}
bool alloccount::coversMalloc() {
  return false;
}
// Tracing and splitting need the malloc hook, so here they do nothing and the driver count stays
// 0.
void alloccount::setTracing(bool) {}
void alloccount::setSplitDriver(bool) {}
uint64_t alloccount::driverCount() {
  return 0;
}

#endif
