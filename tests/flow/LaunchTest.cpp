// First and later launches, headless: nobody touches the screen unless a test says so.
#include <nlohmann/json.hpp>

#include "core/LogoManager.h"
#include "core/MainManager.h"
#include "flow/FlowFixture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "save/SaveConstants.h"
#include "save/SaveManager.h"

namespace {

using Scenes = std::vector<std::string>;

class LaunchTest : public FlowTest, public ::testing::WithParamInterface<bool> {};

// Whether or not the player agrees, the gift comes once and progress survives the restart; only
// agreement keeps the terms away on the next launch.
TEST_P(LaunchTest, FirstLaunchGivesTheGiftOnceAndTermsStayUntilAgreed) {
  const bool agree = GetParam();
  Launch();
  Frames(1);
  LogoManager* logo = LogoManager::Instance();
  ASSERT_NE(logo, nullptr);
  EXPECT_TRUE(logo->termsShown);
  if (agree) logo->btnConfirm->Click();

  ASSERT_TRUE(StepUntilScene("menuScene"));
  EXPECT_EQ(Visited(), (Scenes{"logoScene", "introScene", "mainScene", "loadingScene", "menuScene"}));
  EXPECT_EQ(PlayerStats::totalCash, LogoManager::kFirstOpenGift);
  EXPECT_EQ(PlayerStats::hasAgreedTerms, agree);
  EXPECT_FALSE(PlayerStats::isFirtsOpen);
  EXPECT_TRUE(Store().HasKey(MainManager::kIntroKey));
  EXPECT_EQ(ControllerStates::steeringType, SteeringType::Buttons);
  EXPECT_EQ(GameStateManager::gameMode, GameMode::Career);

  // Some progress, saved as the end of a run would.
  PlayerStats::level = 4;
  PlayerStats::experience = 1234;
  PlayerStats::totalCash += 500;
  SaveManager::SavePlayerStats();
  Quit();

  Launch();
  Frames(1);
  logo = LogoManager::Instance();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->termsShown, !agree);
  EXPECT_EQ(logo->panelTerms->Object().ActiveSelf(), !agree);
  ASSERT_TRUE(StepUntilScene("menuScene"));  // the logo scene, and its manager, are gone now
  EXPECT_EQ(Visited(), (Scenes{"logoScene", "mainScene", "loadingScene", "menuScene"}));
  EXPECT_EQ(PlayerStats::totalCash, LogoManager::kFirstOpenGift + 500);
  EXPECT_EQ(PlayerStats::level, 4);
  EXPECT_EQ(PlayerStats::experience, 1234);
  EXPECT_EQ(PlayerStats::hasAgreedTerms, agree);
}

INSTANTIATE_TEST_SUITE_P(AgreeOrWait, LaunchTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Agreed" : "ClosedByItself"; });

TEST_F(FlowTest, TermsCountDownAndCloseByThemselvesWithoutAgreement) {
  Launch();
  Frames(1);
  LogoManager* logo = LogoManager::Instance();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->lblCountdown->Text(), "AUTOMATICALLY CLOSES AFTER 10 SECONDS");
  logo->btnBirthMinus->Click();
  logo->btnBirthMinus->Click();
  logo->btnBirthPlus->Click();
  EXPECT_EQ(logo->birth, 1999);
  EXPECT_EQ(logo->lblBirth->Text(), "1999");

  Frames(static_cast<int>(9.5f / kFrame));
  EXPECT_TRUE(logo->isCountdownRunning);
  EXPECT_EQ(logo->lblCountdown->Text(), "AUTOMATICALLY CLOSES AFTER 1 SECONDS");
  Frames(12);  // past 10 s
  EXPECT_FALSE(logo->isCountdownRunning);
  EXPECT_TRUE(logo->hasContinued);
  EXPECT_FALSE(logo->panelTerms->Object().ActiveSelf());
  // A late press on the closed screen records nothing.
  logo->OnConfirmClicked();
  EXPECT_FALSE(PlayerStats::hasAgreedTerms);
  EXPECT_FALSE(SaveHelper::HasKey(SaveConstants::hasAgreedTerms));
  EXPECT_EQ(PlayerStats::name, "Player");
}

// A first launch that is killed after the gift (nothing else flushed) does not pay it again.
TEST_F(FlowTest, GiftIsNotRepeatedAfterAKillRightAfterIt) {
  Launch();
  Frames(1);
  LogoManager::Instance()->btnConfirm->Click();
  ASSERT_TRUE(StepUntilScene("introScene", 10.f));
  Kill();
  Launch();
  ASSERT_TRUE(StepUntilScene("menuScene"));
  EXPECT_EQ(PlayerStats::totalCash, LogoManager::kFirstOpenGift);
  // The intro is a first-open treat: it is not shown again, but the first-launch set-up still runs.
  EXPECT_EQ(Visited(), (Scenes{"logoScene", "mainScene", "loadingScene", "menuScene"}));
  EXPECT_TRUE(Store().HasKey(MainManager::kIntroKey));
}

struct RemoteCase {
  const char* name;
  int canShowIntro;
  int playGameAfterIntro;
  Scenes expected;
};

class RemoteSwitchTest : public FlowTest, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(RemoteSwitchTest, FirstLaunchFollowsTheRemoteSwitches) {
  const RemoteCase& c = GetParam();
  Store().SetInt(RemoteDefaults::kCanShowIntroKey, c.canShowIntro);
  Store().SetInt(RemoteDefaults::kPlayGameAfterIntroKey, c.playGameAfterIntro);
  Launch();
  ASSERT_TRUE(StepUntilScene(c.expected.back()));
  EXPECT_EQ(Visited(), c.expected);
  EXPECT_EQ(GameStateManager::gameMode, GameMode::Career);
}

// The opening career mission rides the city at noon.
INSTANTIATE_TEST_SUITE_P(
    Switches, RemoteSwitchTest,
    ::testing::Values(
        RemoteCase{"NoIntro", 0, 0, {"logoScene", "mainScene", "loadingScene", "menuScene"}},
        RemoteCase{"IntroThenMission", 1, 1, {"logoScene", "introScene", "mainScene", "loadingScene", "gameCityDay"}},
        RemoteCase{"StraightIntoMission", 0, 1, {"logoScene", "mainScene", "loadingScene", "gameCityDay"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FlowTest, DefaultsShowTheIntroAndGoToTheMenu) {
  EXPECT_EQ(RemoteDefaults::CanShowIntro(), 1);
  EXPECT_EQ(RemoteDefaults::PlayGameAfterIntro(), 0);
}

TEST_F(FlowTest, ReportNamesTheSceneAndThePlayersProgress) {
  Launch();
  ASSERT_TRUE(StepUntilScene("menuScene"));
  nlohmann::json report;
  Rt().ForEachComponent([&](engine::Component& c) { c.WriteReport(report); });
  EXPECT_EQ(report["flow"]["scene"], "menuScene");
  EXPECT_EQ(report["flow"]["scenesVisited"].size(), 5u);
  EXPECT_EQ(report["player"]["totalCash"], LogoManager::kFirstOpenGift);
  EXPECT_EQ(report["player"]["level"], 1);
  EXPECT_EQ(report["player"]["experienceToNextLevel"], 5330);
  EXPECT_EQ(report["player"]["hasAgreedTerms"], false);
}

}  // namespace
