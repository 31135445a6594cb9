// Seeded random source. Every random draw in the game goes through one of these so that a
// headless run with the same seed and input replays exactly. The global instance can be
// reseeded or swapped for tests.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }

  void Seed(uint64_t seed);
  uint64_t NextU64();

  int Range(int minInclusive, int maxExclusive);          // [min, max); min when the range is empty
  float Range(float minInclusive, float maxInclusive);    // [min, max]
  double Value01();                                        // [0, 1)
  float Value();                                           // [0, 1]
  glm::vec3 InsideUnitSphere();
  bool Chance(float probability) { return Value() < probability; }

  // The process-wide generator used by game code.
  static Random& Global();

 private:
  uint64_t state_[4]{};
};

}  // namespace engine
