#pragma once
// Pins the calling thread (and every thread it starts afterwards, such as the software
// rasteriser's, created with the GL context) to a few cores, and asks llvmpipe for as many
// render threads. Restores both on destruction. Linux only.
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class PinnedCores {
 public:
  explicit PinnedCores(int count) {
    CPU_ZERO(&saved_);
    if (sched_getaffinity(0, sizeof saved_, &saved_) != 0 || count < 1) return;
    std::vector<int> pick;
    if (const char* env = std::getenv("DG_BENCH_CPUS")) {
      for (const char* p = env; *p;) {
        char* end = nullptr;
        const long c = std::strtol(p, &end, 10);
        if (end == p) break;
        if (c >= 0 && c < CPU_SETSIZE && static_cast<int>(pick.size()) < count)
          pick.push_back(static_cast<int>(c));
        p = *end == ',' ? end + 1 : end;
      }
    }
    for (int c = CPU_SETSIZE - 1; c >= 0 && static_cast<int>(pick.size()) < count; --c)
      if (CPU_ISSET(c, &saved_) && !has(pick, c)) pick.insert(pick.begin(), c);
    if (static_cast<int>(pick.size()) < count) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : pick) CPU_SET(c, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) return;
    const char* old = std::getenv("LP_NUM_THREADS");
    hadThreads_ = old != nullptr;
    if (old) oldThreads_ = old;
    setenv("LP_NUM_THREADS", std::to_string(count).c_str(), 1);
    for (int c : pick) {
      if (!cores_.empty()) cores_.push_back(',');
      cores_.append(std::to_string(c));
    }
    ok_ = true;
  }
  ~PinnedCores() {
    if (!ok_) return;
    sched_setaffinity(0, sizeof saved_, &saved_);
    if (hadThreads_)
      setenv("LP_NUM_THREADS", oldThreads_.c_str(), 1);
    else
      unsetenv("LP_NUM_THREADS");
  }
  PinnedCores(const PinnedCores&) = delete;
  PinnedCores& operator=(const PinnedCores&) = delete;
  bool ok() const { return ok_; }
  /// The cores in use, "13,14".
  const std::string& cores() const { return cores_; }

 private:
  static bool has(const std::vector<int>& v, int c) {
    for (int x : v)
      if (x == c) return true;
    return false;
  }
  cpu_set_t saved_;
  bool ok_ = false;
  bool hadThreads_ = false;
  std::string oldThreads_;
  std::string cores_;
};
