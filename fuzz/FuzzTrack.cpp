// Fuzz target: the track file reader. Any bytes load as a checked track or are refused.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/tracks/TrackData.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    dg::Log::setStderr(false);
    return "/tmp/dg-fuzz-track-" + std::to_string(::getpid()) + ".json";
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  content::TrackData t;
  if (t.load(path)) {
    // What a loaded track promises the scene builders.
    const int n = static_cast<int>(t.centre.size());
    if (n < 3 || !(t.width >= 2.0f && t.width <= 60.0f) || t.startIndex < 0 || t.startIndex >= n)
      std::abort();
    for (int i : t.checkpoints)
      if (i < 0 || i >= n) std::abort();
    for (const auto& p : t.centre)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    (void)t.length();
    (void)t.nearest(t.centre[0]);
  }
  return 0;
}
