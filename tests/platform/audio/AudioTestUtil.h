// Helpers for the audio tests: a fixture that runs the mixer headless with a fresh state, and
// measurements on rendered buffers (level, dominant frequency).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Dsp.h"

namespace audio_test {

using engine::audio::kSampleRate;
using engine::audio::Mixer;

// Interleaved stereo.
inline std::vector<float> RenderSeconds(float seconds) {
  const int frames = static_cast<int>(std::lround(seconds * kSampleRate));
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  Mixer::Get().Render(out.data(), frames);
  return out;
}

// RMS of the left channel between two times (seconds from the buffer's start).
inline float Rms(const std::vector<float>& stereo, float from = 0, float to = 1e9f) {
  const size_t frames = stereo.size() / 2;
  const size_t a = std::min(frames, static_cast<size_t>(from * kSampleRate));
  const size_t b = std::min(frames, static_cast<size_t>(to * kSampleRate));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(stereo[2 * i]) * stereo[2 * i];
  return b > a ? static_cast<float>(std::sqrt(sum / static_cast<double>(b - a))) : 0.f;
}

inline float Peak(const std::vector<float>& samples) {
  float p = 0;
  for (float v : samples) p = std::max(p, std::fabs(v));
  return p;
}

// Magnitude spectrum of the left channel's first 32768 frames (Hann window); bin width 1.46 Hz.
inline std::vector<float> Spectrum(const std::vector<float>& stereo) {
  constexpr size_t n = 32768;
  std::vector<std::complex<float>> x(n);
  for (size_t i = 0; i < n && 2 * i < stereo.size(); ++i) {
    const float w = 0.5f - 0.5f * std::cos(engine::audio::dsp::kTwoPi * static_cast<float>(i) / n);
    x[i] = stereo[2 * i] * w;
  }
  engine::audio::dsp::Fft(x, false);
  std::vector<float> mag(n / 2);
  for (size_t k = 0; k < n / 2; ++k) mag[k] = std::abs(x[k]);
  return mag;
}

inline float BinHz() { return static_cast<float>(kSampleRate) / 32768.f; }

inline float DominantHz(const std::vector<float>& stereo, float loHz, float hiHz) {
  const std::vector<float> mag = Spectrum(stereo);
  size_t best = 0;
  for (size_t k = static_cast<size_t>(loHz / BinHz()); k < mag.size() && k * BinHz() <= hiHz; ++k)
    if (mag[k] > mag[best] || best == 0) best = k;
  return static_cast<float>(best) * BinHz();
}

inline float CentroidHz(const std::vector<float>& stereo) {
  const std::vector<float> mag = Spectrum(stereo);
  double num = 0, den = 0;
  for (size_t k = 1; k < mag.size(); ++k) {
    num += static_cast<double>(k) * BinHz() * mag[k];
    den += mag[k];
  }
  return den > 0 ? static_cast<float>(num / den) : 0.f;
}

// A steady sine, whole cycles per second so it loops cleanly.
inline engine::audio::SoundBuffer Sine(float hz, float seconds, float amplitude) {
  engine::audio::SoundBuffer b;
  b.samples.resize(static_cast<size_t>(seconds * kSampleRate));
  for (size_t i = 0; i < b.samples.size(); ++i)
    b.samples[i] = amplitude * std::sin(engine::audio::dsp::kTwoPi * hz * static_cast<float>(i) / kSampleRate);
  b.loopable = true;
  return b;
}

// Every test starts from a freshly initialised headless mixer.
class MixerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Mixer::Get().Init(true);
    Mixer::Get().RegisterSound("test_tone", Sine(440.f, 1.f, 0.5f));
    Mixer::Get().RegisterSound("test_short", Sine(440.f, 0.1f, 0.5f));
  }
  void TearDown() override { Mixer::Get().Shutdown(); }
};

}  // namespace audio_test
