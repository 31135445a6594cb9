/*
 * Checks easing curves and the tweens that run on a Runtime's frames. Tweens belong to a game
 * object, advance as the runtime is stepped and report through callbacks or a handle. The frame
 * counts assume 60 steps to the second, so 31 steps just pass a half-second tween.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "support/Support.h"

using engine::Ease;
using engine::Runtime;
using engine::Time;
using testing_support::Step;
namespace tween = engine::tween;

TEST(EaseTest, EndPointsAndOvershoot) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutSine, Ease::OutBack, Ease::InBack}) {
    EXPECT_NEAR(engine::Evaluate(e, 0.f), 0.f, 1e-6f);
    EXPECT_NEAR(engine::Evaluate(e, 1.f), 1.f, 1e-6f);
  }
  // Sampling 101 points finds the extremes between the ends, where these two curves leave the
  // range 0 to 1.
  float peak = 0, low = 0;
  for (int i = 0; i <= 100; ++i) {
    peak = std::max(peak, engine::Evaluate(Ease::OutBack, static_cast<float>(i) / 100.f));
    low = std::min(low, engine::Evaluate(Ease::InBack, static_cast<float>(i) / 100.f));
  }
  EXPECT_GT(peak, 1.05f);  // overshoots the target, then settles
  EXPECT_LT(low, -0.05f);  // backs up before it goes
}

class TweenTest : public ::testing::Test {
 protected:
  Runtime rt;
  // Declared after rt because its initialiser creates the object through it.
  engine::GameObject* obj = rt.CreateObject("panel");
};

TEST_F(TweenTest, MoveReachesItsTargetExactlyAndCallsBack) {
  obj->transform.localPosition = {1, 2, 3};
  bool done = false;
  tween::MoveLocalY(obj, 10.f, 0.5f).SetEase(Ease::OutBack).OnComplete([&] { done = true; });
  Step(rt, 15);
  EXPECT_FALSE(done);
  Step(rt, 16);
  EXPECT_TRUE(done);
  // Exact equality holds even with an overshooting ease, so the last update has to land on the
  // target itself.
  EXPECT_EQ(obj->transform.localPosition, glm::vec3(1, 10, 3));  // other axes untouched
}

TEST_F(TweenTest, DelayAndPingPongLoops) {
  float value = -1;
  auto h = tween::Value(obj, 0.f, 1.f, 0.25f, [&](float v) { value = v; }).SetDelay(0.5f).SetLoops(2,
      engine::LoopType::PingPong);
  // 29 steps are about 0.48 s, short of the 0.5 s delay, so the setter has not run and -1 is still
  // there.
  Step(rt, 29);
  EXPECT_EQ(value, -1.f);  // still waiting
  Step(rt, 16);            // 0.75 s: first leg done
  EXPECT_NEAR(value, 1.f, 0.1f);
  // 65 steps in all are about 1.08 s, past the delay plus two legs of 0.25 s.
  Step(rt, 20);
  EXPECT_FLOAT_EQ(value, 0.f);  // back where it started
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, UnscaledWhenTheTimeScaleIsLowAtStart) {
  Time::SetTimeScale(0.05f);  // a paused-looking game: menu tweens must still move
  bool menuDone = false;
  tween::Scale(obj, glm::vec3(2), 0.5f).OnComplete([&] { menuDone = true; });
  Time::SetTimeScale(0.95f);  // just above the threshold: this one runs on game time
  auto slow = tween::MoveLocalX(obj, 5.f, 0.5f);
  Time::SetTimeScale(0.05f);
  // The clock is chosen when a tween is created. About 0.52 s of real time finishes the first
  // tween, while the second gets 0.05 of that, roughly 0.026 s of its 0.5 s.
  Step(rt, 31);
  EXPECT_TRUE(menuDone);
  EXPECT_EQ(obj->transform.localScale, glm::vec3(2));
  EXPECT_TRUE(slow.IsActive());
}

TEST_F(TweenTest, DeactivationAndCancelStopTweens) {
  auto h = tween::MoveLocalX(obj, 5.f, 1.f);
  Step(rt, 10);
  const float reached = obj->transform.localPosition.x;
  obj->SetActive(false);
  // Deactivating the object ends the tween for good; activating it again does not resume the
  // movement.
  EXPECT_FALSE(h.IsActive());
  obj->SetActive(true);
  Step(rt, 60);
  EXPECT_EQ(obj->transform.localPosition.x, reached);

  auto again = tween::MoveLocalX(obj, 5.f, 1.f);
  again.Cancel();
  Step(rt, 70);
  EXPECT_EQ(obj->transform.localPosition.x, reached);
}
