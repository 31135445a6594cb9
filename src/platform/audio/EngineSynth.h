// The engine-sound synthesiser that runs on the audio thread: one EngineVoice per engine slot,
// rendering a motorbike engine from rpm, load, pitch and volume. Internal to the audio module.
//
// How it sounds like an engine: a wavetable holds one full four-stroke cycle (two crank turns)
// of exhaust pulses, one per cylinder at its firing angle and with its own strength, built
// additively and band-limited per octave. Playing it at rpm/120 Hz puts the strongest partial on
// the firing frequency (rpm/60 × cylinders/2) and the per-cylinder differences on the half
// orders that make a twin lumpy and a four smooth. Cycle-to-cycle jitter, a slow speed wobble,
// combustion and intake noise bursts synced to the firing, overrun pops, and an exhaust
// low-pass with two body resonances do the rest. Load blends a dull and a bright table and
// opens the exhaust filter.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/audio/Dsp.h"

namespace engine::audio {

struct EngineCharacter {
  std::string_view name;
  int cylinders = 4;
  std::array<float, 4> firingDegrees{};  // within the 720° cycle
  std::array<float, 4> cylinderGain{};   // per-cylinder pulse strength (irregularity)
  float cycleHzPerRpm = 1.f / 120.f;     // four-stroke: one cycle per two revolutions
  float cornerLow = 1.f, cornerHigh = 2.5f;  // spectral corner, in multiples of the firing order
                                            // (cylinders; for the motor, of its electrical tone)
  float rolloffLow = 2.2f, rolloffHigh = 1.3f;
  float lowpassMinHz = 1000.f, lowpassMaxHz = 4500.f;
  float body1Hz = 200.f, body1Db = 3.f;  // exhaust body resonances
  float body2Hz = 800.f, body2Db = 2.f;
  float jitter = 0.06f;      // cycle-to-cycle pulse strength spread
  float wobble = 0.004f;     // slow speed wobble, fraction of the frequency
  float combustionNoise = 0.15f;
  float intakeNoise = 0.25f;
  float crackle = 0.3f;      // chance of an overrun pop per firing
  float gain = 1.f;          // evens the loudness of the characters
  int tunedHarmonic = 4;     // harmonic of the cycle the pipe is tuned to: the pitch we hear
  bool electric = false;
};

// Index of the character for an event name and a variation seed drawn from any suffix; -1 when
// the name is not known.
int ResolveEngineCharacter(std::string_view eventName, uint32_t* variation);
int EngineCharacterIndex(std::string_view exactName);  // "Four" → its index
const EngineCharacter& EngineCharacterAt(int index);
int EngineCharacterCount();
std::span<const std::string_view> EngineCharacterNames();

// Parameters as the main thread last set them.
struct EngineTargets {
  float rpm = 1000.f;
  float load = 0.f;
  float volume = 1.f;
  float pitch = 1.f;
  float redline = 0.f;
};

class EngineVoice {
 public:
  static constexpr int kTableSize = 2048;
  static constexpr int kMipLevels = 6;  // 16, 32, … 512 harmonics of the cycle

  // Builds every character's tables; call once before any Render (not on the audio thread).
  static void BuildTables();

  void Begin(int character, uint32_t variation, uint32_t generation, const EngineTargets& start);
  void Release();  // fades out over a few milliseconds, then Active() turns false
  bool Active() const { return active_; }
  uint32_t Generation() const { return generation_; }

  // Adds `frames` (at most kMaxBlock) mono samples to `out`.
  static constexpr int kMaxBlock = 256;
  void Render(float* out, int frames, const EngineTargets& targets);

 private:
  float TableSample(float phase, float mip, float load) const;

  const EngineCharacter* ch_ = nullptr;
  int character_ = 0;
  uint32_t generation_ = 0;
  bool active_ = false;
  bool releasing_ = false;

  double phase_ = 0;       // position in the cycle, 0 … 1
  float cycleHz_ = 8.f;    // smoothed
  float load_ = 0;         // smoothed
  float slowLoad_ = 0;     // slower, to notice a closing throttle (overrun)
  float volume_ = 0;       // smoothed, includes the release fade
  float release_ = 1;
  float mip_ = 0;
  float pulseGain_ = 1, pulseGainTarget_ = 1;
  float burst_ = 0;        // combustion noise envelope
  float pop_ = 0;          // overrun pop envelope
  float cutGain_ = 1;      // ignition limiter
  float limiterClock_ = 0; // seconds
  float formantScale_ = 1, lowpassScale_ = 1, jitterScale_ = 1;
  dsp::Noise noise_;
  dsp::OnePole wobbleFilter_, pulseGainFilter_, cutFilter_;
  dsp::Biquad intake_, popFilter_, lowpass_, body1_, body2_, dcBlock_;
};

}  // namespace engine::audio
