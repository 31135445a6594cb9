/*
 * Sums the two inputs to mono, runs that through two banks of delay lines and adds the resulting
 * tail to the outputs. Per side, eight feedback delays work in parallel, then four all-pass stages
 * smear their sum in series. The sides differ just in delay length, which is what makes a mono
 * feed come out wide. Lines are sized once in the constructor, and their contents carry over from
 * block to block until cleared.
 */
#include "platform/audio/Reverb.h"

#include <algorithm>

namespace engine::audio {
namespace {

// The classic tunings (in samples at 44.1 kHz), stretched to 48 kHz; the right channel is
// offset so the tail is wide.
constexpr int kCombTuning[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kScale = 48000.f / 44100.f;
constexpr float kInputGain = 0.015f;  // keeps the eight combs' sum near unity
constexpr float kRoomSize = 0.86f;    // a concrete tube: long-ish and bright
constexpr float kDamping = 0.3f;
constexpr float kWetGain = 3.f;

int Scaled(int samples) { return static_cast<int>(static_cast<float>(samples) * kScale); }

}  // namespace

Reverb::Reverb() : feedback_(kRoomSize), damp_(kDamping) {
  for (int i = 0; i < kCombs; ++i) {
    combL_[static_cast<size_t>(i)].buffer.assign(static_cast<size_t>(Scaled(kCombTuning[i])), 0.f);
    // The spread is added before scaling: the first comb gets 1214 samples on the left and 1239 on
    // the right.
    combR_[static_cast<size_t>(i)].buffer.assign(static_cast<size_t>(Scaled(kCombTuning[i] + kStereoSpread)), 0.f);
  }
  for (int i = 0; i < kAllpasses; ++i) {
    allL_[static_cast<size_t>(i)].buffer.assign(static_cast<size_t>(Scaled(kAllpassTuning[i])), 0.f);
    allR_[static_cast<size_t>(i)].buffer.assign(static_cast<size_t>(Scaled(kAllpassTuning[i] + kStereoSpread)), 0.f);
  }
}

void Reverb::Clear() {
  for (auto* bank : {&combL_, &combR_})
    for (Comb& c : *bank) {
      std::fill(c.buffer.begin(), c.buffer.end(), 0.f);
      c.store = 0;
    }
  for (auto* bank : {&allL_, &allR_})
    for (Allpass& a : *bank) std::fill(a.buffer.begin(), a.buffer.end(), 0.f);
}

void Reverb::Process(const float* inL, const float* inR, float* outL, float* outR, int frames, float wetStart,
                     float wetEnd) {
  // An empty block divides by 1 instead of 0. The ramp stops one step short of wetEnd, so a next
  // block starting there continues it evenly.
  const float dWet = (wetEnd - wetStart) / static_cast<float>(frames > 0 ? frames : 1);
  float wet = wetStart;
  for (int s = 0; s < frames; ++s) {
    const float input = (inL[s] + inR[s]) * kInputGain;
    float l = 0, r = 0;
    for (int i = 0; i < kCombs; ++i) {
      for (int side = 0; side < 2; ++side) {
        Comb& c = side == 0 ? combL_[static_cast<size_t>(i)] : combR_[static_cast<size_t>(i)];
        const float out = c.buffer[static_cast<size_t>(c.index)];
        // One-pole low-pass inside the loop: each trip dulls the echo as well as shrinking it by
        // feedback_, which must stay below 1 for the tail to die.
        c.store = out * (1.f - damp_) + c.store * damp_;
        c.buffer[static_cast<size_t>(c.index)] = input + c.store * feedback_;
        if (++c.index >= static_cast<int>(c.buffer.size())) c.index = 0;
        (side == 0 ? l : r) += out;
      }
    }
    for (int i = 0; i < kAllpasses; ++i) {
      for (int side = 0; side < 2; ++side) {
        Allpass& a = side == 0 ? allL_[static_cast<size_t>(i)] : allR_[static_cast<size_t>(i)];
        float& v = side == 0 ? l : r;
        const float buffered = a.buffer[static_cast<size_t>(a.index)];
        a.buffer[static_cast<size_t>(a.index)] = v + buffered * 0.5f;
        v = buffered - v;
        if (++a.index >= static_cast<int>(a.buffer.size())) a.index = 0;
      }
    }
    outL[s] += l * wet * kWetGain;
    outR[s] += r * wet * kWetGain;
    wet += dWet;
  }
}

}  // namespace engine::audio
