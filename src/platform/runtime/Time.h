// The frame clock. The loop (Runtime::Frame) advances it; components read it.
// Inside a physics step DeltaTime() reads as the step length.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;  // physics step, seconds
  static constexpr float kMaxFrameTime = 1.f / 3.f;  // a long stall counts as a third of a second
  static constexpr int kMaxStepsPerFrame = 8;
  static constexpr float kPausedScale = 1e-7f;       // what "pause" sets the time scale to

  static float DeltaTime();          // scaled frame time (the step inside a physics step)
  static float UnscaledDeltaTime();  // capped real frame time, not scaled
  static float RealDeltaTime();      // uncapped real frame time
  static float FixedDeltaTime() { return kFixedDeltaTime; }
  static double TimeSinceStart();    // scaled game time
  static double UnscaledTime();
  static double RealtimeSinceStartup();
  static uint64_t FrameCount();
  static uint64_t FixedStepCount();
  static bool InFixedStep();

  static float TimeScale();
  static void SetTimeScale(float scale);  // negative or NaN is ignored

  // Used by the loop and by tests.
  struct State {
    float deltaTime = 0, unscaledDeltaTime = 0, realDeltaTime = 0;
    double time = 0, unscaledTime = 0, realTime = 0;
    double accumulator = 0;
    float timeScale = 1;
    uint64_t frameCount = 0, fixedStepCount = 0;
    bool inFixedStep = false;
  };
  static State& Mutable();
  static void Reset();
};

}  // namespace engine
