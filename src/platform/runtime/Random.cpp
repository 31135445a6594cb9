/*
 * Produces seeded 64-bit numbers and shapes them into integers, floats and points. Seed expands
 * one number into the four state words, NextU64 advances them, and the other draws are built on
 * it. A draw moves the shared state, so adding or reordering calls changes later results.
 */
#include "platform/runtime/Random.h"

#include <glm/geometric.hpp>

namespace engine {
namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
  // SplitMix advances seed by reference, so the four words differ and even seed 0 avoids an
  // all-zero state, which would yield only zeros.
  for (auto& s : state_) s = SplitMix(seed);
}

// xoshiro256**: fast, small state, good statistical quality.
uint64_t Random::NextU64() {
  const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range draws nothing and leaves the sequence where it was.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened to 64 bits so INT_MIN to INT_MAX cannot overflow. Range(-2, 3) has span 5, so offsets
  // 0 to 4 give -2 to 2.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(NextU64() % span));
}

double Random::Value01() { return static_cast<double>(NextU64() >> 11) * (1.0 / 9007199254740992.0); }

float Random::Value() {
  // 24 bits onto [0, 1] inclusive at both ends.
  return static_cast<float>(NextU64() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

glm::vec3 Random::InsideUnitSphere() {
  for (;;) {
    glm::vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (glm::dot(p, p) <= 1.f) return p;
  }
}

Random& Random::Global() {
  static Random global(1);
  return global;
}

}  // namespace engine
