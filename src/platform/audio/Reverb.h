// A Freeverb-style stereo reverb (parallel damped combs into series all-passes) for tunnels.
// Internal to the audio module; all memory is reserved when it is built.
#pragma once

#include <array>
#include <vector>

namespace engine::audio {

class Reverb {
 public:
  Reverb();
  void Clear();
  // Adds the wet signal of `inL/inR` into `outL/outR`, scaled by a wet gain ramped from
  // wetStart to wetEnd across the block.
  void Process(const float* inL, const float* inR, float* outL, float* outR, int frames, float wetStart,
               float wetEnd);

 private:
  static constexpr int kCombs = 8;
  static constexpr int kAllpasses = 4;
  struct Comb {
    std::vector<float> buffer;
    int index = 0;
    float store = 0;
  };
  struct Allpass {
    std::vector<float> buffer;
    int index = 0;
  };
  std::array<Comb, kCombs> combL_, combR_;
  std::array<Allpass, kAllpasses> allL_, allR_;
  float feedback_, damp_;
};

}  // namespace engine::audio
