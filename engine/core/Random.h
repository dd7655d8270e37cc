#pragma once
#include <cstdint>

namespace dg {

/// Seedable game random numbers (xoshiro128**): the same seed gives the same sequence on every
/// machine. Main thread only.
class Random {
 public:
  static void seed(uint64_t seed);
  /// Back to the sequence an unseeded program starts with.
  static void reset();
  /// Integer in [min, max); returns min when max <= min.
  static int range(int min, int max);
  /// Float in [min, max] (both ends included).
  static float range(float min, float max);
  /// Float in [0, 1].
  static float value();
  static uint32_t next();
};

}  // namespace dg
