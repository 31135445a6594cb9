// How each mode's run ends: checkpoints and career goals, the clock, the chase's finish, Endless
// idling, and the developer key.
#include <gtest/gtest.h>

#include "core/RunTestFixture.h"

namespace {

// Plays runs up to the moment they end, mostly by setting the clock, the counters or the bike's
// position by hand and then taking single physics steps of 0.02 s. The run driver judges the goal
// and the clock in those steps, and the tests read the result from it, from GameStateManager and
// from the HUD. Settings and the mission choice are static state that the run scene picks up on
// loading, so they are set after the reset in SetUp and before StartRun. Tests that loop over
// cases call TearDown and SetUp themselves, to give each case a fresh runtime.
class RunEndTest : public RunTest {
 protected:
  void StartCareer(const Mission& m) {
    // The mission must be in place and selected before StartRun, because the run takes its clock
    // and its goal from the selection while the scene loads.
    MissionManager::MissionList() = {{m}};
    MissionManager::SelectMission(0, 0);
    StartRun(GameMode::Career, m.difficultyMode, m.location);
    // The clock stands still during the first countdown; ending it here makes the very first step
    // count.
    gm->isOnFirstCountdown = false;
  }
  // A mission to cover km within the given seconds. The checkpoints split the distance evenly,
  // each adds cpSeconds, and starSeconds is the time that must be left over for the star.
  static Mission Finish(float km, int seconds, int checkpoints, int cpSeconds, int starSeconds) {
    return Mission::Make(MissionType::Finish_in_Time, km, seconds, 0, checkpoints, cpSeconds, Location::Highway,
                         DifficultyMode::OneWay, TimeOfDay::Noon, 10, 100, 1, starSeconds);
  }
};

TEST_F(RunEndTest, CheckpointsAddTimeOnePerStep) {
  StartCareer(Finish(3, 40, 2, 30, 20));
  ASSERT_EQ(gm->CheckPointZList().size(), 2u);
  // Two checkpoints cut 3 km into three equal parts; the finish itself is not in the list.
  EXPECT_FLOAT_EQ(gm->CheckPointZList()[0], 1000.f);
  EXPECT_FLOAT_EQ(gm->CheckPointZList()[1], 2000.f);
  EXPECT_FLOAT_EQ(gm->timeLeft, 40.f);

  PutBikeAt(2100.f);  // both checkpoints overtaken at once
  FrozenSteps(1);
  // The step takes its 0.02 s and then only the first checkpoint pays, giving 69.98. The second
  // pays in the next step, giving 99.96, so each gets its own popup.
  EXPECT_NEAR(gm->timeLeft, 40.f - 0.02f + 30.f, 1e-4);
  EXPECT_EQ(hud->lastPopupText, "+30");
  EXPECT_EQ(hud->lastPopupLocation, CloseCallLocation::Center);
  EXPECT_TRUE(hud->lastPopupWithSeconds);
  EXPECT_FALSE(hud->lastPopupFromBottom);
  FrozenSteps(1);
  EXPECT_NEAR(gm->timeLeft, 40.f - 0.04f + 60.f, 1e-4);
  EXPECT_EQ(hud->popupCount, 2);
  // The list is used up, so a further step at the same place must not pay again.
  FrozenSteps(1);
  EXPECT_EQ(hud->popupCount, 2);
  EXPECT_FALSE(gm->isMissionCompleted);
}

TEST_F(RunEndTest, FinishingWithExactlyTheStarTimeEarnsTheStar) {
  StartCareer(Finish(2, 40, 0, 0, 20));
  gm->timeLeft = 20.02f;  // the step's count-down leaves exactly 20
  PutBikeAt(2000.f);
  FrozenSteps(1);
  EXPECT_TRUE(gm->isMissionCompleted);
  EXPECT_TRUE(gm->isMissionCompletedWithStar);
  // Completing the mission overwrites the clock with −1, so the time left can't be read from it
  // afterwards.
  EXPECT_FLOAT_EQ(gm->timeLeft, -1.f);
  EXPECT_EQ(GameStateManager::gameState, GameState::Finished);
}

TEST_F(RunEndTest, CareerGoalsByType) {
  struct Case {
    MissionType type;
    int target;
    float km;
    int overtakes, combo;
    float z;
    bool done;
  };
  // The rows come in pairs, one just short of the goal and one exactly on it. The third row has 20
  // overtakes but a combo of 7, which shows that overtakes do not count toward a combo goal.
  const Case cases[] = {
      {MissionType::Y_Overtakes_in_X_Secs, 10, 0, 9, 0, 10, false},
      {MissionType::Y_Overtakes_in_X_Secs, 10, 0, 10, 0, 10, true},
      {MissionType::Y_MaxCombo_in_X_Secs, 8, 0, 20, 7, 10, false},
      {MissionType::Y_MaxCombo_in_X_Secs, 8, 0, 8, 8, 10, true},
      {MissionType::Y_Distance_in_X_Secs, 0, 2, 0, 0, 1999, false},
      {MissionType::Y_Distance_in_X_Secs, 0, 2, 0, 0, 2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " z " << c.z);
    // The fixture's own SetUp has already run before the test body, so each pass first clears that
    // runtime, or the last pass's, and the fixture's final TearDown clears the last one.
    TearDown();
    SetUp();
    StartCareer(Mission::Make(c.type, c.km, 60, c.target, 0, 0, Location::Desert, DifficultyMode::OneWay,
                              TimeOfDay::Night, 10, 100, 1, 50));
    // The counters are set after the start, since they belong to the run driver that the scene
    // creates.
    gm->overtakeCount = c.overtakes;
    gm->combo = c.combo;
    bike->curSpeed = 50.f;  // fast, so the combo survives the step
    PutBikeAt(c.z);
    FrozenSteps(1);
    EXPECT_EQ(gm->isMissionCompleted, c.done);
    EXPECT_EQ(GameStateManager::gameState == GameState::Finished, c.done);
    if (c.done) {
      EXPECT_TRUE(gm->isMissionCompletedWithStar);  // 59.98 s left, the star needs 50
      const engine::GameObject* line = engine::Find("FinishLine");
      ASSERT_NE(line, nullptr);
      // The line is placed 5 m ahead of wherever the bike was when the goal was met, even for
      // goals that have no distance.
      EXPECT_FLOAT_EQ(line->transform.localPosition.z, c.z + 5.f);
    }
  }
}

TEST_F(RunEndTest, ClockRunsOutInTimedModes) {
  for (GameMode mode : {GameMode::TimeTrial, GameMode::Career}) {
    TearDown();
    SetUp();
    if (mode == GameMode::Career) {
      StartCareer(Finish(3, 40, 0, 0, 20));
    } else {
      StartRun(mode);
      gm->isOnFirstCountdown = false;
    }
    // The steps leave 0.025 and then 0.005 s. The run goes on at the first value and ends at the
    // second, before the clock reaches 0; the step after that holds it at 0 instead of going
    // negative.
    gm->timeLeft = 0.045f;
    FrozenSteps(1);
    EXPECT_EQ(GameStateManager::gameState, GameState::Running);
    FrozenSteps(1);
    EXPECT_NEAR(gm->timeLeft, 0.005f, 1e-5);
    EXPECT_EQ(GameStateManager::gameState, GameState::Finished);
    FrozenSteps(1);
    EXPECT_FLOAT_EQ(gm->timeLeft, 0.f);
    EXPECT_FALSE(gm->isMissionCompleted);
  }
}

TEST_F(RunEndTest, TheClockWaitsForTheFirstCountdown) {
  StartRun(GameMode::TimeTrial);
  EXPECT_FLOAT_EQ(gm->timeLeft, 30.f);
  ASSERT_TRUE(gm->isOnFirstCountdown);
  Frames(60);  // one second of the 1.5 s countdown
  EXPECT_FLOAT_EQ(gm->timeLeft, 30.f);
  // Two seconds have now passed, 1.5 of them countdown, so about half a second is gone from the
  // 30.
  Frames(60);
  EXPECT_FALSE(gm->isOnFirstCountdown);
  EXPECT_LT(gm->timeLeft, 30.f);
  EXPECT_GT(gm->timeLeft, 29.f);
}

TEST_F(RunEndTest, ChaseIsWonAtItsFinishLine) {
  StartRun(GameMode::Relax);
  gm->isOnFirstCountdown = false;
  const float finish = gm->GetDistancePolice();
  ASSERT_NE(engine::Find("FinishLine"), nullptr);
  // One metre short is not enough, while standing exactly on the line wins.
  PutBikeAt(finish - 1.f);
  FrozenSteps(1);
  EXPECT_FALSE(gm->isWinPolice);
  PutBikeAt(finish);
  FrozenSteps(1);
  EXPECT_TRUE(gm->isWinPolice);
  // A won chase keeps running until its win screen opens.
  EXPECT_EQ(GameStateManager::gameState, GameState::Running);
}

TEST_F(RunEndTest, EndlessEndsAfterThreeMinutesWithoutThrottleOnlyWithManualThrottle) {
  for (ThrottleType throttle : {ThrottleType::Manual, ThrottleType::Auto}) {
    TearDown();
    SetUp();
    // This has to follow SetUp, whose reset would put the throttle type back.
    ControllerStates::throttleType = throttle;
    StartRun(GameMode::Endless);
    gm->isOnFirstCountdown = false;
    // One step brings the idle time to 180.01 s, just past the three minutes.
    gm->endlessNonThrottleTime = 179.99f;
    InputController* input = InputController::Instance();
    ASSERT_NE(input, nullptr);
    // A running controller would work gasPressed out again from its own buttons and replace the
    // value set below.
    input->SetEnabled(false);
    input->gasPressed = false;
    FrozenSteps(1);
    if (throttle == ThrottleType::Manual) {
      // Ending the run also sets the idle clock to 200, so this is not a measured time.
      EXPECT_FLOAT_EQ(gm->endlessNonThrottleTime, 200.f);
      EXPECT_EQ(GameStateManager::gameState, GameState::Finished);
    } else {
      EXPECT_EQ(GameStateManager::gameState, GameState::Running);
    }
  }
}

TEST_F(RunEndTest, HoldingTheThrottleKeepsTheIdleClockAtZero) {
  StartRun(GameMode::Endless);
  gm->isOnFirstCountdown = false;
  gm->endlessNonThrottleTime = 100.f;
  InputController* input = InputController::Instance();
  ASSERT_NE(input, nullptr);
  input->SetEnabled(false);
  input->gasPressed = true;
  // One step with the throttle on clears the whole 100 s rather than counting it down.
  FrozenSteps(1);
  EXPECT_FLOAT_EQ(gm->endlessNonThrottleTime, 0.f);
}

TEST_F(RunEndTest, DeveloperKeyWorksOnlyInDeveloperMode) {
  for (bool developer : {false, true}) {
    TearDown();
    SetUp();
    Globals::developerMode = developer;
    StartRun(GameMode::TimeTrial);
    gm->isOnFirstCountdown = false;
    engine::Input::InjectKey(engine::Key::J, true);
    rt->Frame(engine::Time::kFixedDeltaTime);  // the key is seen in this frame's Update
    FrozenSteps(1);                           // and ends the run in the next step
    EXPECT_EQ(GameStateManager::gameState == GameState::Finished, developer);
  }
}

TEST_F(RunEndTest, CareerRunUsesTheProcessWideSelection) {
  Mission a = Finish(3, 40, 0, 0, 20);
  Mission b = Mission::Make(MissionType::Y_Overtakes_in_X_Secs, 0, 65, 20, 0, 0, Location::City,
                            DifficultyMode::TwoWay, TimeOfDay::Night, 10, 100, 1, 10);
  // The list is filled by hand because StartCareer would replace it with a single mission and
  // select that one.
  MissionManager::MissionList() = {{a, b}};
  MissionManager::SelectMission(0, 1);
  // Selecting a mission also copies its place, traffic and light into the run state, which the
  // start below reads back.
  EXPECT_EQ(GameStateManager::location, Location::City);
  EXPECT_EQ(GameStateManager::difficultyMode, DifficultyMode::TwoWay);
  EXPECT_EQ(GameStateManager::timeOfDay, TimeOfDay::Night);
  // A new scene (the run) keeps the selection made in another one (the menu).
  StartRun(GameMode::Career, GameStateManager::difficultyMode, GameStateManager::location);
  EXPECT_EQ(gm->CurrentMission().missionType, MissionType::Y_Overtakes_in_X_Secs);
  EXPECT_FLOAT_EQ(gm->timeLeft, 65.f);
  EXPECT_EQ(gm->activeTrafficSegment.segmentName, "City_TwoWay");
}

TEST_F(RunEndTest, RoadBordersComeFromTheLaneLayout) {
  struct Case {
    Location location;
    DifficultyMode traffic;
    const char* segment;
    float left, right;
  };
  // Highway and Desert share the generic layouts and City has its own. Two-way roads lie evenly
  // around x = 0, while one-way roads begin just left of it.
  for (const Case c : {Case{Location::Highway, DifficultyMode::OneWay, "Generic_OneWay", -0.2f, 9.2f},
                       Case{Location::Desert, DifficultyMode::TwoWay, "Generic_TwoWay", -6.2f, 6.2f},
                       Case{Location::City, DifficultyMode::OneWay, "City_OneWay", -0.2f, 6.12f},
                       Case{Location::City, DifficultyMode::TwoWay, "City_TwoWay", -6.12f, 6.12f}}) {
    TearDown();
    SetUp();
    StartRun(GameMode::Endless, c.traffic, c.location);
    EXPECT_EQ(gm->activeTrafficSegment.segmentName, c.segment);
    EXPECT_NEAR(GameStateManager::terrainLeftBorder, c.left, 1e-4);
    EXPECT_NEAR(GameStateManager::terrainRightBorder, c.right, 1e-4);
  }
}

TEST_F(RunEndTest, RunStartCountsTheGameAndSpawnsTheBikeInItsLane) {
  // A static can be used in the lambda without a capture. It is set to 0 again on the next line
  // because it would keep its count if the test ran twice in one process.
  static int adSaves = 0;
  adSaves = 0;
  PlayerStats::saveAdStats = [] { ++adSaves; };
  Globals::driveOnLeft = true;
  StartRun(GameMode::Endless, DifficultyMode::TwoWay);
  // The hook is static too and would otherwise go on being called by runs in later tests.
  PlayerStats::saveAdStats = nullptr;
  EXPECT_EQ(Globals::gamesPlayed, 1);
  EXPECT_EQ(PlayerStats::gamesPlayedAfterLastAd, 1);
  EXPECT_EQ(adSaves, 1);
  // Driving on the left mirrors the start position to the other side of the two-way road.
  EXPECT_FLOAT_EQ(bike->GetPosX(), -GameManager::kStartX);
  EXPECT_EQ(bike->Object().tag, "Motor");
}

}  // namespace
