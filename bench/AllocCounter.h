#pragma once
// A process-wide count of heap allocations, for benchmarks and for the allocation test. Link
// bench/AllocCounter.cpp into the executable (it must be the executable: the hook replaces the
// allocator's entry points for every library the process loads).
//
// What is counted depends on the build:
//  - glibc without a sanitizer: malloc, calloc, realloc, memalign, aligned_alloc,
//    posix_memalign, valloc and pvalloc are replaced and forward to glibc's own. Every
//    operator new goes through malloc, and so do the C libraries (Bullet, SQLite, OpenAL, the
//    GL driver) and every thread.
//  - AddressSanitizer: its allocator's hook sees every allocation the same paths make.
//  - anything else: only the global operator new is replaced (the C libraries go uncounted).
#include <atomic>
#include <cstdint>

/// Heap allocations made by this process so far (every thread). Read it before and after a
/// steady-state frame.
extern std::atomic<uint64_t> gAllocCount;

namespace alloccount {

/// Which allocation paths the count covers, for reports.
const char* coverage();
/// True when C libraries' malloc calls are counted too, not only operator new.
bool coversMalloc();
/// While on, every counted allocation writes its call stack (one "alloc <size>" line, then a
/// frame per line) to the file named by DG_ALLOC_TRACE, if that is set (the driver's are left
/// out while setSplitDriver is on). glibc builds without a
/// sanitizer only; a no-op elsewhere.
void setTracing(bool on);
/// While on, each allocation's call stack says whether the GL driver made it (on its own
/// threads, or inside a GL call): those are counted in driverCount() too. glibc builds without a
/// sanitizer only (driverCount() stays 0 elsewhere). Costs a stack walk per allocation.
void setSplitDriver(bool on);
uint64_t driverCount();

}  // namespace alloccount
