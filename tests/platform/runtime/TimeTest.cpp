/*
 * Drives a Runtime with chosen frame times and checks how real time becomes fixed steps and delta
 * times. A counting component records how many steps ran and the delta each one saw. The time
 * scale is set through static Time calls, after the Runtime has been built.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/Runtime.h"
#include "support/Support.h"

using engine::Runtime;
using engine::Time;

namespace {
class StepCounter : public engine::Component {
 public:
  int steps = 0;
  float stepDt = 0;
  // DeltaTime is read inside the step, where the tests expect the fixed 0.02 s and not the length
  // of the frame.
  void FixedUpdate() override {
    ++steps;
    stepDt = Time::DeltaTime();
  }
};
}  // namespace

struct FixedStepCase {
  const char* name;
  std::vector<float> frames;  // real frame times
  float timeScale;
  int expectedSteps;
};

class FixedStepTest : public ::testing::TestWithParam<FixedStepCase> {};

TEST_P(FixedStepTest, StepsFollowScaledTime) {
  const auto& c = GetParam();
  Runtime rt;
  auto* counter = rt.CreateObject("c")->AddComponent<StepCounter>();
  rt.Frame(0);  // Start
  Time::SetTimeScale(c.timeScale);
  for (float f : c.frames) rt.Frame(f);
  EXPECT_EQ(counter->steps, c.expectedSteps) << c.name;
  if (counter->steps > 0) {
    EXPECT_FLOAT_EQ(counter->stepDt, 0.02f);
  }
}

// The uneven frames add up to 0.1 s, so 5 steps of 0.02 s. The stall is cut to 1/3 s, which would
// still hold 16 steps, so the expected 8 shows a separate limit on steps per frame.
INSTANTIATE_TEST_SUITE_P(
    Accounting, FixedStepTest,
    ::testing::Values(
        FixedStepCase{"sixty frames of 1/60 s is one second", std::vector<float>(60, 1.f / 60.f), 1.f, 50},
        FixedStepCase{"uneven frames carry the remainder", {0.013f, 0.031f, 0.007f, 0.029f, 0.02f}, 1.f, 5},
        FixedStepCase{"a long stall is capped at a third of a second then eight steps", {2.0f}, 1.f, 8},
        FixedStepCase{"half speed halves the steps", std::vector<float>(60, 1.f / 60.f), 0.5f, 25},
        FixedStepCase{"paused scale runs no steps", std::vector<float>(600, 1.f / 60.f), 1e-7f, 0},
        FixedStepCase{"double speed", std::vector<float>(30, 1.f / 60.f), 2.f, 50}),
    [](const ::testing::TestParamInfo<FixedStepCase>& p) { return "case" + std::to_string(p.index); });

// The cap comes before the scale: 1 s becomes 1/3 s, then half of that is 1/6 s.
TEST(TimeTest, FrameTimeIsCappedScaledAndUnscaledKept) {
  Runtime rt;
  Time::SetTimeScale(0.5f);
  rt.Frame(1.0f);
  EXPECT_FLOAT_EQ(Time::RealDeltaTime(), 1.0f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.f / 3.f);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.f / 6.f);
  Time::SetTimeScale(-1.f);  // ignored
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.5f);
}

TEST(TimeTest, PauseAndResumeKeepTheAccumulatorHonest) {
  Runtime rt;
  auto* counter = rt.CreateObject("c")->AddComponent<StepCounter>();
  rt.Frame(0);
  for (int i = 0; i < 30; ++i) rt.Frame(1.f / 60.f);  // 0.5 s → 25 steps
  Time::SetTimeScale(1e-7f);
  for (int i = 0; i < 3600; ++i) rt.Frame(1.f / 60.f);  // a minute paused
  Time::SetTimeScale(1.f);
  for (int i = 0; i < 30; ++i) rt.Frame(1.f / 60.f);
  // The paused minute adds just 60 * 1e-7 s, so the total is 25 steps before and 25 after.
  EXPECT_EQ(counter->steps, 50);
}
