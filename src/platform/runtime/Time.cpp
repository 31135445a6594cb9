/*
 * Holds one process-wide clock state, written through Mutable() and read through the getters.
 */
#include "platform/runtime/Time.h"

#include <cmath>

namespace engine {
namespace {
Time::State state;
}

Time::State& Time::Mutable() { return state; }
void Time::Reset() { state = State{}; }

// A 0.05 s frame reads as 0.02 s while the step flag is set.
float Time::DeltaTime() { return state.inFixedStep ? kFixedDeltaTime : state.deltaTime; }
float Time::UnscaledDeltaTime() { return state.unscaledDeltaTime; }
float Time::RealDeltaTime() { return state.realDeltaTime; }
double Time::TimeSinceStart() { return state.time; }
double Time::UnscaledTime() { return state.unscaledTime; }
double Time::RealtimeSinceStartup() { return state.realTime; }
uint64_t Time::FrameCount() { return state.frameCount; }
uint64_t Time::FixedStepCount() { return state.fixedStepCount; }
bool Time::InFixedStep() { return state.inFixedStep; }
float Time::TimeScale() { return state.timeScale; }
void Time::SetTimeScale(float scale) {
  // Infinity is refused too, and a refused value leaves the old scale in place. Zero is accepted.
  if (std::isfinite(scale) && scale >= 0) state.timeScale = scale;
}

}  // namespace engine
