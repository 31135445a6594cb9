// The run driver's score: the per-step speed score with its multipliers, close calls, the combo and
// the high-speed and oncoming-lane timers.
#include <cmath>

#include <gtest/gtest.h>

#include "core/RunTestFixture.h"

namespace {

// Endless pays multiplier × v³ × 4e-7 a step, so at 100 km/h each row expects 0.4 times its
// multiplier: 0.4 with no boost, 0.56 with One, 1.6 for a fast wheelie in the oncoming lane. The
// wheelie rows do not simply add up. Speed or lane alone lifts 1.4 to 2.4, but both together give
// 4, not 3.4.
TEST(StepScore, MultiplierByBoostStateAndConditions) {
  struct Case {
    GameMode mode;
    ScoreBoostState boost;
    bool fast, opposite;
    float multiplier;
  };
  const Case cases[] = {
      {GameMode::Endless, ScoreBoostState::None, false, false, 1.f},
      {GameMode::Endless, ScoreBoostState::One, true, false, 1.4f},
      {GameMode::Endless, ScoreBoostState::Two, true, true, 1.8f},
      {GameMode::Endless, ScoreBoostState::Wheelie, true, true, 4.f},
      {GameMode::Endless, ScoreBoostState::Wheelie, false, true, 2.4f},
      {GameMode::Endless, ScoreBoostState::Wheelie, true, false, 2.4f},
      {GameMode::Endless, ScoreBoostState::Wheelie, false, false, 1.4f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(GameManager::StepScore(c.mode, c.boost, c.fast, c.opposite, 100.f), c.multiplier * 1e6f * 4e-7f);
  }
  // Every mode but Endless scores at the higher rate.
  for (GameMode mode : {GameMode::Career, GameMode::TimeTrial, GameMode::Relax}) {
    // 200³ is 8e6, so a step is worth 5.6 here against 3.2 at the Endless rate.
    EXPECT_FLOAT_EQ(GameManager::StepScore(mode, ScoreBoostState::None, false, false, 200.f), 8e6f * 7e-7f);
  }
}

TEST(CloseCallValue, LimitedBySpeedAndComboAndRoundedToTens) {
  struct Case {
    float speedKmh;
    int combo;
    int value;
  };
  // The lower of two limits wins. The combo allows 100 points per close call in it, so combo 3
  // gives 300 even at 150 km/h. The speed limit fits 500 plus 20 for each km/h above 100, cut down
  // to a full ten: 101.45 km/h gives 529 and so 520, and 120.37 gives 907.4 and so 900, where
  // rounding to the nearest ten would give 910.
  for (const Case c : {Case{100, 1, 100}, Case{150, 20, 1500}, Case{150, 3, 300}, Case{100.6f, 9, 510},
                       Case{120.37f, 50, 900}, Case{101.45f, 50, 520}}) {
    EXPECT_EQ(GameManager::CloseCallBaseValue(c.speedKmh, c.combo), c.value) << c.speedKmh << " km/h, combo " << c.combo;
  }
}

class ScoringTest : public RunTest {};

TEST_F(ScoringTest, CloseCallMultipliersForWheelieAndOncomingLane) {
  struct Case {
    bool wheeling, opposite;
    float score;
  };
  for (const Case c : {Case{false, false, 1500}, Case{true, false, 3000}, Case{false, true, 4500}, Case{true, true, 9000}}) {
    SCOPED_TRACE(testing::Message() << "wheeling " << c.wheeling << " oncoming " << c.opposite);
    // Each row needs a fresh run, or the combo, overtake count and score of the row before would
    // leak in. Tearing down first keeps the calls paired with the SetUp before the test body and
    // the TearDown after it.
    TearDown();
    SetUp();
    StartRun(GameMode::Endless, DifficultyMode::TwoWay);
    // curSpeed is 0.4 times the speed in km/h, so this is 60 for 150 km/h.
    bike->curSpeed = 150.f * 0.4f;
    bike->wheelieState = c.wheeling ? WheelieState::Wheeling : WheelieState::Charging;
    bike->isOnOppositeLane = c.opposite;
    // The call raises the combo to 20 before it is valued, which gives the full 1500 at this
    // speed. On that base a wheelie doubles, the oncoming lane triples, and the two multiply: 1500
    // × 2 × 3 = 9000.
    gm->combo = 19;
    const float before = gm->GetScore();
    gm->CloseCall(true);
    EXPECT_FLOAT_EQ(gm->GetScore() - before, c.score);
    EXPECT_EQ(gm->combo, 20);
    EXPECT_EQ(gm->overtakeCount, 1);
    EXPECT_FLOAT_EQ(gm->comboTimer, 3.5f);
    EXPECT_EQ(hud->lblComboValue, "20");
    EXPECT_EQ(hud->lastPopupLocation, CloseCallLocation::Left);
    EXPECT_FALSE(hud->lastPopupWithSeconds);
  }
}

TEST_F(ScoringTest, CareerCloseCallBuysTimeAndShowsOnlySeconds) {
  StartRun(GameMode::Career);
  bike->curSpeed = 40.f;
  // No step runs in this test, so timeLeft changes through the close calls alone. Both checks
  // measure from this one reading, hence 0.1 and then 0.1 + 0.3 = 0.4.
  const float time = gm->timeLeft;
  gm->CloseCall(false);
  EXPECT_NEAR(gm->timeLeft - time, 0.1f, 1e-5);
  EXPECT_EQ(hud->lastPopupText, "+0.1");
  EXPECT_FALSE(hud->lastPopupFromBottom);
  EXPECT_TRUE(hud->lastPopupWithSeconds);
  EXPECT_EQ(hud->lastPopupLocation, CloseCallLocation::Right);
  EXPECT_FLOAT_EQ(gm->GetScore(), 100.f);  // points still count

  bike->wheelieState = WheelieState::Wheeling;
  gm->CloseCall(false);
  EXPECT_NEAR(gm->timeLeft - time, 0.4f, 1e-5);
  EXPECT_EQ(hud->lastPopupText, "+0.3");
  EXPECT_TRUE(hud->lastPopupFromBottom);
}

TEST_F(ScoringTest, ChaseHasNoCloseCalls) {
  StartRun(GameMode::Relax);
  // 150 km/h is enough for a close call in the other modes, so the zeros below come from the mode
  // and not from a low speed.
  bike->curSpeed = 60.f;
  gm->CloseCall(true);
  EXPECT_EQ(gm->combo, 0);
  EXPECT_EQ(gm->overtakeCount, 0);
  EXPECT_FLOAT_EQ(gm->GetScore(), 0.f);
}

TEST_F(ScoringTest, EndlessPopupShowsPointsAndStartsLowWhileWheeling) {
  StartRun(GameMode::Endless);
  bike->curSpeed = 42.f;
  bike->wheelieState = WheelieState::Wheeling;
  // The boost state is worked out in the step, not when wheelieState is set, so one step must pass
  // before it can be checked.
  FrozenSteps(1);
  ASSERT_EQ(gm->scoreBoostState, ScoreBoostState::Wheelie);
  gm->CloseCall(false);
  // The first close call is worth 100 and the wheelie doubles it.
  EXPECT_EQ(hud->lastPopupText, "+200");
  EXPECT_TRUE(hud->lastPopupFromBottom);
}

TEST_F(ScoringTest, PerStepScoreAndFastThreshold) {
  StartRun(GameMode::Endless);
  struct Case {
    float kmh;
    bool scores;
    ScoreBoostState boost;
  };
  // The order matters. 40 km/h is too slow to score and must leave the top speed alone. 99.9 comes
  // after 100, so it also shows that the boost falls back from One to None and that a slower step
  // does not lower the top speed already reached.
  for (const Case c : {Case{40.f, false, ScoreBoostState::None}, Case{60.f, true, ScoreBoostState::None},
                       Case{100.f, true, ScoreBoostState::One}, Case{99.9f, true, ScoreBoostState::None}}) {
    bike->curSpeed = c.kmh * 0.4f;
    const float before = gm->GetScore();
    const float maxBefore = gm->maxSpeedAchieved;
    const float highSpeedBefore = gm->totalHighSpeedTimer;
    FrozenSteps(1);
    EXPECT_EQ(gm->scoreBoostState, c.boost) << c.kmh;
    // The expected score uses the speed read back from the bike, so rounding in the km/h
    // conversion cannot upset the comparison. At 60 km/h a step is worth 0.0864.
    const float speed = bike->GetSpeedKmh();
    if (c.scores) {
      const float m = c.boost == ScoreBoostState::One ? 1.4f : 1.f;
      EXPECT_NEAR(gm->GetScore() - before, m * speed * speed * speed * 4e-7f, 1e-3f) << c.kmh;
      EXPECT_FLOAT_EQ(gm->maxSpeedAchieved, std::max(maxBefore, speed));
    } else {
      EXPECT_FLOAT_EQ(gm->GetScore(), before) << c.kmh;
      EXPECT_FLOAT_EQ(gm->maxSpeedAchieved, maxBefore);
    }
    const bool fast = speed >= 100.f;
    EXPECT_EQ(gm->totalHighSpeedTimer > highSpeedBefore, fast) << c.kmh;
  }
}

TEST_F(ScoringTest, CareerNeverBoosts) {
  StartRun(GameMode::Career, DifficultyMode::TwoWay);
  // Speed, lane and wheelie would together earn the factor 4 in Endless. Here the step must still
  // pay the plain 150³ × 7e-7, about 2.36.
  bike->curSpeed = 60.f;
  bike->isOnOppositeLane = true;
  bike->wheelieState = WheelieState::Wheeling;
  const float before = gm->GetScore();
  FrozenSteps(1);
  EXPECT_EQ(gm->scoreBoostState, ScoreBoostState::None);
  EXPECT_NEAR(gm->GetScore() - before, 150.f * 150.f * 150.f * 7e-7f, 1e-3f);
}

TEST_F(ScoringTest, ComboLapsesAfterThreeAndAHalfSecondsOrWhenSlow) {
  StartRun(GameMode::Endless);
  bike->curSpeed = 48.f;  // 120 km/h
  gm->CloseCall(true);
  gm->CloseCall(true);
  ASSERT_EQ(gm->combo, 2);
  // A step is 0.02 s, so 175 steps are exactly the 3.5 s of the combo timer and the combo still
  // stands. The two further steps leave room for rounding in the summed time. At 120 km/h
  // throughout, only the timer can end this combo.
  FrozenSteps(175);  // 3.5 s
  EXPECT_EQ(gm->combo, 2);
  FrozenSteps(2);
  EXPECT_EQ(gm->combo, 0);

  // A new combo has its full time ahead, so when it ends two steps later the speed must be the
  // cause.
  gm->CloseCall(true);
  ASSERT_EQ(gm->combo, 1);
  bike->curSpeed = 100.f * 0.4f;  // exactly the threshold is still fast
  FrozenSteps(1);
  EXPECT_EQ(gm->combo, 1);
  bike->curSpeed = 99.f * 0.4f;
  FrozenSteps(1);
  EXPECT_EQ(gm->combo, 0);
}

TEST_F(ScoringTest, HighSpeedAndOncomingTimers) {
  StartRun(GameMode::Endless, DifficultyMode::TwoWay);
  bike->curSpeed = 44.f;  // 110 km/h
  bike->isOnOppositeLane = true;
  FrozenSteps(50);
  EXPECT_NEAR(gm->curHighSpeedTimer, 1.f, 1e-4);
  EXPECT_NEAR(gm->curOpposingLaneTimer, 1.f, 1e-4);
  EXPECT_EQ(gm->scoreBoostState, ScoreBoostState::Two);

  // Ten more steps add 0.2 s to the oncoming time. Falling below the fast threshold clears the
  // current high-speed time, while its total keeps the 1 s already ridden.
  bike->curSpeed = 12.f;  // 30 km/h: the oncoming timer still runs, the high-speed one stops
  FrozenSteps(10);
  EXPECT_FLOAT_EQ(gm->curHighSpeedTimer, 0.f);
  EXPECT_NEAR(gm->totalHighSpeedTimer, 1.f, 1e-4);
  EXPECT_NEAR(gm->curOpposingLaneTimer, 1.2f, 1e-4);

  // 29.75 km/h is just under the 30 that the oncoming timer needs: its current value drops to zero
  // and the total stays at 1.2 s. Play time runs through all 50 + 10 + 1 steps whatever the speed.
  bike->curSpeed = 11.9f;
  FrozenSteps(1);
  EXPECT_FLOAT_EQ(gm->curOpposingLaneTimer, 0.f);
  EXPECT_NEAR(gm->totalOpposingLaneTimer, 1.2f, 1e-4);
  EXPECT_NEAR(gm->gamePlayTime, 61 * 0.02f, 1e-3);
}

TEST_F(ScoringTest, NothingCountsOnceTheRunIsFinished) {
  StartRun(GameMode::Endless);
  bike->curSpeed = 60.f;
  // Set after StartRun, with the bike still at 150 km/h, so that the state alone has to stop both
  // the score and the play time.
  GameStateManager::gameState = GameState::Finished;
  FrozenSteps(10);
  EXPECT_FLOAT_EQ(gm->GetScore(), 0.f);
  EXPECT_FLOAT_EQ(gm->gamePlayTime, 0.f);
}

}  // namespace
