/*
 * Copies progress, settings and selections between the game's global state and the keyed store
 * behind SaveHelper. A load method replaces the globals with stored values, or with a default
 * where an item is absent; its save counterpart writes the same keys back. Saving changes only the
 * store: the flush to disc happens in SaveAllGameData, which SaveLevelTrack also calls, so a
 * caller saves its groups first and flushes afterwards. Load a group before saving it, otherwise
 * the globals' initial values replace what was stored. InstallHooks hands three of these methods
 * to other modules as function pointers.
 */
#include "save/SaveManager.h"

#include <array>

#include "audio/AudioManager.h"
#include "bike/MotorManager.h"
#include "core/ControllerStates.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "core/Mission.h"
#include "menu/LockInfo.h"
#include "platform/input/Input.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Localization.h"
#include "save/PlayerStats.h"
#include "save/SaveConstants.h"
#include "save/SaveHelper.h"

namespace {

using K = SaveConstants;

// An enumeration stored as its number; a number outside first … last loads as the default.
template <typename E>
E LoadEnum(std::string_view key, E defaultValue, E first, E last) {
  // The default takes the same path as a stored number, so it should itself lie within first …
  // last; otherwise an absent item would log the warning too.
  const int32_t value = SaveHelper::LoadInt(key, static_cast<int32_t>(defaultValue));
  // Both bounds are inclusive and are tested before the cast, so callers never receive an
  // enumerator outside the range. With bounds 0 and 2, a stored 3 or -1 gives the default.
  if (value < static_cast<int32_t>(first) || value > static_cast<int32_t>(last)) {
    engine::Log::Warn("save item {} holds {}, which is no valid choice; using its default", key, value);
    return defaultValue;
  }
  return static_cast<E>(value);
}

// Only the number is stored, so renumbering or reordering an enumeration changes what existing
// saves mean. New enumerators belong at the end, with the last bound raised in the matching
// LoadEnum call.
template <typename E>
void SaveEnum(std::string_view key, E value) {
  SaveHelper::SaveInt(key, static_cast<int32_t>(value));
}

// Today at 03:00 local time: the first moment a daily reward can be due.
DateTime TodayAtThree() { return DateTime::Today().AddHours(3); }

// The lock flags in the order they are saved.
struct LockItem {
  // A view, not a copy: the characters it refers to must live as long as the static table.
  std::string_view key;
  // Points straight at the global flag, so loading through the table changes the game state
  // itself.
  bool* flag;
};
const std::array<LockItem, 12>& LockItems() {
  // The 12 must match the number of rows. One row too many does not compile; one too few leaves a
  // last item with an empty key and a null flag, which the load and save loops would dereference.
  static const std::array<LockItem, 12> items = {{
      {K::tutModeOwned, &LockInfo::tutModeOwned},
      {K::highwayEveningOwned, &LockInfo::highwayEveningOwned},
      {K::highwayNightOwned, &LockInfo::highwayNightOwned},
      {K::desertNoonOwned, &LockInfo::desertNoonOwned},
      {K::desertEveningOwned, &LockInfo::desertEveningOwned},
      {K::desertNightOwned, &LockInfo::desertNightOwned},
      {K::cityNoonOwned, &LockInfo::cityNoonOwned},
      {K::cityEveningOwned, &LockInfo::cityEveningOwned},
      {K::cityNightOwned, &LockInfo::cityNightOwned},
      {K::winterNoonOwned, &LockInfo::winterNoonOwned},
      {K::winterEveningOwned, &LockInfo::winterEveningOwned},
      {K::winterNightOwned, &LockInfo::winterNightOwned},
  }};
  return items;
}

// One "already shown" flag and its save key. LoadTutorials and SaveTutorials walk the same table,
// so a new tutorial needs just one row here to be both loaded and saved.
struct TutorialItem {
  std::string_view key;
  bool* flag;
};
const std::array<TutorialItem, 10>& TutorialItems() {
  // As with the lock table, the array size has to follow the number of rows, because an unfilled
  // element would hold a null flag.
  static const std::array<TutorialItem, 10> items = {{
      {K::everShownTutorialProfile, &PlayerStats::everShownTutorialProfile},
      {K::everShownTutorialCloud, &PlayerStats::everShownTutorialCloud},
      {K::everShownTutorialPowerUpgradeOnMission, &PlayerStats::everShownTutorialPowerUpgradeOnMission},
      {K::everShownTutorialCareer, &PlayerStats::everShownTutorialCareer},
      {K::everShownTutorialThrottle, &PlayerStats::everShownTutorialThrottle},
      {K::everShownTutorialBrake, &PlayerStats::everShownTutorialBrake},
      {K::everShownTutorialTimeLeft, &PlayerStats::everShownTutorialTimeLeft},
      {K::everShownTutorialHighSpeed, &PlayerStats::everShownTutorialHighSpeed},
      {K::everShownTutorialWheelie, &PlayerStats::everShownTutorialWheelie},
      {K::everShownTutorialOvertake, &PlayerStats::everShownTutorialOvertake},
  }};
  return items;
}

// The glove list must hold one entry per glove before it is loaded; a list of another length is
// rebuilt as a fresh one (glove 0 owned) rather than indexed past its end.
void EnsureGloveList() {
  // A negative count is treated as 0; cast to size_t further down it would become an enormous
  // length.
  const int count = Globals::gloveCount < 0 ? 0 : Globals::gloveCount;
  // A list of the right length is left untouched, so ownership already in memory survives repeated
  // calls.
  if (static_cast<int>(Globals::gloveOwningList.size()) == count) return;
  // An empty list is the normal state before the first load, so only a non-empty list of the wrong
  // length is worth a warning.
  if (!Globals::gloveOwningList.empty()) {
    engine::Log::Warn("glove list holds {} entries for {} gloves; starting it afresh",
                      Globals::gloveOwningList.size(), count);
  }
  Globals::gloveOwningList.assign(static_cast<size_t>(count), false);
  // With no gloves there is no element 0 to mark as owned, hence the guard.
  if (count > 0) Globals::gloveOwningList[0] = true;
}

}  // namespace

// ---------------------------------------------------------------- keys

std::string SaveManager::MotorKey(std::string_view baseKey, int uniqueId) {
  // The id follows the base key with no separator, so no base key may equal another one plus
  // digits: "x" with id 12 and "x1" with id 2 would both give "x12".
  return std::string(baseKey) + std::to_string(uniqueId);
}

// Glove items are keyed by position in the list, so reordering the gloves would hand a saved
// ownership to a different glove.
std::string SaveManager::GloveKey(int gloveIndex) { return std::string(K::gloveIsOwned) + std::to_string(gloveIndex); }

// The underscores keep the two numbers apart. Group 1, mission 12 ends in "_1_12" and group 11,
// mission 2 ends in "_11_2"; run together, both would end in "112".
std::string SaveManager::MissionKey(std::string_view baseKey, int group, int mission) {
  return std::string(baseKey) + "_" + std::to_string(group) + "_" + std::to_string(mission);
}

// Key of the per-group marker that SaveMissions sets and LoadMissions tests before it reads
// anything else of that group.
std::string SaveManager::MissionsEverSavedKey(int group) {
  return std::string(K::missionsEverSaved) + std::to_string(group);
}

// ---------------------------------------------------------------- settings

GraphicsQuality SaveManager::DefaultGraphicsQuality(int screenHeightPixels) {
  // Boundaries: 1080 gives High, 1079 and 500 give Medium, 499 gives Low.
  if (screenHeightPixels >= 1080) return GraphicsQuality::High;
  if (screenHeightPixels < 500) return GraphicsQuality::Low;
  return GraphicsQuality::Medium;
}

void SaveManager::LoadSettings() {
  // Without a running engine no audio manager is created and the four audio items are skipped; the
  // remaining settings load regardless.
  if (AudioManager* audio = engine::Runtime::Current() ? &AudioManager::GetOrCreate() : nullptr) {
    audio->SetMusicMute(SaveHelper::LoadBool(K::musicMute, false));
    audio->SetSfxMute(SaveHelper::LoadBool(K::sfxMute, false));
    audio->SetMusicVolume(SaveHelper::LoadFloat(K::musicVolume, 0.7f));
    audio->SetSfxVolume(SaveHelper::LoadFloat(K::sfxVolume, 0.7f));
  }
  Globals::driveOnLeft = SaveHelper::LoadBool(K::driveOnLeft, false);
  Globals::showWeatherEffects = SaveHelper::LoadBool(K::showWeatherEffects, true);
  Globals::showBloodEffects = SaveHelper::LoadBool(K::showBloodEffects, false);
  GameStateManager::trafficDensityForRelaxMode = SaveHelper::LoadInt(K::trafficDensityForRelaxMode, 30);
  Globals::speedUnit = LoadEnum(K::speedUnit, SpeedUnit::Kmh, SpeedUnit::Kmh, SpeedUnit::Mph);
  // The screen height only supplies the default. A valid stored choice wins, even if the game now
  // runs on a different screen.
  const GraphicsQuality quality = DefaultGraphicsQuality(engine::Input::ScreenSize().y);
  // High is the first bound and Low the last, so this enumeration's numbers rise as quality falls.
  Globals::graphicsQuality = LoadEnum(K::graphics, quality, GraphicsQuality::High, GraphicsQuality::Low);
  // Has to follow the assignment above, since it is called to act on the quality just loaded.
  Globals::AdjustGraphicsQuality();
}

void SaveManager::SaveSettings() {
  // Unlike LoadSettings, this never creates the audio manager. When there is none, the audio items
  // already in the store keep their values.
  if (const AudioManager* audio = AudioManager::Instance()) {
    SaveHelper::SaveBool(K::musicMute, audio->musicMute);
    SaveHelper::SaveBool(K::sfxMute, audio->sfxMute);
    SaveHelper::SaveFloat(K::musicVolume, audio->musicVolume);
    SaveHelper::SaveFloat(K::sfxVolume, audio->sfxVolume);
  }
  SaveHelper::SaveBool(K::driveOnLeft, Globals::driveOnLeft);
  SaveHelper::SaveBool(K::showWeatherEffects, Globals::showWeatherEffects);
  SaveHelper::SaveBool(K::showBloodEffects, Globals::showBloodEffects);
  SaveEnum(K::graphics, Globals::graphicsQuality);
  SaveEnum(K::speedUnit, Globals::speedUnit);
  SaveHelper::SaveInt(K::trafficDensityForRelaxMode, GameStateManager::trafficDensityForRelaxMode);
}

// ---------------------------------------------------------------- language

std::string SaveManager::LanguageForSystemLanguage(std::string_view systemLanguage) {
  // English is not listed because it is the fallback. Names must match exactly, including case:
  // "German" returns "German", while "german" or "Finnish" returns "English".
  static constexpr std::array<std::string_view, 17> kDetected = {
      "Chinese", "Danish",  "Dutch",      "French",   "German",  "Hungarian", "Indonesian", "Italian", "Japanese",
      "Korean",  "Polish",  "Portuguese", "Romanian", "Russian", "Spanish",   "Swedish",    "Turkish"};
  for (const std::string_view name : kDetected) {
    if (name == systemLanguage) return std::string(name);
  }
  return "English";
}

void SaveManager::LoadLanguage() {
  // HasKey also requires the two entries to agree, so a damaged language item leads to a fresh
  // detection below instead of a fixed default.
  if (SaveHelper::HasKey(K::language)) {
    engine::Localization::SetLanguage(SaveHelper::LoadString(K::language, "English"));
    return;
  }
  engine::Localization::SetLanguage(LanguageForSystemLanguage(engine::Input::SystemLanguage()));
  // Storing the detected language makes it stick: from then on the branch above is taken, and a
  // later change of the system language has no effect.
  SaveLanguage();
}

void SaveManager::SaveLanguage() { SaveHelper::SaveString(K::language, engine::Localization::Language()); }

// ---------------------------------------------------------------- controller states

void SaveManager::LoadControllerStates() {
  // Each LoadEnum call names the highest value it accepts. A steering type added after Gamepad
  // would be saved but load as Tilt until the bound here is raised.
  ControllerStates::steeringType =
      LoadEnum(K::steeringType, SteeringType::Tilt, SteeringType::Tilt, SteeringType::Gamepad);
  ControllerStates::throttleType =
      LoadEnum(K::throttleType, ThrottleType::Manual, ThrottleType::Auto, ThrottleType::Manual);
  ControllerStates::gearType = LoadEnum(K::gearType, GearType::Auto, GearType::Auto, GearType::Manual);
  ControllerStates::detachBrakes = SaveHelper::LoadBool(K::detachBrakes, true);
  ControllerStates::invertControls = SaveHelper::LoadBool(K::invertControls, false);
  ControllerStates::sensitivity = SaveHelper::LoadFloat(K::sensitivity, 0.5f);
  ControllerStates::calibrationOffset = SaveHelper::LoadFloat(K::calibrationOffset, 0.f);
}

void SaveManager::SaveControllerStates() {
  SaveEnum(K::steeringType, ControllerStates::steeringType);
  SaveEnum(K::throttleType, ControllerStates::throttleType);
  SaveEnum(K::gearType, ControllerStates::gearType);
  SaveHelper::SaveBool(K::detachBrakes, ControllerStates::detachBrakes);
  SaveHelper::SaveBool(K::invertControls, ControllerStates::invertControls);
  SaveHelper::SaveFloat(K::sensitivity, ControllerStates::sensitivity);
  SaveHelper::SaveFloat(K::calibrationOffset, ControllerStates::calibrationOffset);
}

// ---------------------------------------------------------------- player statistics

void SaveManager::LoadPlayerStats() {
  using P = PlayerStats;
  P::totalCash = SaveHelper::LoadInt(K::totalCash, 0);
  P::totalGold = SaveHelper::LoadInt(K::totalGold, 0);
  P::totalKeys = SaveHelper::LoadInt(K::totalKeys, 0);
  P::extraLifeCount = SaveHelper::LoadInt(K::extraLifeCount, 0);
  P::experience = SaveHelper::LoadInt(K::experience, 0);
  // Level and level track start at 1 for a new player, unlike the counters around them, which
  // start at 0.
  P::level = SaveHelper::LoadInt(K::level, 1);
  P::levelTrack = SaveHelper::LoadInt(K::levelTrack, 1);
  P::localMaxScoreEndlessOneWay = SaveHelper::LoadInt(K::localMaxScoreEndlessOneWay, 0);
  P::localMaxScoreEndlessTwoWay = SaveHelper::LoadInt(K::localMaxScoreEndlessTwoWay, 0);
  P::localMaxScoreTimeTrialOneWay = SaveHelper::LoadInt(K::localMaxScoreTimeTrialOneWay, 0);
  P::localMaxScoreTimeTrialTwoWay = SaveHelper::LoadInt(K::localMaxScoreTimeTrialTwoWay, 0);
  P::lifetimeCash = SaveHelper::LoadInt(K::lifetimeCash, 0);
  P::lifetimeGold = SaveHelper::LoadInt(K::lifetimeGold, 0);
  P::lifetimePlayCount = SaveHelper::LoadInt(K::lifetimePlayCount, 0);
  P::lifetimePlayTime = SaveHelper::LoadInt(K::lifetimePlayTime, 0);
  P::lifetimeContinued = SaveHelper::LoadInt(K::lifetimeContinued, 0);
  P::lifetimeDistanceTraveled = SaveHelper::LoadFloat(K::lifetimeDistanceTraveled, 0.f);
  P::lifetimeOpposingLaneTimer = SaveHelper::LoadFloat(K::lifetimeOpposingLaneTimer, 0.f);
  P::lifetimeWheelieTimer = SaveHelper::LoadFloat(K::lifetimeWheelieTimer, 0.f);
  P::lifetimeMaxSpeed = SaveHelper::LoadFloat(K::lifetimeMaxSpeed, 0.f);
  P::lifetimeCrashes = SaveHelper::LoadInt(K::lifetimeCrashes, 0);
  P::lifetimeOvertakes = SaveHelper::LoadInt(K::lifetimeOvertakes, 0);
  P::lifetimePlayCountAboveMultistrada = SaveHelper::LoadInt(K::lifetimePlayCountAboveMultistrada, 0);

  // Until a run has been played the first launch keeps moving to the latest launch.
  const DateTime now = DateTime::Now();
  // Depends on lifetimePlayCount having been loaded above. Example: opened on Monday without
  // playing, the date is Monday; opened on Tuesday, it becomes Tuesday; once a run is counted and
  // saved, later launches keep Tuesday.
  if (P::lifetimePlayCount != 0) {
    // Here the current time only stands in for an absent item and is not written back.
    P::firstTimeTheGameOpened = SaveHelper::LoadDateTime(K::firstTimeTheGameOpened, now);
  } else {
    P::firstTimeTheGameOpened = now;
    // Written here because SavePlayerStats does not include this item; this is the one place that
    // stores it.
    SaveHelper::SaveDateTime(K::firstTimeTheGameOpened, now);
  }
}

// Writes the counters that LoadPlayerStats reads, under the same keys; a new statistic needs a
// line in both. The first-launch date is left out, as the load stores it itself.
void SaveManager::SavePlayerStats() {
  using P = PlayerStats;
  SaveHelper::SaveInt(K::totalCash, P::totalCash);
  SaveHelper::SaveInt(K::totalGold, P::totalGold);
  SaveHelper::SaveInt(K::totalKeys, P::totalKeys);
  SaveHelper::SaveInt(K::extraLifeCount, P::extraLifeCount);
  SaveHelper::SaveInt(K::experience, P::experience);
  SaveHelper::SaveInt(K::level, P::level);
  SaveHelper::SaveInt(K::levelTrack, P::levelTrack);
  SaveHelper::SaveInt(K::localMaxScoreEndlessOneWay, P::localMaxScoreEndlessOneWay);
  SaveHelper::SaveInt(K::localMaxScoreEndlessTwoWay, P::localMaxScoreEndlessTwoWay);
  SaveHelper::SaveInt(K::localMaxScoreTimeTrialOneWay, P::localMaxScoreTimeTrialOneWay);
  SaveHelper::SaveInt(K::localMaxScoreTimeTrialTwoWay, P::localMaxScoreTimeTrialTwoWay);
  SaveHelper::SaveInt(K::lifetimeCash, P::lifetimeCash);
  SaveHelper::SaveInt(K::lifetimeGold, P::lifetimeGold);
  SaveHelper::SaveInt(K::lifetimePlayCount, P::lifetimePlayCount);
  SaveHelper::SaveInt(K::lifetimePlayTime, P::lifetimePlayTime);
  SaveHelper::SaveInt(K::lifetimeContinued, P::lifetimeContinued);
  SaveHelper::SaveFloat(K::lifetimeDistanceTraveled, P::lifetimeDistanceTraveled);
  SaveHelper::SaveFloat(K::lifetimeOpposingLaneTimer, P::lifetimeOpposingLaneTimer);
  SaveHelper::SaveFloat(K::lifetimeWheelieTimer, P::lifetimeWheelieTimer);
  SaveHelper::SaveFloat(K::lifetimeMaxSpeed, P::lifetimeMaxSpeed);
  SaveHelper::SaveInt(K::lifetimeCrashes, P::lifetimeCrashes);
  SaveHelper::SaveInt(K::lifetimeOvertakes, P::lifetimeOvertakes);
  SaveHelper::SaveInt(K::lifetimePlayCountAboveMultistrada, P::lifetimePlayCountAboveMultistrada);
}

// Stores the one item and flushes at once. The flush covers the whole store, so changes from
// earlier save calls that are still pending go to disc with it.
void SaveManager::SaveLevelTrack() {
  SaveHelper::SaveInt(K::levelTrack, PlayerStats::levelTrack);
  SaveAllGameData();
}

// ---------------------------------------------------------------- start-up items

void SaveManager::LoadPlayerTerms() { PlayerStats::hasAgreedTerms = SaveHelper::LoadBool(K::hasAgreedTerms, false); }
void SaveManager::SavePlayerTerms() { SaveHelper::SaveBool(K::hasAgreedTerms, PlayerStats::hasAgreedTerms); }

// Defaults to true, so the flag stays set on every launch until a false value has been saved.
void SaveManager::LoadIsFirtsOpen() { PlayerStats::isFirtsOpen = SaveHelper::LoadBool(kIsFirtsOpenKey, true); }
void SaveManager::SaveIsFirtsOpen() { SaveHelper::SaveBool(kIsFirtsOpenKey, PlayerStats::isFirtsOpen); }

// The name already in memory is the default, so with nothing stored the player keeps the name
// PlayerStats currently holds.
void SaveManager::LoadNamePlayer() { PlayerStats::name = SaveHelper::LoadString(kNamePlayerKey, PlayerStats::name); }
void SaveManager::SaveNamePlayer() { SaveHelper::SaveString(kNamePlayerKey, PlayerStats::name); }

// ---------------------------------------------------------------- player actions, tutorials, ads

void SaveManager::LoadPlayerActions() {
  using P = PlayerStats;
  P::everRatedMe = SaveHelper::LoadBool(K::everRatedMe, false);
  P::everClickedRateMeButton = SaveHelper::LoadBool(K::everClickedRateMeButton, false);
  P::everOpenedProfileMenu = SaveHelper::LoadBool(K::everOpenedProfileMenu, false);
  P::everOpenedCareerHelpMenu = SaveHelper::LoadBool(K::everOpenedCareerHelpMenu, false);
  P::everSavedToCloud = SaveHelper::LoadBool(K::everSavedToCloud, false);
  // Without a stored time the bonus falls due at 03:00 today: already past when the game is opened
  // at 14:00, two hours ahead when it is opened at 01:00.
  P::nextDailyBonusTime = SaveHelper::LoadDateTime(K::nextDailyBonusTime, TodayAtThree());
  P::lastTakenDailyBonusDay = SaveHelper::LoadInt(K::lastTakenDailyBonusDay, 0);
}

void SaveManager::SavePlayerActions() {
  using P = PlayerStats;
  SaveHelper::SaveBool(K::everRatedMe, P::everRatedMe);
  SaveHelper::SaveBool(K::everClickedRateMeButton, P::everClickedRateMeButton);
  SaveHelper::SaveBool(K::everOpenedProfileMenu, P::everOpenedProfileMenu);
  SaveHelper::SaveBool(K::everOpenedCareerHelpMenu, P::everOpenedCareerHelpMenu);
  SaveHelper::SaveBool(K::everSavedToCloud, P::everSavedToCloud);
  SaveHelper::SaveDateTime(K::nextDailyBonusTime, P::nextDailyBonusTime);
  SaveHelper::SaveInt(K::lastTakenDailyBonusDay, P::lastTakenDailyBonusDay);
}

// A tutorial with no stored flag counts as not yet shown.
void SaveManager::LoadTutorials() {
  for (const auto& item : TutorialItems()) *item.flag = SaveHelper::LoadBool(item.key, false);
}

void SaveManager::SaveTutorials() {
  for (const auto& item : TutorialItems()) SaveHelper::SaveBool(item.key, *item.flag);
}

void SaveManager::LoadAdStats() {
  using P = PlayerStats;
  P::lifetimeWatchedVideoCount = SaveHelper::LoadInt(K::lifetimeWatchedVideoCount, 0);
  // The video award starts out active, and its time defaults to 03:00 today just as the daily
  // bonus does.
  P::isDailyVideoAwardActive = SaveHelper::LoadBool(K::isDailyVideoAwardActive, true);
  P::timeForNextDailyVideoAward = SaveHelper::LoadDateTime(K::timeForNextDailyVideoAward, TodayAtThree());
  P::gamesPlayedAfterLastAd = SaveHelper::LoadInt(K::gamesPlayedAfterLastAd, 0);
  P::lastPlayCountWhenMoreAppsClicked = SaveHelper::LoadInt(K::lastPlayCountWhenMoreAppsClicked, 0);
}

void SaveManager::SaveAdStats() {
  using P = PlayerStats;
  SaveHelper::SaveInt(K::lifetimeWatchedVideoCount, P::lifetimeWatchedVideoCount);
  SaveHelper::SaveBool(K::isDailyVideoAwardActive, P::isDailyVideoAwardActive);
  SaveHelper::SaveDateTime(K::timeForNextDailyVideoAward, P::timeForNextDailyVideoAward);
  SaveHelper::SaveInt(K::gamesPlayedAfterLastAd, P::gamesPlayedAfterLastAd);
  SaveHelper::SaveInt(K::lastPlayCountWhenMoreAppsClicked, P::lastPlayCountWhenMoreAppsClicked);
}

// ---------------------------------------------------------------- selections and bikes

void SaveManager::LoadSelections() {
  using G = GameStateManager;
  // The four selections are checked independently, so one unusable value falls back alone and the
  // other three are kept.
  G::gameMode = LoadEnum(K::lastSelectedGameMode, GameMode::Career, GameMode::Career, GameMode::Relax);
  G::difficultyMode = LoadEnum(K::lastSelectedDifficultyMode, DifficultyMode::OneWay, DifficultyMode::OneWay,
                               DifficultyMode::TwoWay);
  G::location = LoadEnum(K::lastSelectedLocation, Location::Highway, Location::Highway, Location::Winter);
  G::timeOfDay = LoadEnum(K::lastSelectedTimeOfDay, TimeOfDay::Noon, TimeOfDay::Noon, TimeOfDay::Night);
}

void SaveManager::SaveSelections() {
  SaveEnum(K::lastSelectedGameMode, GameStateManager::gameMode);
  SaveEnum(K::lastSelectedDifficultyMode, GameStateManager::difficultyMode);
  SaveEnum(K::lastSelectedLocation, GameStateManager::location);
  SaveEnum(K::lastSelectedTimeOfDay, GameStateManager::timeOfDay);
}

void SaveManager::LoadSelectedMotorIndex() {
  // The bike's id is stored, not its position, so the choice survives a reordering of the
  // selection list. Id 1 is looked up when nothing was saved.
  const int id = SaveHelper::LoadInt(K::lastSelectedMotorId, 1);
  GameStateManager::selectedMotorIndex = MotorManager::GetSelectionIndexByMotorId(id);
}

void SaveManager::SaveSelectedMotorIndex() {
  if (MotorManager::GetMotorCount() == 0) return;
  const int index = GameStateManager::selectedMotorIndex;
  // A bike that is selected but not owned is not recorded, so the id saved earlier remains and the
  // next load returns to that bike.
  if (!MotorManager::GetEntry(index).isOwned) return;
  SaveHelper::SaveInt(K::lastSelectedMotorId, MotorManager::GetMotorIdBySelectionIndex(index));
}

void SaveManager::LoadMotorStats() {
  for (MotorProperties& bike : MotorManager::Entries()) {
    const int id = bike.uniqueId;
    // Ownership and the three upgrade levels default to what the entry already holds, so a bike
    // with nothing stored keeps its initial values. Reloading after the store is emptied therefore
    // does not undo upgrades held in memory.
    bike.isOwned = SaveHelper::LoadBool(MotorKey(K::motorIsOwned, id), bike.isOwned);
    bike.powerUpgradeCur = SaveHelper::LoadInt(MotorKey(K::motorPowerUpgradeCur, id), bike.powerUpgradeCur);
    bike.handlingUpgradeCur = SaveHelper::LoadInt(MotorKey(K::motorHandlingUpgradeCur, id), bike.handlingUpgradeCur);
    bike.brakingUpgradeCur = SaveHelper::LoadInt(MotorKey(K::motorBrakingUpgradeCur, id), bike.brakingUpgradeCur);
    // Colour and decal go back to 0 when nothing is stored, whatever the entry held before.
    bike.colorIndexSelected = SaveHelper::LoadInt(MotorKey(K::motorSelectedColorThumbPosition, id), 0);
    bike.decalIndex = SaveHelper::LoadInt(MotorKey(K::motorDecal1, id), 0);
  }
}

void SaveManager::SaveMotorStatsByIndex(int index) {
  if (MotorManager::GetMotorCount() == 0) return;
  // The index is a position in the bike list, whereas the keys use the bike's unique id: a bike
  // with id 7 at position 0 is stored under keys ending in 7. The index must be a valid position,
  // as only an empty list is caught above.
  const MotorProperties& bike = MotorManager::GetEntry(index);
  const int id = bike.uniqueId;
  SaveHelper::SaveBool(MotorKey(K::motorIsOwned, id), bike.isOwned);
  SaveHelper::SaveInt(MotorKey(K::motorPowerUpgradeCur, id), bike.powerUpgradeCur);
  SaveHelper::SaveInt(MotorKey(K::motorHandlingUpgradeCur, id), bike.handlingUpgradeCur);
  SaveHelper::SaveInt(MotorKey(K::motorBrakingUpgradeCur, id), bike.brakingUpgradeCur);
  SaveHelper::SaveInt(MotorKey(K::motorSelectedColorThumbPosition, id), bike.colorIndexSelected);
  SaveHelper::SaveInt(MotorKey(K::motorDecal1, id), bike.decalIndex);
}

void SaveManager::SaveCurrentMotorStats() { SaveMotorStatsByIndex(GameStateManager::selectedMotorIndex); }

void SaveManager::SaveAllMotorStats() {
  const int count = MotorManager::GetMotorCount();
  for (int i = 0; i < count; ++i) SaveMotorStatsByIndex(i);
}

// ---------------------------------------------------------------- gloves and locks

void SaveManager::LoadGloves() {
  // Comes first so that the ownership loop below has exactly one element per glove to fill.
  EnsureGloveList();
  const int selected = SaveHelper::LoadInt(K::selectedGloveId, 0);
  // With 5 gloves, 0 to 4 are accepted and 5 falls back to 0. With no gloves every number is
  // refused and the index is still 0.
  if (selected < 0 || selected >= Globals::gloveCount) {
    engine::Log::Warn("saved glove {} is not one of the {} gloves; wearing glove 0", selected, Globals::gloveCount);
    Globals::selectedGloveIndex = 0;
  } else {
    Globals::selectedGloveIndex = selected;
  }
  for (int i = 0; i < static_cast<int>(Globals::gloveOwningList.size()); ++i) {
    // Glove 0 counts as owned when nothing is stored for it; the others do not.
    Globals::gloveOwningList[static_cast<size_t>(i)] = SaveHelper::LoadBool(GloveKey(i), i == 0);
  }
}

void SaveManager::SaveGloves() {
  // If the list has the wrong length at this point, the rebuilt one is what gets stored, replacing
  // earlier ownership. LoadGloves should therefore have run before.
  EnsureGloveList();
  SaveHelper::SaveInt(K::selectedGloveId, Globals::selectedGloveIndex);
  for (int i = 0; i < static_cast<int>(Globals::gloveOwningList.size()); ++i) {
    SaveHelper::SaveBool(GloveKey(i), Globals::gloveOwningList[static_cast<size_t>(i)]);
  }
}

void SaveManager::LoadLockInfo() {
  // Places without a stored flag load as not owned, replacing whatever the flag held in memory.
  for (const auto& item : LockItems()) *item.flag = SaveHelper::LoadBool(item.key, false);
}

void SaveManager::SaveLockInfo() {
  for (const auto& item : LockItems()) SaveHelper::SaveBool(item.key, *item.flag);
}

// ---------------------------------------------------------------- missions

void SaveManager::LoadMissions() {
  auto& groups = MissionManager::MissionList();
  for (size_t g = 0; g < groups.size(); ++g) {
    const int group = static_cast<int>(g);
    // A group that was never saved is skipped whole, so its missions keep the state and score they
    // were set up with instead of being overwritten by the defaults below.
    if (!SaveHelper::LoadBool(MissionsEverSavedKey(group), false)) continue;
    for (size_t m = 0; m < groups[g].size(); ++m) {
      Mission& mission = groups[g][m];
      const int index = static_cast<int>(m);
      // Applies within a saved group: a mission with no item of its own, such as one appended to
      // the group later, loads as LockedHard with score 0.
      mission.missionState = LoadEnum(MissionKey(K::mission, group, index), MissionState::LockedHard,
                                      MissionState::LockedEasy, MissionState::ReadyHard);
      mission.highestScore = SaveHelper::LoadInt(MissionKey(K::missionScore, group, index), 0);
    }
  }
}

void SaveManager::SaveMissions() {
  const auto& groups = MissionManager::MissionList();
  for (size_t g = 0; g < groups.size(); ++g) {
    const int group = static_cast<int>(g);
    for (size_t m = 0; m < groups[g].size(); ++m) {
      const Mission& mission = groups[g][m];
      const int index = static_cast<int>(m);
      // State and score are keyed by group and position, so inserting a mission in the middle
      // would shift saved progress onto its neighbours; appending at the end does not.
      SaveEnum(MissionKey(K::mission, group, index), mission.missionState);
      SaveHelper::SaveInt(MissionKey(K::missionScore, group, index), mission.highestScore);
    }
    // Set after the group's missions are stored, so the marker never precedes the data it vouches
    // for. A group without missions is marked as well.
    SaveHelper::SaveBool(MissionsEverSavedKey(group), true);
  }
}

// ---------------------------------------------------------------- whole store

bool SaveManager::SaveAllGameData() { return SaveHelper::WriteToDisc(); }

// Clears the store only. The globals keep their values until the groups are loaded again, and a
// save call made before that would write the old progress back.
void SaveManager::ResetGameData() { SaveHelper::DeleteAllKeys(); }

// Language, missions, bike state, terms, player name and the first-open flag are not part of this
// set and need their own load calls. Selecting the bike goes through MotorManager's lookup by id,
// so the result depends on the bikes it knows at that moment.
void SaveManager::LoadStartupGroups() {
  LoadSettings();
  LoadControllerStates();
  LoadPlayerStats();
  LoadPlayerActions();
  LoadSelectedMotorIndex();
  LoadSelections();
  LoadLockInfo();
  LoadGloves();
  LoadAdStats();
  LoadTutorials();
}

// Until this has run the three pointers keep their earlier values, so call it before any code that
// relies on them. It only assigns the pointers; nothing is loaded or saved here.
void SaveManager::InstallHooks() {
  Globals::loadSavedGroups = &SaveManager::LoadStartupGroups;
  MotorManager::playerStateLoader = &SaveManager::LoadMotorStats;
  PlayerStats::saveAdStats = &SaveManager::SaveAdStats;
}
