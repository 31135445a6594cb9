// A small offline synthesis kit for building the sound library at start-up: tones with glides,
// band-limited oscillators, filtered noise bursts, bells, and tools that make loops seamless.
// Internal to the audio module; nothing here runs on the audio thread.
#pragma once

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Dsp.h"

namespace engine::audio::synth {

using Buf = std::vector<float>;
inline constexpr float kSr = static_cast<float>(kSampleRate);
inline constexpr float kMinus6Db = 0.5012f;  // the peak every library sound is normalised to

inline int Frames(float seconds) { return static_cast<int>(std::lround(seconds * kSr)); }
inline Buf Silence(float seconds) { return Buf(static_cast<size_t>(Frames(seconds)), 0.f); }

enum class Wave { Sine, Triangle, Saw, Square, Pulse25 };

// sin(2πt) for t in [0, 1), to about 4e-6: the library renders tens of millions of samples at start-up.
inline float FastSin01(float t) {
  float x = (t < 0.5f ? t : t - 1.f) * dsp::kTwoPi;  // -π … π
  if (x > dsp::kPi * 0.5f) x = dsp::kPi - x;
  else if (x < -dsp::kPi * 0.5f) x = -dsp::kPi - x;
  const float x2 = x * x;
  return x * (1.f + x2 * (-1.f / 6 + x2 * (1.f / 120 + x2 * (-1.f / 5040 + x2 * (1.f / 362880 - x2 / 39916800.f)))));
}

// A linear rise over `attack`, then an exponential decay with time constant `tau` (seconds),
// stepped sample by sample without an exp per sample.
class Envelope {
 public:
  Envelope(float attack, float tau)
      : attackStep_(attack > 0 ? 1.f / (attack * kSr) : 1.f), decay_(std::exp(-1.f / (tau * kSr))) {}
  float Next() {
    const float v = level_;
    if (rising_) {
      level_ += attackStep_;
      if (level_ >= 1.f) {
        level_ = 1.f;
        rising_ = false;
      }
    } else {
      level_ *= decay_;
    }
    return v;
  }

 private:
  float attackStep_, decay_;
  float level_ = 0;
  bool rising_ = true;
};

// Band-limited step correction for the saw and square oscillators.
inline float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.f;
  }
  if (t > 1.f - dt) {
    t = (t - 1.f) / dt;
    return t * t + t + t + 1.f;
  }
  return 0.f;
}

class Osc {
 public:
  explicit Osc(Wave w = Wave::Sine, float phase = 0) : wave_(w), phase_(phase) {}
  float Next(float hz) {
    float dt = hz / kSr;
    dt = dt < 0.49f ? dt : 0.49f;
    const float t = phase_;
    float y;
    switch (wave_) {
      case Wave::Sine: y = FastSin01(t); break;
      case Wave::Triangle: y = 4.f * std::fabs(t - 0.5f) - 1.f; break;
      case Wave::Saw: y = 2.f * t - 1.f - PolyBlep(t, dt); break;
      case Wave::Square: {
        y = (t < 0.5f ? 1.f : -1.f) + PolyBlep(t, dt) - PolyBlep(t < 0.5f ? t + 0.5f : t - 0.5f, dt);
        break;
      }
      default: {
        y = (t < 0.25f ? 1.f : -1.f) + PolyBlep(t, dt) - PolyBlep(t < 0.25f ? t + 0.75f : t - 0.25f, dt);
        y += 0.5f;  // remove the duty cycle's DC
        break;
      }
    }
    phase_ += dt;
    if (phase_ >= 1.f) phase_ -= 1.f;
    return y;
  }

 private:
  Wave wave_;
  float phase_;
};

inline void AddAt(Buf& b, int index, float v, bool wrap) {
  const int n = static_cast<int>(b.size());
  if (wrap) index = ((index % n) + n) % n;
  if (index >= 0 && index < n) b[static_cast<size_t>(index)] += v;
}

struct Tone {
  float start = 0;       // seconds
  float duration = 0.5f;
  float hz0 = 440, hz1 = 0;  // hz1 0: no glide; otherwise an exponential glide over the duration
  float amp = 0.5f;
  float attack = 0.003f, tau = 0.2f;  // Envelope
  float release = 0.01f;              // taper to silence at the end
  Wave wave = Wave::Sine;
  float vibratoHz = 0, vibratoDepth = 0;  // depth: fraction of the frequency
  bool wrap = false;                      // write past the end into the start (loops)
};

inline void AddTone(Buf& b, const Tone& t) {
  Osc osc(t.wave);
  Envelope env(t.attack, t.tau);
  const int n = Frames(t.duration);
  const int s0 = Frames(t.start);
  const int relFrames = std::max(1, Frames(t.release));
  const int relStart = n - relFrames;
  const float glide = t.hz1 > 0 ? std::pow(t.hz1 / t.hz0, 1.f / static_cast<float>(std::max(n, 1))) : 1.f;
  float hz = t.hz0;
  // The vibrato is a rotating phasor: no trigonometry per sample.
  const float vw = dsp::kTwoPi * t.vibratoHz / kSr;
  const float vc = std::cos(vw), vs = std::sin(vw);
  float vx = 1.f, vy = 0.f;
  const int size = static_cast<int>(b.size());
  for (int i = 0; i < n; ++i) {
    float f = hz;
    if (t.vibratoDepth > 0) {
      f *= 1.f + t.vibratoDepth * vy;
      const float nx = vx * vc - vy * vs;
      vy = vx * vs + vy * vc;
      vx = nx;
    }
    float e = env.Next() * t.amp;
    if (i >= relStart) e *= static_cast<float>(n - i) / static_cast<float>(relFrames);
    const float v = osc.Next(f) * e;
    int at = s0 + i;
    if (at >= size) {
      if (!t.wrap) break;
      at %= size;
    }
    b[static_cast<size_t>(at)] += v;
    hz *= glide;
  }
}

enum class Filter { None, LowPass, HighPass, BandPass };

struct NoiseBurst {
  float start = 0, duration = 0.3f;
  float amp = 0.5f;
  float attack = 0.001f, tau = 0.1f, release = 0.01f;
  Filter filter = Filter::None;
  float hz0 = 1000, hz1 = 0;  // hz1 0: fixed; otherwise an exponential sweep
  float q = 0.707f;
  uint32_t seed = 1;
  bool brown = false;  // integrated noise: a deeper rumble
  bool wrap = false;
};

inline void AddNoise(Buf& b, const NoiseBurst& nb) {
  dsp::Noise noise(nb.seed);
  dsp::Biquad f;
  Envelope env(nb.attack, nb.tau);
  const int n = Frames(nb.duration);
  const int s0 = Frames(nb.start);
  const float rel = std::fmax(nb.release, 0.0005f);
  float brown = 0;
  for (int i = 0; i < n; ++i) {
    const float time = static_cast<float>(i) / kSr;
    if ((i & 31) == 0 && nb.filter != Filter::None) {
      const float hz = nb.hz1 > 0 ? nb.hz0 * std::pow(nb.hz1 / nb.hz0, time / nb.duration) : nb.hz0;
      if (nb.filter == Filter::LowPass) f.LowPass(hz, nb.q, kSr);
      else if (nb.filter == Filter::HighPass) f.HighPass(hz, nb.q, kSr);
      else f.BandPass(hz, nb.q, kSr);
    }
    float x = noise.Bipolar();
    if (nb.brown) {
      brown = brown * 0.995f + x * 0.1f;
      x = brown * 1.8f;
    }
    if (nb.filter != Filter::None) x = f.Process(x);
    float e = env.Next();
    const float left = nb.duration - time;
    if (left < rel) e *= left / rel;
    AddAt(b, s0 + i, x * e * nb.amp, nb.wrap);
  }
}

// A struck metal or glass body: inharmonic partials, higher ones dying faster.
inline void AddBell(Buf& b, float start, float hz, float amp, float tau, const std::vector<float>& ratios,
                    bool wrap = false) {
  float weight = 1.f;
  for (float r : ratios) {
    Tone t;
    t.start = start;
    t.hz0 = hz * r;
    t.amp = amp * weight;
    t.attack = 0.0015f;
    t.tau = tau / std::sqrt(r);
    t.duration = std::fmin(t.tau * 6.f, 4.f);
    t.wrap = wrap;
    AddTone(b, t);
    weight *= 0.6f;
  }
}

inline float Peak(const Buf& b) {
  float p = 0;
  for (float v : b) p = std::fmax(p, std::fabs(v));
  return p;
}

inline void Normalize(Buf& b, float peak = kMinus6Db) {
  const float p = Peak(b);
  if (p <= 0) return;
  const float g = peak / p;
  for (float& v : b) v *= g;
}

inline void FadeEdges(Buf& b, float inSeconds, float outSeconds) {
  const int n = static_cast<int>(b.size());
  const int fi = std::min(n, Frames(inSeconds)), fo = std::min(n, Frames(outSeconds));
  for (int i = 0; i < fi; ++i) b[static_cast<size_t>(i)] *= static_cast<float>(i) / static_cast<float>(fi);
  for (int i = 0; i < fo; ++i) b[static_cast<size_t>(n - 1 - i)] *= static_cast<float>(i) / static_cast<float>(fo);
}

// Runs a stateful per-sample process over the buffer twice and keeps the second pass: the
// filters' state at the start is then their state at the end, so a periodic input gives a
// seamless periodic output.
template <typename F>
void ProcessLooped(Buf& b, F&& process) {
  Buf out(b.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < b.size(); ++i) {
      const float y = process(b[i], i);
      if (pass == 1) out[i] = y;
    }
  b.swap(out);
}

// A rational tanh, close enough for saturation and far cheaper than the real one.
inline float SoftTanh(float x) {
  if (x > 3.f) return 1.f;
  if (x < -3.f) return -1.f;
  const float x2 = x * x;
  return x * (27.f + x2) / (27.f + 9.f * x2);
}

// Soft saturation, for grit; unity gain at full scale.
inline float Drive(float x, float amount) { return SoftTanh(x * amount) / SoftTanh(amount); }

}  // namespace engine::audio::synth
