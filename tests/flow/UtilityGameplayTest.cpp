// The shared helpers: formats, formulas, pause and the run-scene names.
#include <climits>
#include <cmath>
#include <limits>

#include "audio/AudioManager.h"
#include "flow/FlowFixture.h"

namespace {

using U = UtilityGameplay;

TEST(UtilityGameplayTest, IntToStrGroupsThousandsWithCommas) {
  struct Case {
    int value;
    const char* text;
  };
  // The edges are where a comma first appears, the sign, which must not count as a digit (-999
  // stays without a comma), and INT_MIN, whose positive value does not fit in an int, so simply
  // negating it would overflow.
  const Case cases[] = {{0, "0"},
                        {7, "7"},
                        {999, "999"},
                        {1000, "1,000"},
                        {20000, "20,000"},
                        {100000, "100,000"},
                        {1234567, "1,234,567"},
                        {-999, "-999"},
                        {-1500, "-1,500"},
                        {INT_MAX, "2,147,483,647"},
                        {INT_MIN, "-2,147,483,648"}};
  // One string serves all the cases, so the second form has to replace the old text and not append
  // to it. The short -999 after 1,234,567 would show any leftover.
  std::string reused;
  for (const Case& c : cases) {
    EXPECT_EQ(U::IntToStr(c.value), c.text) << c.value;
    U::IntToStr(c.value, reused);
    EXPECT_EQ(reused, c.text) << c.value;
  }
}

TEST(UtilityGameplayTest, SecondsToStrShowsHoursMinutesSeconds) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Fractions are cut, not rounded: 59.9 stays at 59 seconds. Hours run on past a day, so 90000 /
  // 3600 gives 25. Negative and NaN input shows as zero.
  const Case cases[] = {
      {0, "00:00:00"},     {59, "00:00:59"},   {59.9, "00:00:59"},
      {60, "00:01:00"},    {3725, "01:02:05"}, {86399, "23:59:59"},
      {90000, "25:00:00"}, {-5, "00:00:00"},   {std::numeric_limits<double>::quiet_NaN(), "00:00:00"}};
  for (const Case& c : cases) EXPECT_EQ(U::SecondsToStr(c.seconds), c.text) << c.seconds;
}

TEST(UtilityGameplayTest, LevelAndRewardFormulas) {
  EXPECT_EQ(U::CalculateExpToNextLevel(1), 5330);
  EXPECT_EQ(U::CalculateExpToNextLevel(2), 8020);
  EXPECT_EQ(U::CalculateExpToNextLevel(100000), INT_MAX);  // capped, not wrapped
  // The three rewards fit 5650 + 1250n + 100n², with n counted on across worlds. Mission 41 gives
  // 5650 + 51250 + 168100 = 225000, and the first mission of world 1, as n = 42, gives 234550.
  EXPECT_EQ(U::CalculateExpRewardForMission(0, 0), 5650);
  EXPECT_EQ(U::CalculateExpRewardForMission(0, 41), 225000);
  EXPECT_EQ(U::CalculateExpRewardForMission(1, 0), 234550);  // world 1 follows world 0's 42 missions

  struct Award {
    int level, cash, gold;
  };
  // Cash is 100 a level. Gold is 1 plus one for every ten full levels, so 9 and 10 sit on either
  // side of a step and 25 gives 1 + 2 = 3.
  for (const Award& a : {Award{1, 100, 1}, Award{9, 900, 1}, Award{10, 1000, 2}, Award{25, 2500, 3}}) {
    EXPECT_EQ(U::CalculateLevelAwardCash(a.level), a.cash) << a.level;
    EXPECT_EQ(U::CalculateLevelAwardGold(a.level), a.gold) << a.level;
  }

  // The price depends on the lives already used in the run, which is shared static state, so it is
  // set here and put back at the end.
  GameStateManager::usedLifeCount = 0;
  EXPECT_EQ(U::GetContinuePrice(), 1);
  GameStateManager::usedLifeCount = 2;
  EXPECT_EQ(U::GetContinuePrice(), 5);
  GameStateManager::RestoreInitialValues();
}

TEST(UtilityGameplayTest, UnitConversions) {
  EXPECT_NEAR(U::KmhToMph(100), 62.1371f, 1e-3f);
  EXPECT_NEAR(U::KmToMiles(1), 0.621371f, 1e-6f);
}

TEST(UtilityGameplayTest, CompareColorEqualityToleratesOnlyRoundingNoise) {
  const glm::vec4 orange{1.f, 0.478f, 0.102f, 1.f};
  EXPECT_TRUE(U::CompareColorEquality(orange, orange));
  EXPECT_TRUE(U::CompareColorEquality(orange, orange * (1.f + 1e-7f)));
  // A change of 1e-4 in a single channel is already another colour.
  EXPECT_FALSE(U::CompareColorEquality(orange, orange + glm::vec4(0, 1e-4f, 0, 0)));
  EXPECT_FALSE(U::CompareColorEquality(orange, glm::vec4(glm::vec3(orange), 0.5f)));  // alpha counts
  EXPECT_TRUE(U::CompareColorEquality(glm::vec4(0), glm::vec4(0)));
  // The tolerance scales with the values compared. A fixed epsilon would take 1e-30 for zero and
  // call these two equal.
  EXPECT_FALSE(U::CompareColorEquality(glm::vec4(0), glm::vec4(0, 0, 0, 1e-30f)));
}

TEST(UtilityGameplayTest, GraphicsDetailShowsAtItsQualityAndAbove) {
  struct Case {
    GraphicsQuality chosen, detail;
    bool shown;
  };
  const Case cases[] = {
      {GraphicsQuality::High, GraphicsQuality::High, true},    {GraphicsQuality::High, GraphicsQuality::Low, true},
      {GraphicsQuality::Medium, GraphicsQuality::High, false}, {GraphicsQuality::Medium, GraphicsQuality::Medium, true},
      {GraphicsQuality::Low, GraphicsQuality::Medium, false},  {GraphicsQuality::Low, GraphicsQuality::Low, true},
  };
  for (const Case& c : cases) {
    // The chosen quality is a global the helper reads for itself, not an argument, so the test has
    // to restore it after the loop.
    Globals::graphicsQuality = c.chosen;
    EXPECT_EQ(U::IsGfxQualityAllowed(c.detail), c.shown)
        << static_cast<int>(c.chosen) << " / " << static_cast<int>(c.detail);
  }
  Globals::RestoreInitialValues();
}

TEST(UtilityGameplayTest, RunSceneNames) {
  struct Case {
    Location location;
    TimeOfDay time;
    const char* scene;
  };
  // Bad values fall back one at a time: location 9 becomes Highway but keeps its Night, and time
  // -1 becomes Day but keeps Winter.
  const Case cases[] = {
      {Location::Highway, TimeOfDay::Noon, "gameHighwayDay"},
      {Location::Desert, TimeOfDay::Evening, "gameDesertDay"},  // evening rides the daylight scene
      {Location::City, TimeOfDay::Night, "gameCityNight"},
      {Location::Winter, TimeOfDay::Evening, "gameWinterDay"},
      {static_cast<Location>(9), TimeOfDay::Night, "gameHighwayNight"},
      {Location::Winter, static_cast<TimeOfDay>(-1), "gameWinterDay"},
  };
  for (const Case& c : cases) EXPECT_EQ(U::RunSceneName(c.location, c.time), c.scene);
}

TEST(UtilityGameplayTest, PausedMeansTimeScaleBelowATenth) {
  struct Case {
    float scale;
    bool paused;
  };
  // The limit itself is not paused: 0.0999 is, 0.1 is not.
  for (const Case& c : {Case{engine::Time::kPausedScale, true}, Case{0.05f, true}, Case{0.0999f, true},
                        Case{0.1f, false}, Case{1.f, false}}) {
    engine::Time::SetTimeScale(c.scale);
    EXPECT_EQ(U::IsGamePaused(), c.paused) << c.scale;
  }
  // The time scale is global, and the last case alone should not decide what the next test starts
  // with.
  engine::Time::Reset();
}

// A pause without fadeOutMusic fades only the effects; resuming brings back what it faded.
TEST(UtilityGameplayTest, PauseFadesTheEffectsAndResumeBringsThemBack) {
  engine::Runtime rt;
  AudioManager& audio = AudioManager::GetOrCreate();
  testing_support::Step(rt, 2);
  U::PauseGame(false);
  EXPECT_TRUE(U::IsGamePaused());
  EXPECT_EQ(engine::Time::TimeScale(), engine::Time::kPausedScale);
  testing_support::Step(rt, 30);  // real frames keep the fade going while paused
  EXPECT_FLOAT_EQ(audio.fadingSfxVolume, 0.f);
  // The music must stay at its full set volume, since this pause was asked to leave it alone.
  EXPECT_FLOAT_EQ(audio.fadingMusicVolume, audio.musicVolume);

  U::ResumeGame();
  // The pause state changes at once, while the volumes need the steps that follow to get back.
  EXPECT_FALSE(U::IsGamePaused());
  testing_support::Step(rt, 30);
  EXPECT_FLOAT_EQ(audio.fadingSfxVolume, audio.sfxVolume);

  // Now the music has to fade as well, and it is the resume after this that must bring it back.
  U::PauseGame(true);
  testing_support::Step(rt, 30);
  EXPECT_FLOAT_EQ(audio.fadingMusicVolume, 0.f);
  U::ResumeGame();
  testing_support::Step(rt, 30);
  EXPECT_FLOAT_EQ(audio.fadingMusicVolume, audio.musicVolume);
}

TEST_F(FlowTest, StartGameLoadsTheRunSceneThroughTheLoadingScene) {
  Launch();
  GameStateManager::location = Location::Desert;
  // Launch registers run scenes for Noon and Night only. Evening still finds one because its name
  // resolves to the Day scene.
  GameStateManager::timeOfDay = TimeOfDay::Evening;
  U::StartGame();
  EXPECT_EQ(Globals::sceneToBeLoaded, "gameDesertDay");
  // StartGame switches to the loading scene right away, with no frame in between. The run scene
  // follows within the next second.
  EXPECT_EQ(Rt().ActiveSceneName(), "loadingScene");
  ASSERT_TRUE(StepUntilScene("gameDesertDay", 1.f));
}

}  // namespace
