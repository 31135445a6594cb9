/*
 * Checks when coroutine sequences resume and when they end. A small component offers one sequence
 * for each kind of wait and notes the frame at which it gets past it. The tests start a sequence,
 * advance a fixed number of frames and compare those notes. Steps with a chosen length turn
 * seconds into exact frame numbers, so a wait that ends one frame early or late fails.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/Runtime.h"
#include "support/Support.h"

using engine::Runtime;
using engine::Sequence;
using engine::Time;
using testing_support::Step;

namespace {
// Records the frame (and game time) at which each step of its sequences is reached.
class Script : public engine::Component {
 public:
  // Mostly frame numbers, but Inner and Outer push the markers 100 and 200, and the last entry of
  // Frames is 1 or 0 for inside a fixed step or not.
  std::vector<uint64_t> frames;
  bool flag = false;
  float clockRate = 0.05f;

  Sequence Game(float s) {
    co_await engine::WaitSeconds(s);
    frames.push_back(Time::FrameCount());
  }
  Sequence Real(float s) {
    co_await engine::WaitRealSeconds(s);
    frames.push_back(Time::FrameCount());
  }
  Sequence Clock(float s) {
    // The callback returns how many seconds this clock gains per frame. It captures the component,
    // which must outlive the wait.
    co_await engine::WaitClock(s, [this] { return clockRate; });
    frames.push_back(Time::FrameCount());
  }
  Sequence Condition() {
    co_await engine::WaitUntil([this] { return flag; });
    frames.push_back(Time::FrameCount());
  }
  Sequence Frames() {
    frames.push_back(Time::FrameCount());
    co_await engine::NextFrame();
    frames.push_back(Time::FrameCount());
    co_await engine::NextFixedStep();
    frames.push_back(Time::InFixedStep() ? 1u : 0u);
  }
  Sequence Inner() {
    co_await engine::WaitSeconds(0.5f);
    frames.push_back(100);
  }
  Sequence Outer() {
    co_await Inner();
    frames.push_back(200);
  }
  Sequence Forever() {
    for (;;) {
      co_await engine::NextFrame();
      frames.push_back(Time::FrameCount());
    }
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  Runtime rt;
  // Declared after rt because its initialiser uses rt, and members are built in order of
  // declaration.
  Script* script = rt.CreateObject("s")->AddComponent<Script>();
};
}  // namespace

TEST_F(SequenceTest, GameSecondsFollowTheTimeScaleRealSecondsDoNot) {
  Time::SetTimeScale(0.5f);
  script->StartSequence(script->Game(1.f));
  script->StartSequence(script->Real(1.f));
  Step(rt, 200, 0.01f);
  ASSERT_EQ(script->frames.size(), 2u);
  // Real time reaches 1 s at frame 100; game time (half speed) at frame 200.
  EXPECT_EQ(script->frames[0], 100u);
  EXPECT_EQ(script->frames[1], 200u);
}

TEST_F(SequenceTest, RealSecondsRunWhilePaused) {
  // Nearly stopped: 60 frames of 0.01 s add only 6e-8 s of game time, so the game wait cannot
  // finish. The real one ends at frame 0.5 / 0.01 = 50.
  Time::SetTimeScale(1e-7f);
  script->StartSequence(script->Game(0.5f));
  script->StartSequence(script->Real(0.5f));
  Step(rt, 60, 0.01f);
  EXPECT_EQ(script->frames, (std::vector<uint64_t>{50}));
}

TEST_F(SequenceTest, CustomClockCountsItsOwnSeconds) {
  script->StartSequence(script->Clock(1.f));  // 0.05 s per frame → 20 frames
  // 19 × 0.05 = 0.95 s, still short of the second.
  Step(rt, 19);
  EXPECT_TRUE(script->frames.empty());
  Step(rt, 1);
  EXPECT_EQ(script->frames, (std::vector<uint64_t>{20}));
}

TEST_F(SequenceTest, ConditionNextFrameAndNextFixedStep) {
  script->StartSequence(script->Condition());
  Step(rt, 5);
  EXPECT_TRUE(script->frames.empty());
  script->flag = true;
  Step(rt, 1);
  // The flag changed between frames 5 and 6, so the wait sees it in frame 6.
  EXPECT_EQ(script->frames, (std::vector<uint64_t>{6}));

  script->frames.clear();
  script->StartSequence(script->Frames());  // runs at once, to its first wait
  EXPECT_EQ(script->frames, (std::vector<uint64_t>{6}));
  Step(rt, 2, 0.02f);
  // Frame 6 at the start, frame 7 after NextFrame, then 1 because the last wait resumed inside a
  // fixed step.
  EXPECT_EQ(script->frames, (std::vector<uint64_t>{6, 7, 1}));
}

TEST_F(SequenceTest, NestedSequenceIsAwaited) {
  script->StartSequence(script->Outer());
  Step(rt, 29);
  EXPECT_TRUE(script->frames.empty());
  Step(rt, 3);
  // Outer goes on only after Inner has run to its end, so 100 comes before 200.
  EXPECT_EQ(script->frames, (std::vector<uint64_t>{100, 200}));
}

TEST_F(SequenceTest, StopDeactivationAndDestructionEndSequences) {
  auto handle = script->StartSequence(script->Forever());
  Step(rt, 3);
  // Forever waits before its first entry, so three frames give three entries and starting it adds
  // none.
  EXPECT_EQ(script->frames.size(), 3u);
  script->StopSequence(handle);
  Step(rt, 3);
  EXPECT_EQ(script->frames.size(), 3u);

  script->StartSequence(script->Forever());
  script->gameObject()->SetActive(false);
  script->gameObject()->SetActive(true);  // a sequence does not come back with the object
  Step(rt, 3);
  EXPECT_EQ(script->frames.size(), 3u);

  script->StartSequence(script->Forever());
  rt.Destroy(script->gameObject());
  Step(rt, 3);
  // The script went with its object, so the count is asked of the runtime and script is not
  // touched again.
  EXPECT_EQ(rt.RunningSequenceCount(), 0u);
}

TEST_F(SequenceTest, DisabledComponentCannotStartOne) {
  script->SetEnabled(false);
  // A refused start returns a handle that tests as false.
  EXPECT_FALSE(script->StartSequence(script->Forever()));
}
