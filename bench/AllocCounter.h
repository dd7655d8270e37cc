#pragma once
#include <atomic>
#include <cstdint>

/// Heap allocations made by this process so far (global operator new is replaced in
/// bench_main.cpp). Read it before and after a steady-state frame.
extern std::atomic<uint64_t> gAllocCount;
