/*
 * Builds localised texts by looking up a key and filling its placeholders with formatted numbers.
 * Each lookup goes through Install, so the table is ready whichever accessor runs first. The
 * accessors below are mostly one Get inside one Fill, and differ in the key, the argument order
 * and the number format. The only state kept here is the speed unit callback, which the shorter
 * distance accessor consults.
 */
#include "text/LanguageHelper.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/Localization.h"
#include "text/BuiltinTexts.h"

namespace lanesplit {
namespace {

// Null until SetSpeedUnitSource installs a callback; distances are then shown in kilometres.
bool (*speedUnitIsMiles)() = nullptr;

// The searched text must not be empty, since an empty match would be found again without end.
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
  size_t at = 0;
  while ((at = s.find(what, at)) != std::string::npos) {
    s.replace(at, what.size(), with);
    // Continues after the inserted text, so a replacement that itself contains the placeholder is
    // not expanded again.
    at += with.size();
  }
}

std::string Int(int64_t v) { return std::to_string(v); }

}  // namespace

// Runs on every lookup, so the built-in texts are passed on only while none are registered, and
// before the table is loaded.
void LanguageHelper::Install() {
  if (!engine::Localization::HasBuiltin()) engine::Localization::SetBuiltin(BuiltinEnglishTexts());
  engine::Localization::EnsureLoaded();
}

std::string LanguageHelper::Get(std::string_view key) {
  Install();
  return engine::Localization::Get(key);
}

// The bounds check guards the name array; the name found is itself a key, so game mode 1 looks up
// "Endless".
std::string LanguageHelper::EnumText(const EnumNames& names, int value) {
  if (value < 0 || value >= names.count) return {};
  return Get(names.names[value]);
}

std::string LanguageHelper::Fill(std::string_view text, std::string_view a, std::string_view b, std::string_view c) {
  std::string out(text);
  ReplaceAll(out, "%1", a);
  // A null data pointer marks an argument that was not passed. An empty std::string has a non-null
  // pointer, so it does replace its placeholder, with nothing.
  if (b.data() != nullptr) ReplaceAll(out, "%2", b);
  if (c.data() != nullptr) ReplaceAll(out, "%3", c);
  return out;
}

std::string LanguageHelper::Grouped(int64_t value) {
  const bool negative = value < 0;
  // Work on the magnitude as unsigned so the most negative value is safe.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  // Length of the first group. For 25000 it is 2, so a comma precedes index 2 and gives "25,000";
  // for 100000 it is 3, never 0, which keeps a comma from leading.
  const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i >= lead && (i - lead) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string LanguageHelper::Plain(double value) {
  if (!std::isfinite(value)) return "0";
  // The tolerance lets a value such as 2.9999999999 print as "3"; the upper limit keeps the
  // rounded value well within int64_t.
  if (std::abs(value - std::round(value)) < 1e-9 && std::abs(value) < 9e15) {
    return std::to_string(static_cast<int64_t>(std::llround(value)));
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", value);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // 2.5 is printed as "2.50" and trimmed to "2.5"; 3.001 becomes "3.00", loses its zeros and then
  // the bare point, leaving "3".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Unlike Plain, keeps the decimal of a whole number: 2 gives "2.0".
std::string LanguageHelper::OneDecimal(double value) {
  if (!std::isfinite(value)) return "0.0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", value);
  return buf;
}

void LanguageHelper::SetSpeedUnitSource(bool (*isMiles)()) { speedUnitIsMiles = isMiles; }

std::string LanguageHelper::GetLevelUpRewardDescText(int level) { return Fill(Get("LevelUpDesc"), Int(level)); }
std::string LanguageHelper::GetTotalKeysText(int totalKeys) { return Fill(Get("TotalKeys"), Int(totalKeys)); }
std::string LanguageHelper::GetMissionCompleteEarlyText(int seconds) { return Fill(Get("Complete_Early"), Int(seconds)); }

// The seconds fill %1 and the count %2, although the key names Y first; the combo and distance
// texts use the same order.
std::string LanguageHelper::GetMissionOvertakeText(int seconds, int count) {
  return Fill(Get("Y_Overtakes_in_X_Secs"), Int(seconds), Int(count));
}

std::string LanguageHelper::GetMissionMaxComboText(int seconds, int combo) {
  return Fill(Get("Y_MaxCombo_in_X_Secs"), Int(seconds), Int(combo));
}

std::string LanguageHelper::GetMissionDistanceText(int seconds, double km) {
  return GetMissionDistanceText(seconds, km, speedUnitIsMiles && speedUnitIsMiles());
}

// Miles have their own text, and the factor is applied here: 5 km gives "3.1" in miles and "5" in
// kilometres.
std::string LanguageHelper::GetMissionDistanceText(int seconds, double km, bool miles) {
  if (miles) return Fill(Get("Y_Distance_in_X_Secs_Miles"), Int(seconds), OneDecimal(km * kMilesPerKm));
  return Fill(Get("Y_Distance_in_X_Secs"), Int(seconds), Plain(km));
}

// The amounts in the unlock messages are grouped, while awards and cloud totals use plain digits.
std::string LanguageHelper::GetMessageUnlockNeedCashText(int64_t needed) {
  return Fill(Get("MessageUnlockNeedCash"), Grouped(needed));
}
std::string LanguageHelper::GetMessageUnlockNeedGoldText(int64_t needed) {
  return Fill(Get("MessageUnlockNeedGold"), Grouped(needed));
}
std::string LanguageHelper::GetMessageUnlockNeedKeyAndCashText(int64_t needed) {
  return Fill(Get("MessageUnlockNeedKeyAndCash"), Grouped(needed));
}
std::string LanguageHelper::GetMessageUnlockNeedKeyAndGoldText(int64_t needed) {
  return Fill(Get("MessageUnlockNeedKeyAndGold"), Grouped(needed));
}
std::string LanguageHelper::GetRequireLevelText(int level) { return Fill(Get("RequireLevel"), Int(level)); }
std::string LanguageHelper::GetMissionXText(int missionNumber) { return Fill(Get("MissionX"), Int(missionNumber)); }
std::string LanguageHelper::GetAwardCashText(int64_t cash) { return Fill(Get("AwardCash"), Int(cash)); }
std::string LanguageHelper::GetAwardGoldText(int64_t gold) { return Fill(Get("AwardGold"), Int(gold)); }
std::string LanguageHelper::GetPowerNeededText(double power) { return Fill(Get("PowerNeeded"), Plain(power)); }
std::string LanguageHelper::GetPowerRecommendedText(double power) { return Fill(Get("PowerRecommended"), Plain(power)); }
std::string LanguageHelper::GetCloudDateText(std::string_view date) { return Fill(Get("CloudDate"), date); }
std::string LanguageHelper::GetCloudTotalCashText(int64_t totalCash) { return Fill(Get("CloudTotalCash"), Int(totalCash)); }
std::string LanguageHelper::GetCloudTotalGoldText(int64_t totalGold) { return Fill(Get("CloudTotalGold"), Int(totalGold)); }
std::string LanguageHelper::GetCloudUnlockedBikesText(int count) { return Fill(Get("CloudUnlockedBikes"), Int(count)); }

// Placeholder order is cash, gold, bikes; a translation may move the placeholders but not renumber
// them.
std::string LanguageHelper::GetCloudSummaryText(int64_t totalCash, int64_t totalGold, int unlockedBikeCount) {
  return Fill(Get("CloudSummarySmallLetters"), Int(totalCash), Int(totalGold), Int(unlockedBikeCount));
}

std::string LanguageHelper::GetMessageSkipMissionText(int64_t gold) { return Fill(Get("MessageSkipMission"), Int(gold)); }

}  // namespace lanesplit
