// The vibrations the bike sends to the phone or controller, so every caller pulses alike.
#pragma once

#include "platform/input/Input.h"

struct HapticPulse {
  float strength;  // 0 … 1
  float seconds;
};

namespace haptics {
// A light tick: a cash pick-up.
inline constexpr HapticPulse kPulse{0.3f, 0.05f};
// A heavy thump: a crash, or a police blow landing on the rider.
inline constexpr HapticPulse kStrongPulse{1.f, 0.4f};

inline void Fire(const HapticPulse& pulse) { engine::Input::HapticPulse(pulse.strength, pulse.seconds); }
}  // namespace haptics
