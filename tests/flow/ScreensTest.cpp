// The loading screen, the intro, the start-up manager's timing and the temporary start screen.
#include "core/IntroManager.h"
#include "core/MainManager.h"
#include "core/SceneLoader.h"
#include "core/StartScreen.h"
#include "flow/FlowFixture.h"
#include "platform/runtime/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Sprite.h"
#include "save/SaveManager.h"

namespace {

TEST_F(FlowTest, LoadingBarFollowsTheScenesPreparation) {
  Launch();
  engine::SceneDefinition heavy;
  heavy.build = [] { engine::CreateObject("Heavy"); };
  // Four empty steps make each worth a quarter of the 0.9 that preparation fills: 0.9 / 4 = 0.225.
  for (int i = 0; i < 4; ++i) heavy.preparation.push_back([] {});
  Rt().RegisterScene("heavyScene", std::move(heavy));

  // The loading scene is active as soon as this returns, before any frame has run.
  UtilityGameplay::LoadScene("heavyScene");
  ASSERT_EQ(Rt().ActiveSceneName(), "loadingScene");
  std::vector<float> bar;
  // Held here because the loader goes away with its scene, while the finished operation is still
  // read after the switch.
  std::shared_ptr<engine::AsyncLoad> op;
  while (Rt().ActiveSceneName() == "loadingScene" && bar.size() < 20) {
    Frames(1);
    // On the frame that switches scenes there is no loader left to ask, so 0.9 is never sampled
    // and the bar ends with four values, the last 0.675.
    if (SceneLoader* loader = SceneLoader::Instance()) {
      op = loader->Operation();
      bar.push_back(loader->sldProgress->fillAmount);
    }
  }
  // One preparation step a frame; the frame that finishes them (0.9) also switches the scene.
  ASSERT_EQ(bar.size(), 4u);
  const float expected[] = {0.f, 0.225f, 0.45f, 0.675f};
  for (size_t i = 0; i < bar.size(); ++i) EXPECT_NEAR(bar[i], expected[i], 1e-5f) << i;
  EXPECT_EQ(Rt().ActiveSceneName(), "heavyScene");
  ASSERT_NE(op, nullptr);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.f);
}

TEST_F(FlowTest, LoadingAnUnknownSceneFallsBackToTheMenu) {
  Launch();
  UtilityGameplay::LoadScene("noSuchScene");
  // One second is 20 frames of 0.05 s, enough for the fallback to pass through the loading scene.
  ASSERT_TRUE(StepUntilScene("menuScene", 1.f));
  EXPECT_NE(engine::Log::Recent().find("noSuchScene"), std::string::npos);
}

TEST_F(FlowTest, IntroPlaysBothShotsThenTheTalkStepByStep) {
  // Must come before Launch and the intro: in a headless run the talk moves on without a press,
  // and the checks on each caption would not hold.
  SetHeadless(false);  // a player presses Next
  Launch();
  Rt().LoadScene("introScene");
  IntroManager* intro = IntroManager::Instance();
  ASSERT_NE(intro, nullptr);
  Frames(1);
  EXPECT_FALSE(intro->girl->ActiveSelf());
  EXPECT_FALSE(intro->btnNext->Object().ActiveSelf());

  // Waits for the cut-scene to end, which shows as the Next button appearing. The bound is 400
  // frames, or 20 s, so a stuck cut-scene fails at the next assertion and does not hang the test.
  for (int i = 0; i < 400 && !intro->btnNext->Object().ActiveSelf(); ++i) Frames(1);
  ASSERT_TRUE(intro->btnNext->Object().ActiveSelf());
  EXPECT_NEAR(glm::distance(intro->bike->transform.localPosition, intro->bikeEnd), 0.f, 1e-4f);
  EXPECT_NEAR(glm::distance(intro->girl->transform.localPosition, intro->girlEnd), 0.f, 1e-4f);
  EXPECT_LT(intro->imgMask->alpha, 0.01f);

  // The cut-scene showed the first caption; then each press shows the next, the speakers taking turns.
  struct Step {
    int caption;
    const char* boy;
    const char* girl;
  };
  const Step steps[] = {{0, "Talk", "Idle"}, {1, "Idle", "Talk"}, {2, "Talk", "Idle"}, {3, "Idle", "Talk"}};
  for (const Step& s : steps) {
    // Caption 0 is already up when the button appears, so the first row presses nothing. index
    // points one past the caption on screen: with caption 2 showing it is 3.
    if (s.caption > 0) intro->btnNext->Click();
    EXPECT_EQ(intro->index, s.caption + 1);
    for (int c = 0; c < IntroManager::kCaptionCount; ++c) {
      EXPECT_EQ(intro->txtMove[static_cast<size_t>(c)]->Object().ActiveSelf(), c == s.caption) << s.caption;
    }
    EXPECT_EQ(intro->boyAnimator->CurrentState(), s.boy) << s.caption;
    EXPECT_EQ(intro->girlAnimator->CurrentState(), s.girl) << s.caption;
    Frames(10);
    EXPECT_EQ(Rt().ActiveSceneName(), "introScene");  // nothing moves on without the player
  }

  // The press after the last caption ends the intro. The button is hidden at once, so a second
  // press cannot start the finish again.
  intro->btnNext->Click();
  EXPECT_TRUE(intro->isFinishing);
  EXPECT_FALSE(intro->btnNext->Object().ActiveSelf());
  ASSERT_TRUE(StepUntilScene("mainScene", 1.f));
}

// Menu buttons unblock on real time even while the game is paused, but a stall counts as 0.1 s.
TEST_F(FlowTest, ButtonBlockRunsOnSmartRealTime) {
  Launch();
  Rt().LoadScene("mainScene");
  ASSERT_TRUE(StepUntilScene("menuScene", 1.f));
  ASSERT_NE(MainManager::Instance(), nullptr);

  MenuGlobals::BlockButtons();  // 0.3 s
  Frames(1, 0.5f);              // a long frame counts as a third of a second of game time
  EXPECT_TRUE(MenuGlobals::isButtonsReady);

  UtilityGameplay::PauseGame(false);
  MenuGlobals::BlockButtons();
  // While paused, each 0.5 s frame counts as only 0.1 s. Two frames make 0.2 s, short of the 0.3 s
  // block, and the next two make 0.4 s, past it. Stopping after three would land right on the
  // limit, where rounding decides.
  Frames(2, 0.5f);
  EXPECT_FLOAT_EQ(MainManager::SmartRealTime(), MainManager::kMaxPausedFrame);
  EXPECT_FALSE(MenuGlobals::isButtonsReady);
  Frames(2, 0.5f);
  EXPECT_TRUE(MenuGlobals::isButtonsReady);
  // Keeps the pause from reaching beyond this test.
  UtilityGameplay::ResumeGame();
}

TEST_F(FlowTest, MainManagerSurvivesSceneLoadsAndStaysTheOnlyOne) {
  Launch();
  Rt().LoadScene("mainScene");
  ASSERT_TRUE(StepUntilScene("menuScene", 1.f));
  MainManager* manager = MainManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->firstLaunchSetUp);

  Rt().LoadScene("mainScene");  // once more: the same manager moves on again
  ASSERT_TRUE(StepUntilScene("menuScene", 1.f));
  std::vector<MainManager*> all;
  Rt().FindObjectsOfType(all, true);
  // The second load of mainScene must not leave a second manager behind, and the one that remains
  // must be the first object, not a replacement.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front(), manager);
}

class StartScreenTest : public FlowTest {
 protected:
  // Goes straight to the start screen, past the logo and the loading scene. The result may be
  // null, so callers check it first, and the pointer is good only while menuScene is active.
  StartScreen* Open() {
    Launch();
    Rt().LoadScene("menuScene");
    Frames(1);
    return StartScreen::Instance();
  }
};

TEST_F(StartScreenTest, ChoicesFillTheRunSetUpAndPlayStartsTheRun) {
  StartScreen* s = Open();
  ASSERT_NE(s, nullptr);
  // The button arrays are indexed by enum value, so they have to stay in the order of their enums.
  s->btnModes[static_cast<size_t>(GameMode::Endless)]->Click();
  s->btnTraffic[static_cast<size_t>(DifficultyMode::TwoWay)]->Click();
  s->btnLocations[static_cast<size_t>(Location::Winter)]->Click();
  s->btnTimes[static_cast<size_t>(TimeOfDay::Night)]->Click();
  s->btnPlay->Click();
  EXPECT_EQ(Globals::sceneToBeLoaded, "gameWinterNight");
  ASSERT_TRUE(StepUntilScene("gameWinterNight", 1.f));
  EXPECT_EQ(GameStateManager::gameMode, GameMode::Endless);
  EXPECT_EQ(GameStateManager::difficultyMode, DifficultyMode::TwoWay);

  // The choices were saved: a fresh read gives them back.
  GameStateManager::RestoreInitialValues();
  // The selections were just put back to their initial values, so what is checked next has to come
  // from the store.
  SaveManager::LoadSelections();
  EXPECT_EQ(GameStateManager::gameMode, GameMode::Endless);
  EXPECT_EQ(GameStateManager::location, Location::Winter);
  EXPECT_EQ(GameStateManager::timeOfDay, TimeOfDay::Night);
}

TEST_F(StartScreenTest, CareerRidesTheCurrentMissionsPlace) {
  StartScreen* s = Open();
  ASSERT_NE(s, nullptr);
  // Picks another place in Endless first, so that the return to Career has a player's choice to
  // replace with the mission's own location.
  s->btnModes[static_cast<size_t>(GameMode::Endless)]->Click();
  s->btnLocations[static_cast<size_t>(Location::Desert)]->Click();
  s->btnModes[static_cast<size_t>(GameMode::Career)]->Click();
  const Mission& m = MissionManager::GetSelectedMission();
  EXPECT_EQ(GameStateManager::location, m.location);
  EXPECT_FALSE(s->btnLocations[0]->interactable);
  s->btnLocations[static_cast<size_t>(Location::Winter)]->Click();  // not interactable: no effect
  // Goes round the button, which shows that the handler itself refuses a location in Career and
  // does not rely on interactable.
  s->SelectLocation(Location::Winter);                              // nor through the handler
  EXPECT_EQ(GameStateManager::location, m.location);
  s->btnPlay->Click();
  ASSERT_TRUE(StepUntilScene(UtilityGameplay::RunSceneName(m.location, m.timeOfDay), 1.f));
}

TEST_F(StartScreenTest, BlockedButtonsDoNothing) {
  StartScreen* s = Open();
  ASSERT_NE(s, nullptr);
  const GameMode before = GameStateManager::gameMode;
  MenuGlobals::BlockButtons();
  // The handlers are called directly, so the block has to be checked inside them and not only by
  // the buttons.
  s->SelectMode(GameMode::TimeTrial);
  s->OnPlayClicked();
  EXPECT_EQ(GameStateManager::gameMode, before);
  EXPECT_FALSE(s->hasStartedRun);
  // 0.1 s gives a wrongly started load time to show, and is still within the 0.3 s block.
  Frames(2);
  EXPECT_EQ(Rt().ActiveSceneName(), "menuScene");
}

}  // namespace
