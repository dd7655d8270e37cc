/*
 * Produces the game's random sequence from one global four-word state. seed or reset sets that
 * state, next advances it, and value and both range overloads each draw from next. Every draw
 * therefore shifts the results of later ones, whichever method made it.
 */
#include "engine/core/Random.h"

namespace dg {
namespace {
constexpr uint32_t kStartState[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u};
uint32_t gState[4] = {kStartState[0], kStartState[1], kStartState[2], kStartState[3]};

uint32_t rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::reset() {
  for (int i = 0; i < 4; ++i) gState[i] = kStartState[i];
}

void Random::seed(uint64_t seed) {
  uint64_t x = seed;
  // splitmix advances x by reference, so the two calls yield different words.
  uint64_t a = splitmix(x), b = splitmix(x);
  gState[0] = static_cast<uint32_t>(a);
  gState[1] = static_cast<uint32_t>(a >> 32);
  gState[2] = static_cast<uint32_t>(b);
  gState[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would stay zero forever.
  if ((gState[0] | gState[1] | gState[2] | gState[3]) == 0) gState[0] = 1;
}

uint32_t Random::next() {
  const uint32_t result = rotl(gState[1] * 5, 7) * 9;
  // Must be taken before gState[1] is changed below.
  const uint32_t t = gState[1] << 9;
  gState[2] ^= gState[0];
  gState[3] ^= gState[1];
  gState[1] ^= gState[2];
  gState[0] ^= gState[3];
  gState[2] ^= t;
  gState[3] = rotl(gState[3], 11);
  return result;
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  // 64-bit arithmetic keeps max - min from overflowing when the bounds lie far apart.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(next() % span));
}

float Random::value() {
  // 24 bits fit a float exactly, and dividing by the largest such value makes 1 reachable.
  return static_cast<float>(next() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::range(float min, float max) {
  return min + (max - min) * value();
}

}  // namespace dg
