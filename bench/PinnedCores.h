#pragma once
// Pins the calling thread (and every thread it starts afterwards, such as the software
// rasteriser's, created with the GL context) to a few cores, and asks llvmpipe for as many
// render threads. Restores both on destruction. DG_BENCH_CPUS=a,b names the cores; otherwise the
// least busy ones are taken. Linux only.
#include <sched.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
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
    // Otherwise the least busy cores right now: the machine may be shared.
    if (pick.empty()) pick = quietestCores(count);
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
  struct Ticks {
    unsigned long long busy = 0, total = 0;
  };
  static std::vector<Ticks> readTicks() {
    std::vector<Ticks> out;
    FILE* f = std::fopen("/proc/stat", "r");
    if (!f) return out;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
      int cpu = -1;
      unsigned long long v[8] = {};
      if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &v[0], &v[1],
                      &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) != 9 ||
          cpu < 0 || cpu >= CPU_SETSIZE)
        continue;
      if (static_cast<int>(out.size()) <= cpu) out.resize(static_cast<size_t>(cpu) + 1);
      Ticks& t = out[static_cast<size_t>(cpu)];
      for (unsigned long long x : v) t.total += x;
      t.busy = t.total - v[3] - v[4];  // all but idle and iowait
    }
    std::fclose(f);
    return out;
  }
  /// The count allowed cores with the least work over the next half second.
  std::vector<int> quietestCores(int count) const {
    const std::vector<Ticks> a = readTicks();
    timespec pause{0, 500000000};
    nanosleep(&pause, nullptr);
    const std::vector<Ticks> b = readTicks();
    std::vector<std::pair<double, int>> load;
    for (size_t c = 0; c < a.size() && c < b.size(); ++c) {
      if (!CPU_ISSET(static_cast<int>(c), &saved_)) continue;
      const double total = static_cast<double>(b[c].total - a[c].total);
      load.emplace_back(total > 0 ? static_cast<double>(b[c].busy - a[c].busy) / total : 1.0,
                        static_cast<int>(c));
    }
    std::sort(load.begin(), load.end());
    std::vector<int> pick;
    for (size_t i = 0; i < load.size() && static_cast<int>(pick.size()) < count; ++i)
      pick.push_back(load[i].second);
    return pick;
  }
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
