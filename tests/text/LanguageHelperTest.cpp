/*
 * Checks the text helper on top of the localisation table: placeholder filling, distance units,
 * number formatting, lookup by key or enum, and switching language. The language, the table and
 * the speed unit source are static state, so the fixture installs the texts and selects English
 * before a test, then selects English again and clears the unit source after it. The test that
 * loads a small table of its own has to reset and reinstall the texts itself.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/Localization.h"
#include "text/LanguageHelper.h"

namespace {

using engine::Localization;
using lanesplit::LanguageHelper;

// These enums are private to the test, and scoped enums do not convert to int, so the helper's
// getters must accept an enum type they have not seen declared.
enum class GameMode { Career = 0, Endless = 1, TimeTrial = 2, Relax = 3 };
enum class TimeOfDay { Noon = 0, Evening = 1, Night = 2 };

class LanguageHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageHelper::Install();
    Localization::SetLanguage("English");
  }
  void TearDown() override {
    Localization::SetLanguage("English");
    LanguageHelper::SetSpeedUnitSource(nullptr);
  }
};

TEST_F(LanguageHelperTest, PlaceholdersAreFilledFromTheTable) {
  EXPECT_EQ(LanguageHelper::GetMissionDistanceText(60, 5, false), "Ride 5 km in 60 seconds");
  // 5 km is about 3.107 miles, shown with one decimal as 3.1, while the kilometre text prints a
  // plain 5.
  EXPECT_EQ(LanguageHelper::GetMissionDistanceText(60, 5, true), "Ride 3.1 miles in 60 seconds");
  EXPECT_EQ(LanguageHelper::GetMessageUnlockNeedCashText(25000), "You need 25,000 cash to unlock this.");
  EXPECT_EQ(LanguageHelper::GetMissionOvertakeText(45, 20), "Overtake 20 cars in 45 seconds");
  EXPECT_EQ(LanguageHelper::GetCloudSummaryText(1200, 30, 4), "1200 cash, 30 gold, 4 bikes");
  EXPECT_EQ(LanguageHelper::GetMissionXText(12), "Mission 12");
  EXPECT_EQ(LanguageHelper::GetCloudDateText("2024-05-01"), "Saved on 2024-05-01");
  EXPECT_EQ(LanguageHelper::GetPowerNeededText(152.5), "Power needed: 152.5");
  EXPECT_EQ(LanguageHelper::GetFirstLetterOfSecondText(), "S");
}

TEST_F(LanguageHelperTest, TheSpeedUnitSettingPicksMiles) {
  // With the third argument left out, the unit comes from this callback.
  LanguageHelper::SetSpeedUnitSource([] { return true; });
  EXPECT_EQ(LanguageHelper::GetMissionDistanceText(60, 5), "Ride 3.1 miles in 60 seconds");
  LanguageHelper::SetSpeedUnitSource([] { return false; });
  EXPECT_EQ(LanguageHelper::GetMissionDistanceText(60, 2.5), "Ride 2.5 km in 60 seconds");
}

// Fill works in passes: "%1 %2 %3" becomes "a%2 %2 %3", then "ab%3 b%3 %3", then "abc bc c".
TEST_F(LanguageHelperTest, EveryPlaceholderIsReplacedAndInOrder) {
  // The table text itself is data; a test row shows that a repeated %1 is filled everywhere.
  ASSERT_TRUE(Localization::LoadFromText("Key,English\nLevelUpDesc,Level %1! Level %1 is yours.\n", "test"));
  EXPECT_EQ(LanguageHelper::GetLevelUpRewardDescText(7), "Level 7! Level 7 is yours.");
  Localization::Reset();
  LanguageHelper::Install();
  // A value carrying the next placeholder is replaced again by the following step.
  EXPECT_EQ(LanguageHelper::Fill("%1 %2 %3", "a%2", "b%3", "c"), "abc bc c");
  EXPECT_EQ(LanguageHelper::Fill("no placeholders", "x", "y", "z"), "no placeholders");
}

TEST_F(LanguageHelperTest, NumbersAreGroupedAndRounded) {
  struct Case {
    int64_t value;
    const char* grouped;
  };
  for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{25000, "25,000"},
                        Case{1234567, "1,234,567"}, Case{-1500, "-1,500"}}) {
    EXPECT_EQ(LanguageHelper::Grouped(c.value), c.grouped) << c.value;
  }
  // OneDecimal keeps a trailing zero, so 3 gives "3.0", while Plain turns 5 into "5".
  EXPECT_EQ(LanguageHelper::OneDecimal(5 * LanguageHelper::kMilesPerKm), "3.1");
  EXPECT_EQ(LanguageHelper::OneDecimal(3), "3.0");
  EXPECT_EQ(LanguageHelper::Plain(5), "5");
  EXPECT_EQ(LanguageHelper::Plain(0.25), "0.25");
}

TEST_F(LanguageHelperTest, KeysComeBackUnchangedWhenMissingAndEnumsByName) {
  EXPECT_EQ(LanguageHelper::GetTextFromKey("NoSuchText_42"), "NoSuchText_42");
  EXPECT_EQ(LanguageHelper::GetTextFromKey(std::string("NewBike") + "Needed"), "You need a stronger bike for this mission!");
  EXPECT_EQ(LanguageHelper::GetGameModeText(GameMode::Relax), "Police Chase");
  EXPECT_EQ(LanguageHelper::GetTimeOfDayText(TimeOfDay::Night), LanguageHelper::GetNightText());
  EXPECT_EQ(LanguageHelper::GetLocationText(2), "City");
  // An index without a quality level gives an empty string, unlike a missing key, which comes back
  // as itself.
  EXPECT_EQ(LanguageHelper::GetGraphicsQualityText(7), "");
  EXPECT_EQ(LanguageHelper::GetDifficultyModeText(1), "Two-Way");
}

TEST_F(LanguageHelperTest, TextsFollowTheCurrentLanguage) {
  Localization::SetLanguage("German");
  EXPECT_EQ(LanguageHelper::GetGoText(), "LOS!");
  // The thousands separator stays a comma in German: grouping does not follow the language.
  EXPECT_EQ(LanguageHelper::GetMessageUnlockNeedGoldText(1500), "Du brauchst 1,500 Gold, um das freizuschalten.");
  Localization::SetLanguage("Japanese");
  EXPECT_EQ(LanguageHelper::GetMissionXText(3), "ミッション3");
  Localization::SetLanguage("Hindi");  // not in the table: English
  EXPECT_EQ(LanguageHelper::GetGuestText(), "Guest");
}

}  // namespace
