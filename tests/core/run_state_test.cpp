// The run state records: the per-run reset, graphics quality, gloves, and the run set-up flags.
#include <gtest/gtest.h>

#include "core/RunTestFixture.h"

namespace {

// Checks the static records that a run is set up from, mostly without a runtime: a test writes
// some fields, calls one function and reads the fields back. These records outlive a test, so
// SetUp resets them all, and the expected defaults below depend on that reset. The flag tests turn
// command-line options into the same fields, from which the scene name is then chosen.
class RunStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGameStatics(); }
};

TEST_F(RunStateTest, EnumerationValuesAreTheStoredOnes) {
  // Adding an enumerator in the middle or reordering them would shift these numbers and fail here.
  EXPECT_EQ(static_cast<int>(GameMode::Relax), 3);
  EXPECT_EQ(static_cast<int>(WheelieState::Wheeling), 3);
  EXPECT_EQ(static_cast<int>(WheelieState::Preparing), 0);
  EXPECT_EQ(static_cast<int>(SteeringType::Gamepad), 3);
  EXPECT_EQ(static_cast<int>(ScoreBoostState::Wheelie), 3);
  EXPECT_EQ(static_cast<int>(HitLocation::Back), 2);
  EXPECT_EQ(static_cast<int>(VideoAdLocation::GameOver), 2);
  EXPECT_EQ(static_cast<int>(GraphicsQuality::Low), 2);
}

TEST_F(RunStateTest, ResetGivesTheBikesLivesPlusExtraLives) {
  struct Case {
    int catalogueLives, extraLives, expected;
  };
  // The sum has no lower limit: 1 + 3 gives 4, and 0 + 0 really gives no life.
  for (const Case c : {Case{1, 0, 1}, Case{2, 0, 2}, Case{1, 3, 4}, Case{0, 0, 0}}) {
    MotorManager::SelectedEntry().lifeCount = c.catalogueLives;
    PlayerStats::extraLifeCount = c.extraLives;
    // Each field first gets a value other than its reset one, so the checks can't pass on what the
    // last case left behind.
    GameStateManager::gameState = GameState::Finished;
    GameStateManager::motorState = MotorState::Blinking;
    GameStateManager::usedLifeCount = 3;
    GameStateManager::isInCrossroad = true;
    GameStateManager::Reset();
    EXPECT_EQ(GameStateManager::lifeCount, c.expected) << c.catalogueLives << " + " << c.extraLives;
    EXPECT_EQ(GameStateManager::gameState, GameState::Running);
    EXPECT_EQ(GameStateManager::motorState, MotorState::Going);
    EXPECT_EQ(GameStateManager::usedLifeCount, 0);
    EXPECT_FALSE(GameStateManager::isInCrossroad);
  }
}

TEST_F(RunStateTest, QualityBelowHighTurnsWeatherEffectsOff) {
  struct Case {
    GraphicsQuality quality;
    int engineLevel;
    bool weatherAfter;
  };
  // The engine's levels run the other way from the enumeration: Low is 2 there but gives level 1.
  // The frame rate is 90 at every quality.
  for (const Case c : {Case{GraphicsQuality::High, 3, true}, Case{GraphicsQuality::Medium, 2, false},
                       Case{GraphicsQuality::Low, 1, false}}) {
    // Switched on again for each case, since Medium turns it off and Low would then have nothing
    // to show.
    Globals::showWeatherEffects = true;
    Globals::graphicsQuality = c.quality;
    Globals::AdjustGraphicsQuality();
    EXPECT_EQ(Globals::engineQualityLevel, c.engineLevel);
    EXPECT_EQ(Globals::targetFrameRate, 90);
    EXPECT_EQ(Globals::showWeatherEffects, c.weatherAfter);
  }
}

TEST_F(RunStateTest, GlovesStartWithOnlyTheFirstOwned) {
  Globals::InitializeSettings();
  ASSERT_EQ(Globals::gloveOwningList.size(), 10u);
  EXPECT_TRUE(Globals::gloveOwningList[0]);
  EXPECT_EQ(Globals::GetGlovesOwned(), 1);
  // The list is changed directly, so gloveOwned is out of date until GetGlovesOwned counts again
  // and stores the result.
  Globals::gloveOwningList[4] = true;
  EXPECT_EQ(Globals::GetGlovesOwned(), 2);
  EXPECT_EQ(Globals::gloveOwned, 2);
}

TEST_F(RunStateTest, InitializeSettingsRunsTheSaveLayersLoader) {
  static int calls = 0;
  calls = 0;
  // The settings code reaches the save layer through this hook, which is cleared afterwards so
  // that later tests do not call it.
  Globals::loadSavedGroups = [] { ++calls; };
  Globals::InitializeSettings();
  Globals::loadSavedGroups = nullptr;
  EXPECT_EQ(calls, 1);
}

TEST_F(RunStateTest, RunFlagsSetTheRunUp) {
  engine::Options o;
  o.mode = "TimeTrial";
  // The lower-case name is accepted as well as the capitalised ones around it.
  o.location = "city";
  o.timeOfDay = "Evening";
  o.traffic = "two-way";
  o.bike = 3;
  o.dev = true;
  ApplyRunFlags(o);
  EXPECT_EQ(GameStateManager::gameMode, GameMode::TimeTrial);
  EXPECT_EQ(GameStateManager::location, Location::City);
  EXPECT_EQ(GameStateManager::timeOfDay, TimeOfDay::Evening);
  EXPECT_EQ(GameStateManager::difficultyMode, DifficultyMode::TwoWay);
  // The flag gives a bike's id, but the run state holds its place in the selection order, so the
  // id is looked up through that index.
  EXPECT_EQ(MotorManager::GetMotorIdBySelectionIndex(GameStateManager::selectedMotorIndex), 3);
  EXPECT_TRUE(Globals::developerMode);
  // Evening rides the day scene of its location.
  EXPECT_EQ(DefaultSceneFor(o), "gameCityDay");
}

TEST_F(RunStateTest, BadRunFlagsAreReportedAndChangeNothing) {
  engine::Options o;
  o.mode = "Marathon";
  o.traffic = "sideways";
  o.bike = 9999;
  ApplyRunFlags(o);
  // The expected values are the defaults from SetUp; a bad flag leaves its field alone and does
  // not stop the program.
  EXPECT_EQ(GameStateManager::gameMode, GameMode::Endless);
  EXPECT_EQ(GameStateManager::difficultyMode, DifficultyMode::OneWay);
  EXPECT_EQ(GameStateManager::selectedMotorIndex, 0);
  EXPECT_FALSE(Globals::developerMode);
  const std::string log = engine::Log::Recent();
  // The message repeats the flag with its value, so the user can see which one was refused.
  EXPECT_NE(log.find("--mode Marathon"), std::string::npos);
  EXPECT_NE(log.find("--bike 9999"), std::string::npos);
}

TEST_F(RunStateTest, SceneNamesFollowLocationAndLight) {
  EXPECT_EQ(RunSceneName(Location::Highway, TimeOfDay::Noon), "gameHighwayDay");
  EXPECT_EQ(RunSceneName(Location::Winter, TimeOfDay::Night), "gameWinterNight");
  // There are just two scenes per location here, Day and Night, and Evening shares the Day one.
  EXPECT_EQ(RunSceneName(Location::Desert, TimeOfDay::Evening), "gameDesertDay");
  engine::Runtime rt;
  RegisterGame(rt, engine::Options{});
  // A scene name that is listed but not registered could not be loaded, so each listed one is
  // looked up.
  for (int i = 0; i < kRunSceneCount; ++i) EXPECT_TRUE(rt.HasScene(RunSceneNames()[i])) << RunSceneNames()[i];
}

}  // namespace
