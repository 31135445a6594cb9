// Every text the game's code composes at run time, in the current language: one accessor per
// text, each a lookup of a fixed key in the localisation table (platform/ui/Localization.h),
// with placeholders %1, %2, %3 filled in order where the text carries numbers or names. The
// accessors keep no state; a key missing from the table shows as the key itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lanesplit {

class LanguageHelper {
 public:
  // Registers the built-in English texts and loads the table file, once. Every accessor does this
  // on first use; the start-up code calls it early so the first screen is already localised.
  static void Install();

  // --- lookups
  static std::string Get(std::string_view key);
  // A key the caller composes (the career menu: "NewBike"/"Upgrade" + "Needed"/"Recommended").
  static std::string GetTextFromKey(std::string_view key) { return Get(key); }

  // --- the names of enum values, looked up by the value's name. Pass the game's enums
  // (GameMode, DifficultyMode, Location, TimeOfDay, GraphicsQuality); values out of range give "".
  template <typename E>
  static std::string GetGameModeText(E mode) { return EnumText(kGameModes, static_cast<int>(mode)); }
  template <typename E>
  static std::string GetDifficultyModeText(E mode) { return EnumText(kDifficultyModes, static_cast<int>(mode)); }
  template <typename E>
  static std::string GetLocationText(E location) { return EnumText(kLocations, static_cast<int>(location)); }
  template <typename E>
  static std::string GetTimeOfDayText(E time) { return EnumText(kTimesOfDay, static_cast<int>(time)); }
  template <typename E>
  static std::string GetGraphicsQualityText(E quality) { return EnumText(kGraphicsQualities, static_cast<int>(quality)); }

  // The seconds mark of the HUD timer; not looked up.
  static std::string GetFirstLetterOfSecondText() { return "S"; }

  // --- plain texts
  static std::string GetEveningText() { return Get("Evening"); }
  static std::string GetNightText() { return Get("Night"); }
  static std::string GetGoText() { return Get("Go"); }
  static std::string GetNextText() { return Get("Next"); }
  static std::string GetPlayText() { return Get("Play"); }
  static std::string GetOkShortText() { return Get("OkShort"); }
  static std::string GetOkText() { return Get("Ok"); }
  static std::string GetInspectText() { return Get("Inspect"); }
  static std::string GetYesText() { return Get("Yes"); }
  static std::string GetBuyText() { return Get("Buy"); }
  static std::string GetUnlockText() { return Get("Unlock"); }
  static std::string GetMissionFinishInTimeText() { return Get("Finish_in_Time"); }
  static std::string GetProgressText() { return Get("Progress"); }
  static std::string GetDistanceLeftText() { return Get("DistanceLeft"); }
  static std::string GetComboLeftText() { return Get("ComboLeft"); }
  static std::string GetOvertakesLeftText() { return Get("OvertakesLeft"); }
  static std::string GetMessageQuitText() { return Get("MessageQuit"); }
  static std::string GetMessageApplyColorText() { return Get("MessageApplyColor"); }
  static std::string GetMessageUnlockNeedKeyText() { return Get("MessageUnlockNeedKey"); }
  static std::string GetMessageUnlockKeyFreeText() { return Get("MessageUnlockKeyFree"); }
  static std::string GetMessage_GGS_ErrorText() { return Get("Message_GGS_Error"); }
  static std::string GetMessage_GGS_Error_ShortText() { return Get("Message_GGS_Error_Short"); }
  static std::string GetMessageWatchVideoText() { return Get("MessageWatchVideo"); }
  static std::string GetMessageMissionsCompletedText() { return Get("MessageMissionsCompleted"); }
  static std::string GetQuitText() { return Get("Quit"); }
  static std::string GetFeatureUnlockedText() { return Get("FeatureUnlocked"); }
  static std::string GetFeatureReadyForSaleText() { return Get("FeatureReadyForSale"); }
  static std::string GetBikeReadyForSaleText() { return Get("BikeReadyForSale"); }
  static std::string GetFeatureWheelieText() { return Get("FeatureWheelie"); }
  static std::string GetFeatureLookText() { return Get("FeatureLook"); }
  static std::string GetFeatureHornText() { return Get("FeatureHorn"); }
  static std::string GetCrashedText() { return Get("Crashed"); }
  static std::string GetTimeIsUpText() { return Get("TimeIsUp"); }
  static std::string GetHighScoreText() { return Get("HighScore"); }
  static std::string GetMissionCompletedText() { return Get("MissionCompleted"); }
  static std::string GetMissionText() { return Get("Mission"); }
  static std::string GetFacebookLikeDescText() { return Get("FacebookLikeDesc"); }
  static std::string GetInstagramFollowDescText() { return Get("InstagramFollowDesc"); }
  static std::string GetYoutubeSubscribeDescText() { return Get("YoutubeSubscribeDesc"); }
  static std::string GetWatchVideoDescCashText() { return Get("WatchVideoDescCash"); }
  static std::string GetWatchVideoDescGoldText() { return Get("WatchVideoDescGold"); }
  static std::string GetAlreadyAwardedText() { return Get("AlreadyAwarded"); }
  static std::string GetWatchLaterText() { return Get("WatchLater"); }
  static std::string GetWatchText() { return Get("Watch"); }
  static std::string GetVideoFailText() { return Get("VideoFail"); }
  static std::string GetGameCenterText() { return Get("GameCenter"); }
  static std::string GetGooglePlayText() { return Get("GooglePlay"); }
  static std::string GetSocialText() { return Get("Social"); }
  static std::string GetGuestText() { return Get("Guest"); }
  static std::string GetEndlessText() { return Get("Endless"); }
  static std::string GetTimeTrialText() { return Get("TimeTrial"); }
  static std::string GetOneWayText() { return Get("OneWay"); }
  static std::string GetTwoWayText() { return Get("TwoWay"); }
  static std::string GetComingSoonText() { return Get("ComingSoon"); }
  static std::string GetTakenText() { return Get("Taken"); }
  static std::string GetDailyBonusReadySmallLettersText() { return Get("DailyBonusReadySmallLetters"); }
  static std::string GetGettingRustySmallLettersText() { return Get("GettingRustySmallLetters"); }
  static std::string GetMissedYouSmallLettersText() { return Get("MissedYouSmallLetters"); }
  static std::string GetCloudText() { return Get("Cloud"); }
  static std::string GetLocalText() { return Get("Local"); }
  static std::string GetSaveText() { return Get("Save"); }
  static std::string GetLoadText() { return Get("Load"); }
  static std::string GetDeleteText() { return Get("Delete"); }
  static std::string GetCloudLoadWarningText() { return Get("CloudLoadWarning"); }
  static std::string GetCloudSaveWarningText() { return Get("CloudSaveWarning"); }
  static std::string GetCloudDeleteWarningText() { return Get("CloudDeleteWarning"); }
  static std::string GetCloudLoadSuccessText() { return Get("CloudLoadSuccess"); }
  static std::string GetCloudSaveSuccessText() { return Get("CloudSaveSuccess"); }
  static std::string GetCloudDeleteSuccessText() { return Get("CloudDeleteSuccess"); }
  static std::string GetCloudLoadFailText() { return Get("CloudLoadFail"); }
  static std::string GetCloudSaveFailText() { return Get("CloudSaveFail"); }
  static std::string GetCloudDeleteFailText() { return Get("CloudDeleteFail"); }
  static std::string GetCloudNoDataText() { return Get("CloudNoData"); }
  static std::string GetSkipMissionText() { return Get("SkipMission"); }

  // --- texts with placeholders (numbers as plain digits unless "grouped": 25000 -> "25,000")
  static std::string GetLevelUpRewardDescText(int level);
  static std::string GetTotalKeysText(int totalKeys);
  static std::string GetMissionCompleteEarlyText(int seconds);
  static std::string GetMissionOvertakeText(int seconds, int count);
  static std::string GetMissionMaxComboText(int seconds, int combo);
  // The distance in km; shown in miles (× 0.621371, one decimal) when the speed unit is miles.
  static std::string GetMissionDistanceText(int seconds, double km);
  static std::string GetMissionDistanceText(int seconds, double km, bool miles);
  static std::string GetMessageUnlockNeedCashText(int64_t needed);
  static std::string GetMessageUnlockNeedGoldText(int64_t needed);
  static std::string GetMessageUnlockNeedKeyAndCashText(int64_t needed);
  static std::string GetMessageUnlockNeedKeyAndGoldText(int64_t needed);
  static std::string GetRequireLevelText(int level);
  static std::string GetMissionXText(int missionNumber);
  static std::string GetAwardCashText(int64_t cash);
  static std::string GetAwardGoldText(int64_t gold);
  static std::string GetPowerNeededText(double power);
  static std::string GetPowerRecommendedText(double power);
  static std::string GetCloudDateText(std::string_view date);
  static std::string GetCloudTotalCashText(int64_t totalCash);
  static std::string GetCloudTotalGoldText(int64_t totalGold);
  static std::string GetCloudUnlockedBikesText(int unlockedBikeCount);
  static std::string GetCloudSummaryText(int64_t totalCash, int64_t totalGold, int unlockedBikeCount);
  static std::string GetMessageSkipMissionText(int64_t gold);

  // Where the distance accessor learns the speed unit (the run settings install it; km until then).
  static void SetSpeedUnitSource(bool (*isMiles)());

  // --- formatting, shared with the HUD
  static constexpr double kMilesPerKm = 0.621371;
  // Replaces every "%1" with a, then every "%2" in the result with b, then "%3" with c; an
  // empty-view argument past the first leaves its placeholder alone.
  static std::string Fill(std::string_view text, std::string_view a, std::string_view b = {}, std::string_view c = {});
  static std::string Grouped(int64_t value);  // thousands separated by ',' ("{0:#,###0}")
  static std::string Plain(double value);     // whole numbers without decimals, else up to two
  static std::string OneDecimal(double value);  // "F1"

 private:
  struct EnumNames {
    const char* const* names;
    int count;
  };
  static constexpr const char* kGameModeNames[] = {"Career", "Endless", "TimeTrial", "Relax"};
  static constexpr const char* kDifficultyNames[] = {"OneWay", "TwoWay"};
  static constexpr const char* kLocationNames[] = {"Highway", "Desert", "City", "Winter"};
  static constexpr const char* kTimeOfDayNames[] = {"Noon", "Evening", "Night"};
  static constexpr const char* kQualityNames[] = {"High", "Medium", "Low"};
  static constexpr EnumNames kGameModes{kGameModeNames, 4};
  static constexpr EnumNames kDifficultyModes{kDifficultyNames, 2};
  static constexpr EnumNames kLocations{kLocationNames, 4};
  static constexpr EnumNames kTimesOfDay{kTimeOfDayNames, 3};
  static constexpr EnumNames kGraphicsQualities{kQualityNames, 3};
  static std::string EnumText(const EnumNames& names, int value);
};

}  // namespace lanesplit
