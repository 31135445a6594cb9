// Small signal-processing pieces shared by the mixer, the engine synthesiser and the sound
// library: filters, a deterministic noise source, an FFT and the lock-free command ring.
// Internal to the audio module (and its tests).
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::audio::dsp {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 6.28318530717959f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float DbToGain(float db) { return std::pow(10.f, db / 20.f); }
// Semitones from A4 (440 Hz) to Hz.
inline float NoteHz(float semitonesFromA4) { return 440.f * std::pow(2.f, semitonesFromA4 / 12.f); }

// xorshift32: cheap, deterministic, good enough for audio noise.
class Noise {
 public:
  explicit Noise(uint32_t seed = 0x9E3779B9u) : state_(seed ? seed : 1u) {}
  uint32_t NextU32() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  float Bipolar() { return static_cast<float>(NextU32() >> 8) * (2.f / 16777216.f) - 1.f; }  // [-1, 1)
  float Unipolar() { return static_cast<float>(NextU32() >> 8) * (1.f / 16777216.f); }       // [0, 1)

 private:
  uint32_t state_;
};

// One-pole smoother / low-pass: y += (x - y) * a.
struct OnePole {
  float a = 1.f, y = 0.f;
  void SetCutoff(float hz, float sampleRate) { a = 1.f - std::exp(-kTwoPi * hz / sampleRate); }
  void SetTime(float seconds, float sampleRate) {  // time constant
    a = seconds <= 0.f ? 1.f : 1.f - std::exp(-1.f / (seconds * sampleRate));
  }
  float Process(float x) { return y += (x - y) * a; }
};

// Direct form I biquad with the usual cookbook designs.
struct Biquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  void Reset() { x1 = x2 = y1 = y2 = 0; }
  float Process(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
  void LowPass(float hz, float q, float sr) { Design(0, hz, q, 0, sr); }
  void HighPass(float hz, float q, float sr) { Design(1, hz, q, 0, sr); }
  void BandPass(float hz, float q, float sr) { Design(2, hz, q, 0, sr); }  // 0 dB peak
  void Peak(float hz, float q, float gainDb, float sr) { Design(3, hz, q, gainDb, sr); }

 private:
  void Design(int kind, float hz, float q, float gainDb, float sr) {
    hz = Clamp(hz, 10.f, sr * 0.45f);
    q = q < 0.05f ? 0.05f : q;
    const float w = kTwoPi * hz / sr;
    const float cw = std::cos(w), sw = std::sin(w);
    const float alpha = sw / (2.f * q);
    float nb0, nb1, nb2, na0, na1, na2;
    switch (kind) {
      case 0:
        nb0 = (1 - cw) / 2; nb1 = 1 - cw; nb2 = (1 - cw) / 2;
        na0 = 1 + alpha; na1 = -2 * cw; na2 = 1 - alpha;
        break;
      case 1:
        nb0 = (1 + cw) / 2; nb1 = -(1 + cw); nb2 = (1 + cw) / 2;
        na0 = 1 + alpha; na1 = -2 * cw; na2 = 1 - alpha;
        break;
      case 2:
        nb0 = alpha; nb1 = 0; nb2 = -alpha;
        na0 = 1 + alpha; na1 = -2 * cw; na2 = 1 - alpha;
        break;
      default: {
        const float A = std::pow(10.f, gainDb / 40.f);
        nb0 = 1 + alpha * A; nb1 = -2 * cw; nb2 = 1 - alpha * A;
        na0 = 1 + alpha / A; na1 = -2 * cw; na2 = 1 - alpha / A;
        break;
      }
    }
    b0 = nb0 / na0; b1 = nb1 / na0; b2 = nb2 / na0; a1 = na1 / na0; a2 = na2 / na0;
  }
};

// In-place radix-2 FFT; size must be a power of two. inverse = true computes the unscaled inverse.
void Fft(std::vector<std::complex<float>>& data, bool inverse);

// Single-producer single-consumer ring of trivially copyable items. Push only from the producer
// thread, Pop only from the consumer thread; neither blocks nor allocates.
template <typename T, size_t N>
class SpscRing {
  static_assert((N & (N - 1)) == 0, "capacity must be a power of two");

 public:
  bool Push(const T& item) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= N) return false;
    items_[head & (N - 1)] = item;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  bool Pop(T& out) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    out = items_[tail & (N - 1)];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  size_t Size() const { return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire); }
  // Room left, as the producer sees it (the consumer only ever makes more).
  size_t Free() const { return N - Size(); }

 private:
  std::array<T, N> items_{};
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace engine::audio::dsp
