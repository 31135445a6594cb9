/*
 * Checks that the game's records survive a relaunch through SaveManager's groups of saves and
 * loads. A typical test sets fields in the static records, calls the matching save functions, then
 * calls Relaunch, which flushes and reopens the store, resets the records and runs the start-up
 * loads before the fields are compared. Bikes, missions and gloves are lists whose stored items
 * are keyed by bike id or by position, so several tests change the list between saving and
 * loading. The records are shared by the whole process, so the fixture resets them around every
 * test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "bike/MotorManager.h"
#include "core/ControllerStates.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "core/Mission.h"
#include "menu/LockInfo.h"
#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Localization.h"
#include "save/PlayerStats.h"
#include "save/SaveConstants.h"
#include "save/SaveManager.h"
#include "SaveFixture.h"

namespace {

MotorProperties Bike(int id, bool owned, int power = 0) {
  MotorProperties p;
  p.uniqueId = id;
  p.nickName = "bike" + std::to_string(id);
  p.isOwned = owned;
  p.powerUpgradeCur = power;
  return p;
}

// The ids 1, 5 and 9 differ from the positions 0, 1 and 2, so mixing up an id and a position
// shows. Bike 9 starts with a power level of 1, which tells a catalogue value from a plain zero.
std::vector<MotorProperties> Catalogue() { return {Bike(1, true), Bike(5, false), Bike(9, false, 1)}; }

std::vector<std::vector<Mission>> Career() {
  std::vector<std::vector<Mission>> groups(2);
  groups[0].resize(2);
  groups[1].resize(1);
  groups[0][0].missionState = MissionState::ReadyEasy;  // as the catalogue creates the opening mission
  return groups;
}

// Later than 03:00, so a default of "today at 03:00" cannot be confused with the current time.
const DateTime kLaunchTime = DateTime::FromParts(2025, 3, 10, 14, 25);

class SaveManagerTest : public SaveStoreTest {
 protected:
  engine::Runtime runtime_;  // the audio manager is an engine object

  void SetUp() override {
    // The store comes first because the loads and saves work through it. The hooks installed below
    // have to survive ForgetEverything, which runs last.
    SaveStoreTest::SetUp();
    engine::Input::Reset();
    engine::Input::SetScreenSize({1920, 1080});
    engine::Localization::Reset();
    DateTime::SetNowForTesting(kLaunchTime);
    SaveManager::InstallHooks();
    ForgetEverything();
  }
  void TearDown() override {
    engine::Input::Reset();
    engine::Localization::Reset();
    // The tests replace the shared bike list, so the built-in one is put back for whatever runs
    // next in the process.
    MotorManager::UseBuiltInCatalogue();
    MissionManager::RestoreInitialValues();
    ForgetRecords();
    // The base goes last: it detaches the store and lets the clock run again.
    SaveStoreTest::TearDown();
  }

  // Every record back to what a new process starts with.
  static void ForgetRecords() {
    PlayerStats::RestoreInitialValues();
    GameStateManager::RestoreInitialValues();
    Globals::RestoreInitialValues();
    ControllerStates::RestoreInitialValues();
    LockInfo::RestoreInitialValues();
  }
  void ForgetEverything() {
    ForgetRecords();
    AudioManager& audio = AudioManager::GetOrCreate();  // lives on across relaunches: unset its settings
    // Apart from the music mute, these values differ from the defaults of a fresh install, such as
    // 0.1 against 0.7 for the music volume, so finding the default afterwards shows that a load
    // ran.
    audio.SetMusicMute(false);
    audio.SetSfxMute(true);
    audio.SetMusicVolume(0.1f);
    audio.SetSfxVolume(0.2f);
    // Assigning through the returned reference replaces the shared list itself. Edits a test made
    // to bikes are lost here unless they were saved.
    MotorManager::Entries() = Catalogue();
    MissionManager::MissionList() = Career();
  }

  // What a start-up does: every group in its order, then the catalogue and the missions.
  static void LoadAsAtStartUp() {
    SaveManager::LoadLanguage();
    SaveManager::LoadPlayerTerms();
    SaveManager::LoadIsFirtsOpen();
    SaveManager::LoadNamePlayer();
    // Groups without a call of their own in this function, such as cash, gloves and locks, are
    // loaded from within this one.
    Globals::InitializeSettings();
    SaveManager::LoadMissions();
    SaveManager::LoadMotorStats();
  }

  void Relaunch(std::optional<DateTime> at = std::nullopt) {
    // Reopen flushes before it closes, so changes made directly to the store, including deliberate
    // damage, reach the file as well.
    Reopen();
    ForgetEverything();
    // Has to come before the loads, which read the clock for time defaults and for the first
    // launch time. With no argument the clock stays where it was.
    if (at) DateTime::SetNowForTesting(*at);
    LoadAsAtStartUp();
  }
};

TEST_F(SaveManagerTest, AFreshInstallLoadsEveryDefault) {
  LoadAsAtStartUp();
  EXPECT_EQ(PlayerStats::level, 1);
  EXPECT_EQ(PlayerStats::levelTrack, 1);
  EXPECT_EQ(PlayerStats::totalCash, 0);
  EXPECT_TRUE(PlayerStats::isFirtsOpen);
  EXPECT_FALSE(PlayerStats::hasAgreedTerms);
  EXPECT_EQ(PlayerStats::name, "KorvoMember");
  ASSERT_EQ(Globals::gloveOwningList.size(), 10u);
  EXPECT_TRUE(Globals::gloveOwningList[0]);
  EXPECT_EQ(Globals::GetGlovesOwned(), 1);
  // The selection is a position, so it is turned into an id to show that it points at bike 1, the
  // one owned from the start.
  EXPECT_EQ(MotorManager::GetMotorIdBySelectionIndex(GameStateManager::selectedMotorIndex), 1);
  EXPECT_EQ(GameStateManager::trafficDensityForRelaxMode, 30);
  EXPECT_EQ(GameStateManager::gameMode, GameMode::Career);
  const AudioManager& audio = AudioManager::GetOrCreate();
  EXPECT_EQ(audio.musicVolume, 0.7f);
  EXPECT_EQ(audio.sfxVolume, 0.7f);
  EXPECT_FALSE(audio.sfxMute);
  EXPECT_FALSE(audio.musicMute);
  EXPECT_EQ(ControllerStates::throttleType, ThrottleType::Manual);
  EXPECT_TRUE(ControllerStates::detachBrakes);
  EXPECT_EQ(ControllerStates::sensitivity, 0.5f);
  EXPECT_EQ(Globals::graphicsQuality, GraphicsQuality::High);  // a 1080-pixel screen
  EXPECT_TRUE(Globals::showWeatherEffects);
  EXPECT_TRUE(PlayerStats::isDailyVideoAwardActive);
  // The launch is at 14:25 on 10 March, so both daily times default to 03:00 that same day,
  // already in the past.
  EXPECT_EQ(PlayerStats::nextDailyBonusTime, DateTime::FromParts(2025, 3, 10, 3));
  EXPECT_EQ(PlayerStats::timeForNextDailyVideoAward, DateTime::FromParts(2025, 3, 10, 3));
  EXPECT_EQ(MissionManager::MissionList()[0][0].missionState, MissionState::ReadyEasy);  // never saved: as created
  EXPECT_EQ(MotorManager::Entries()[2].powerUpgradeCur, 1);                             // never saved: catalogue value
}

// Fields are moved away from their fresh-install values, for example a traffic density of 48
// against 30 and a sensitivity of 0.85 against 0.5, so a field missing from its group's save or
// load falls back and fails. A new saved field should get a line in both halves of this test.
TEST_F(SaveManagerTest, EveryGroupComesBackAfterARelaunch) {
  AudioManager& audio = AudioManager::GetOrCreate();
  audio.SetMusicMute(true);
  audio.SetSfxMute(false);
  audio.SetMusicVolume(0.25f);
  audio.SetSfxVolume(0.9f);
  Globals::driveOnLeft = true;
  Globals::showBloodEffects = true;
  Globals::speedUnit = SpeedUnit::Mph;
  Globals::graphicsQuality = GraphicsQuality::Low;
  GameStateManager::trafficDensityForRelaxMode = 48;
  ControllerStates::steeringType = SteeringType::Handlebar;
  ControllerStates::throttleType = ThrottleType::Auto;
  ControllerStates::gearType = GearType::Manual;
  ControllerStates::detachBrakes = false;
  ControllerStates::invertControls = true;
  ControllerStates::sensitivity = 0.85f;
  ControllerStates::calibrationOffset = -0.1f;
  PlayerStats::totalCash = 123456;
  PlayerStats::totalGold = 77;
  PlayerStats::totalKeys = 3;
  PlayerStats::level = 12;
  PlayerStats::levelTrack = 9;
  PlayerStats::experience = 4321;
  PlayerStats::localMaxScoreTimeTrialTwoWay = 98765;
  PlayerStats::lifetimePlayCount = 40;
  PlayerStats::lifetimeDistanceTraveled = 321.5f;
  PlayerStats::lifetimeMaxSpeed = 118.25f;
  PlayerStats::lifetimePlayCountAboveMultistrada = 6;
  PlayerStats::hasAgreedTerms = true;
  PlayerStats::isFirtsOpen = false;
  PlayerStats::name = "Rider Zoë";
  PlayerStats::everRatedMe = true;
  PlayerStats::everOpenedCareerHelpMenu = true;
  PlayerStats::lastTakenDailyBonusDay = 4;
  PlayerStats::nextDailyBonusTime = DateTime::FromParts(2025, 3, 11, 0, 0);
  PlayerStats::everShownTutorialWheelie = true;
  PlayerStats::everShownTutorialCloud = true;
  PlayerStats::lifetimeWatchedVideoCount = 17;
  PlayerStats::isDailyVideoAwardActive = false;
  PlayerStats::timeForNextDailyVideoAward = DateTime::FromParts(2025, 3, 11, 3, 0, 30);
  PlayerStats::gamesPlayedAfterLastAd = 2;
  GameStateManager::gameMode = GameMode::TimeTrial;
  GameStateManager::difficultyMode = DifficultyMode::TwoWay;
  GameStateManager::location = Location::Winter;
  GameStateManager::timeOfDay = TimeOfDay::Night;
  MotorManager::Entries()[1].isOwned = true;
  MotorManager::Entries()[1].handlingUpgradeCur = 2;
  MotorManager::Entries()[1].colorIndexSelected = 4;
  MotorManager::Entries()[1].decalIndex = 3;
  // Position 1 is bike 5, made owned a few lines above. That matters because the selection of a
  // bike that is not owned is not stored.
  GameStateManager::selectedMotorIndex = 1;
  // Starts from ten gloves not owned, then marks 0 and 6, which gives the count of 2 checked after
  // the relaunch.
  Globals::gloveOwningList.assign(10, false);
  Globals::gloveOwningList[0] = true;
  Globals::selectedGloveIndex = 6;
  Globals::gloveOwningList[6] = true;
  LockInfo::tutModeOwned = true;
  LockInfo::cityEveningOwned = true;
  LockInfo::winterNightOwned = true;
  MissionManager::MissionList()[0][0].missionState = MissionState::CompletedWithStar;
  MissionManager::MissionList()[0][0].highestScore = 5555;
  MissionManager::MissionList()[0][1].missionState = MissionState::ReadyNormal;

  // Each group has its own save function, and these calls fill the store; the flush to disc comes
  // with Relaunch.
  SaveManager::SaveSettings();
  SaveManager::SaveControllerStates();
  SaveManager::SavePlayerStats();
  SaveManager::SavePlayerTerms();
  SaveManager::SaveIsFirtsOpen();
  SaveManager::SaveNamePlayer();
  SaveManager::SavePlayerActions();
  SaveManager::SaveTutorials();
  SaveManager::SaveAdStats();
  SaveManager::SaveSelections();
  SaveManager::SaveSelectedMotorIndex();
  SaveManager::SaveAllMotorStats();
  SaveManager::SaveGloves();
  SaveManager::SaveLockInfo();
  SaveManager::SaveMissions();
  Relaunch();

  // The reference taken before the relaunch is still valid, because the audio manager is not
  // recreated.
  EXPECT_TRUE(audio.musicMute);
  EXPECT_FALSE(audio.sfxMute);
  EXPECT_EQ(audio.musicVolume, 0.25f);
  EXPECT_EQ(audio.sfxVolume, 0.9f);
  EXPECT_TRUE(Globals::driveOnLeft);
  EXPECT_TRUE(Globals::showBloodEffects);
  EXPECT_FALSE(Globals::showWeatherEffects);  // forced off at Low quality
  EXPECT_EQ(Globals::speedUnit, SpeedUnit::Mph);
  EXPECT_EQ(Globals::graphicsQuality, GraphicsQuality::Low);
  // The test does not set this field: its value follows from the loaded Low quality.
  EXPECT_EQ(Globals::engineQualityLevel, 1);
  EXPECT_EQ(GameStateManager::trafficDensityForRelaxMode, 48);
  EXPECT_EQ(ControllerStates::steeringType, SteeringType::Handlebar);
  EXPECT_EQ(ControllerStates::throttleType, ThrottleType::Auto);
  EXPECT_EQ(ControllerStates::gearType, GearType::Manual);
  EXPECT_FALSE(ControllerStates::detachBrakes);
  EXPECT_TRUE(ControllerStates::invertControls);
  EXPECT_EQ(ControllerStates::sensitivity, 0.85f);
  EXPECT_EQ(ControllerStates::calibrationOffset, -0.1f);
  EXPECT_EQ(PlayerStats::totalCash, 123456);
  EXPECT_EQ(PlayerStats::totalGold, 77);
  EXPECT_EQ(PlayerStats::totalKeys, 3);
  EXPECT_EQ(PlayerStats::level, 12);
  EXPECT_EQ(PlayerStats::levelTrack, 9);
  EXPECT_EQ(PlayerStats::experience, 4321);
  EXPECT_EQ(PlayerStats::localMaxScoreTimeTrialTwoWay, 98765);
  EXPECT_EQ(PlayerStats::lifetimePlayCount, 40);
  EXPECT_EQ(PlayerStats::lifetimeDistanceTraveled, 321.5f);
  EXPECT_EQ(PlayerStats::lifetimeMaxSpeed, 118.25f);
  EXPECT_EQ(PlayerStats::lifetimePlayCountAboveMultistrada, 6);
  EXPECT_TRUE(PlayerStats::hasAgreedTerms);
  EXPECT_FALSE(PlayerStats::isFirtsOpen);
  EXPECT_EQ(PlayerStats::name, "Rider Zoë");
  EXPECT_TRUE(PlayerStats::everRatedMe);
  // Left untouched above, as are the brake tutorial and the city night lock further down. They
  // show that a neighbouring flag does not load under the wrong key.
  EXPECT_FALSE(PlayerStats::everClickedRateMeButton);
  EXPECT_TRUE(PlayerStats::everOpenedCareerHelpMenu);
  EXPECT_EQ(PlayerStats::lastTakenDailyBonusDay, 4);
  EXPECT_EQ(PlayerStats::nextDailyBonusTime, DateTime::FromParts(2025, 3, 11, 0, 0));
  EXPECT_TRUE(PlayerStats::everShownTutorialWheelie);
  EXPECT_TRUE(PlayerStats::everShownTutorialCloud);
  EXPECT_FALSE(PlayerStats::everShownTutorialBrake);
  EXPECT_EQ(PlayerStats::lifetimeWatchedVideoCount, 17);
  EXPECT_FALSE(PlayerStats::isDailyVideoAwardActive);
  EXPECT_EQ(PlayerStats::timeForNextDailyVideoAward, DateTime::FromParts(2025, 3, 11, 3, 0, 30));
  EXPECT_EQ(PlayerStats::gamesPlayedAfterLastAd, 2);
  EXPECT_EQ(GameStateManager::gameMode, GameMode::TimeTrial);
  EXPECT_EQ(GameStateManager::difficultyMode, DifficultyMode::TwoWay);
  EXPECT_EQ(GameStateManager::location, Location::Winter);
  EXPECT_EQ(GameStateManager::timeOfDay, TimeOfDay::Night);
  EXPECT_EQ(GameStateManager::selectedMotorIndex, 1);
  const MotorProperties& bike = MotorManager::Entries()[1];
  EXPECT_TRUE(bike.isOwned);
  EXPECT_EQ(bike.handlingUpgradeCur, 2);
  EXPECT_EQ(bike.colorIndexSelected, 4);
  EXPECT_EQ(bike.decalIndex, 3);
  EXPECT_EQ(Globals::selectedGloveIndex, 6);
  EXPECT_EQ(Globals::GetGlovesOwned(), 2);
  EXPECT_TRUE(LockInfo::tutModeOwned);
  EXPECT_TRUE(LockInfo::cityEveningOwned);
  EXPECT_TRUE(LockInfo::winterNightOwned);
  EXPECT_FALSE(LockInfo::cityNightOwned);
  EXPECT_EQ(MissionManager::MissionList()[0][0].missionState, MissionState::CompletedWithStar);
  EXPECT_EQ(MissionManager::MissionList()[0][0].highestScore, 5555);
  EXPECT_EQ(MissionManager::MissionList()[0][1].missionState, MissionState::ReadyNormal);
  // The second group was saved without being changed, and its mission comes back locked.
  EXPECT_EQ(MissionManager::MissionList()[1][0].missionState, MissionState::LockedHard);
}

TEST_F(SaveManagerTest, AnEditedCashBalanceLoadsAsZeroAndTheRestStillLoads) {
  PlayerStats::totalCash = 5000;
  PlayerStats::totalGold = 40;
  SaveManager::SavePlayerStats();
  // Without its control entry the balance counts as absent, while the gold saved in the same group
  // is unaffected.
  Store().DeleteKey(SaveHelper::ControlKey(SaveConstants::totalCash));
  Relaunch();
  EXPECT_EQ(PlayerStats::totalCash, 0);
  EXPECT_EQ(PlayerStats::totalGold, 40);

  // This save writes both entries anew, which repairs the item before it is damaged in the second
  // way.
  PlayerStats::totalCash = 5000;
  SaveManager::SavePlayerStats();
  // The control is properly scrambled but stands for 1, not 5000, so the pair disagrees and the
  // balance loads as 0.
  Store().SetString(SaveHelper::ControlKey(SaveConstants::totalCash), StringEncryptor::EncryptStrControl("1"));
  Relaunch();
  EXPECT_EQ(PlayerStats::totalCash, 0);
}

TEST_F(SaveManagerTest, TheDefaultGraphicsQualityFollowsTheScreenHeight) {
  struct Case {
    int height;
    GraphicsQuality quality;
  };
  // Heights on both sides of each limit: 1080 and above give High, 500 to 1079 Medium, and
  // anything lower Low.
  for (const Case c : {Case{2160, GraphicsQuality::High}, Case{1080, GraphicsQuality::High},
                       Case{1079, GraphicsQuality::Medium}, Case{500, GraphicsQuality::Medium},
                       Case{499, GraphicsQuality::Low}, Case{0, GraphicsQuality::Low}}) {
    EXPECT_EQ(SaveManager::DefaultGraphicsQuality(c.height), c.quality) << c.height;
  }
  engine::Input::SetScreenSize({1280, 720});
  // With nothing stored, the quality comes from the screen height, here 720.
  SaveManager::LoadSettings();
  EXPECT_EQ(Globals::graphicsQuality, GraphicsQuality::Medium);
  EXPECT_FALSE(Globals::showWeatherEffects);  // the stored default true does not survive Medium
}

// Sets an environment variable for the length of a scope, then puts back the old value or removes
// the variable if there was none.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before setenv runs, since that call may invalidate the pointer from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  // Not copyable, because a second object would restore the variable a second time, possibly in
  // the middle of another scope.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Holds the pointer and not a copy, so the name has to outlive the object, as a string literal
  // does.
  const char* name_;
  std::optional<std::string> old_;
};

// At namespace scope so that the hook can read it without a capture. The hook looks at it on each
// call, so assigning a new value changes the device language in mid-test.
std::string deviceLanguage;

TEST_F(SaveManagerTest, TheDeviceLanguageIsUsedOnceAndThenTheStoredOne) {
  engine::InputHooks hooks;
  hooks.systemLanguage = [] { return deviceLanguage; };
  engine::Input::SetHooks(hooks);
  // Greek here too, so a lookup through the environment would not bring in the language of the
  // machine running the test.
  const ScopedEnv lcAll("LC_ALL", "el_GR.UTF-8");

  deviceLanguage = "el_GR";  // Greek: not one of the game's languages
  SaveManager::LoadLanguage();
  EXPECT_EQ(engine::Localization::Language(), "English");
  // The fallback is stored as well, which is why the change of device language below has no
  // effect.
  EXPECT_TRUE(SaveHelper::HasKey(SaveConstants::language));

  deviceLanguage = "fr_FR";
  Reopen();
  engine::Localization::Reset();
  SaveManager::LoadLanguage();
  EXPECT_EQ(engine::Localization::Language(), "English");  // read back, not detected again

  // Removes the stored choice along with the rest of the game data, so the next load asks the
  // device again and finds fr_FR.
  SaveManager::ResetGameData();
  SaveManager::LoadLanguage();
  EXPECT_EQ(engine::Localization::Language(), "French");

  for (const char* name : {"German", "Romanian", "Turkish", "Chinese"}) {
    EXPECT_EQ(SaveManager::LanguageForSystemLanguage(name), name);
  }
  // A language the game does not offer becomes English.
  EXPECT_EQ(SaveManager::LanguageForSystemLanguage("Thai"), "English");
  EXPECT_EQ(SaveManager::LanguageForSystemLanguage("Greek"), "English");
}

TEST_F(SaveManagerTest, ChoosingABikeThatIsNotOwnedKeepsTheLastOwnedChoice) {
  MotorManager::Entries()[2].isOwned = true;
  GameStateManager::selectedMotorIndex = 2;
  SaveManager::SaveSelectedMotorIndex();
  GameStateManager::selectedMotorIndex = 1;  // bike 5, not owned
  // Bike 5 is not owned, so this call leaves the stored id at 9. After the relaunch, id 9 is found
  // at position 2 again.
  SaveManager::SaveSelectedMotorIndex();
  Relaunch();
  EXPECT_EQ(GameStateManager::selectedMotorIndex, 2);
  EXPECT_EQ(SaveHelper::LoadInt(SaveConstants::lastSelectedMotorId, 0), 9);  // stored by id
}

TEST_F(SaveManagerTest, ABikeIdTheCatalogueNoLongerHasSelectsTheFirstBike) {
  // A valid item whose id matches no bike: the lookup fails and the selection falls back to
  // position 0.
  SaveHelper::SaveInt(SaveConstants::lastSelectedMotorId, 404);
  SaveManager::LoadSelectedMotorIndex();
  EXPECT_EQ(GameStateManager::selectedMotorIndex, 0);
}

TEST_F(SaveManagerTest, BikeStateFollowsTheBikeWhenTheCatalogueIsReordered) {
  MotorManager::Entries()[1].isOwned = true;       // bike 5
  MotorManager::Entries()[1].powerUpgradeCur = 3;
  MotorManager::Entries()[2].decalIndex = 2;       // bike 9
  SaveManager::SaveAllMotorStats();
  Reopen();
  // Bike 5 moves from position 1 to 3 and bike 9 from 2 to 0, while bike 7 is new. The test uses
  // Reopen and not Relaunch, which would put the usual catalogue back.
  MotorManager::Entries() = {Bike(9, false), Bike(1, true), Bike(7, false, 2), Bike(5, false)};
  SaveManager::LoadMotorStats();
  const auto& list = MotorManager::Entries();
  EXPECT_EQ(list[0].decalIndex, 2);
  EXPECT_EQ(list[0].powerUpgradeCur, 1);  // bike 9's saved value, not the new catalogue's 0
  EXPECT_TRUE(list[3].isOwned);
  EXPECT_EQ(list[3].powerUpgradeCur, 3);
  EXPECT_EQ(list[2].powerUpgradeCur, 2);  // a new bike keeps its catalogue values
  EXPECT_FALSE(list[2].isOwned);
}

TEST_F(SaveManagerTest, SavingAPositionOutsideTheCatalogueSavesTheNearestBike) {
  MotorManager::Entries()[2].decalIndex = 5;
  MotorManager::Entries()[0].decalIndex = 6;
  // 99 is brought down to the last position, 2, which is bike 9; -3 is brought up to position 0,
  // bike 1.
  SaveManager::SaveMotorStatsByIndex(99);
  SaveManager::SaveMotorStatsByIndex(-3);
  EXPECT_EQ(SaveHelper::LoadInt(SaveManager::MotorKey(SaveConstants::motorDecal1, 9), 0), 5);
  EXPECT_EQ(SaveHelper::LoadInt(SaveManager::MotorKey(SaveConstants::motorDecal1, 1), 0), 6);
  // The key is the item's constant followed by the bike id. This text is part of the save format:
  // a change to either piece would leave values in existing saves unfound.
  EXPECT_EQ(SaveManager::MotorKey(SaveConstants::motorDecal1, 9), "w2e3r4vvvv9");
}

TEST_F(SaveManagerTest, AMissionAddedToASavedGroupStartsLockedHard) {
  MissionManager::MissionList()[0][0].missionState = MissionState::Completed;
  MissionManager::MissionList()[0][1].missionState = MissionState::ReadyEasy;
  SaveManager::SaveMissions();
  // The key is built from the constant, the group and the position within it. Missions are thus
  // found by place, and inserting one in the middle of a group would shift the saved states.
  EXPECT_EQ(SaveManager::MissionKey(SaveConstants::mission, 0, 1), "b7890okm11_0_1");
  Reopen();
  auto groups = Career();
  groups[0].resize(3);
  // The new mission arrives ready and with a score of 10. Its group has been saved before, so the
  // missing items read as locked and 0 and replace these values; a group that was never saved
  // would keep them.
  groups[0][2].missionState = MissionState::ReadyEasy;
  groups[0][2].highestScore = 10;
  MissionManager::MissionList() = groups;
  SaveManager::LoadMissions();
  const auto& list = MissionManager::MissionList();
  EXPECT_EQ(list[0][0].missionState, MissionState::Completed);
  EXPECT_EQ(list[0][1].missionState, MissionState::ReadyEasy);
  EXPECT_EQ(list[0][2].missionState, MissionState::LockedHard);
  EXPECT_EQ(list[0][2].highestScore, 0);
}

TEST_F(SaveManagerTest, TheFirstLaunchTimeMovesUntilTheFirstRunIsPlayed) {
  const DateTime second = kLaunchTime.AddDays(1);
  const DateTime third = kLaunchTime.AddDays(2);
  const DateTime fourth = kLaunchTime.AddDays(3);
  LoadAsAtStartUp();
  EXPECT_EQ(PlayerStats::firstTimeTheGameOpened, kLaunchTime);
  // No run has been played, so the second launch replaces the stored time with its own.
  Relaunch(second);
  EXPECT_EQ(PlayerStats::firstTimeTheGameOpened, second);
  // Read from the store and not from the record, to show that the load also saved the new time.
  EXPECT_EQ(SaveHelper::LoadDateTime(SaveConstants::firstTimeTheGameOpened, DateTime()), second);

  PlayerStats::lifetimePlayCount = 1;  // a run is played on the second launch
  // With a play count of 1 stored, the third and fourth launches leave the time at the second.
  SaveManager::SavePlayerStats();
  Relaunch(third);
  EXPECT_EQ(PlayerStats::firstTimeTheGameOpened, second);
  Relaunch(fourth);
  EXPECT_EQ(PlayerStats::firstTimeTheGameOpened, second);
}

TEST_F(SaveManagerTest, ADateTimeThatIsNotAnIntegerDoesNotStopTheLoads) {
  PlayerStats::lastTakenDailyBonusDay = 5;
  SaveManager::SavePlayerActions();
  LockInfo::desertNightOwned = true;
  SaveManager::SaveLockInfo();
  // A play count above 0 would normally keep the stored first launch time, so getting the current
  // time below can be put down to the unreadable text.
  PlayerStats::lifetimePlayCount = 3;
  SaveManager::SavePlayerStats();
  // SaveString writes a matching pair of entries, so the item passes the damage check and fails
  // only when its text is parsed as an integer.
  SaveHelper::SaveString(SaveConstants::nextDailyBonusTime, "next Tuesday");
  SaveHelper::SaveString(SaveConstants::firstTimeTheGameOpened, "0x1F");
  Relaunch();
  EXPECT_EQ(PlayerStats::nextDailyBonusTime, DateTime::FromParts(2025, 3, 10, 3));  // today at 03:00
  EXPECT_EQ(PlayerStats::firstTimeTheGameOpened, kLaunchTime);                      // now
  EXPECT_EQ(PlayerStats::lastTakenDailyBonusDay, 5);  // the item after it in the same group
  EXPECT_TRUE(LockInfo::desertNightOwned);            // a group loaded later
}

TEST_F(SaveManagerTest, ChoicesOutsideTheirRangeLoadAsDefaults) {
  SaveHelper::SaveInt(SaveConstants::lastSelectedGameMode, 9);
  SaveHelper::SaveInt(SaveConstants::lastSelectedLocation, -1);
  // This value is inside the range and loads as Night, which shows that valid neighbours are not
  // reset along with the bad ones.
  SaveHelper::SaveInt(SaveConstants::lastSelectedTimeOfDay, 2);
  SaveHelper::SaveInt(SaveConstants::steeringType, 4);
  // Outside the range, so the quality is chosen from the fixture's screen height of 1080, which
  // gives High.
  SaveHelper::SaveInt(SaveConstants::graphics, 3);
  // There are ten gloves, so 42 is no valid position and the first glove is selected.
  SaveHelper::SaveInt(SaveConstants::selectedGloveId, 42);
  SaveHelper::SaveInt(SaveManager::MissionKey(SaveConstants::mission, 1, 0), 8);
  // Marks the group as saved. Without it the missions would keep the state they were created with
  // and the stored 8 would not be put to the test.
  SaveHelper::SaveBool(SaveManager::MissionsEverSavedKey(1), true);
  Relaunch();
  EXPECT_EQ(GameStateManager::gameMode, GameMode::Career);
  EXPECT_EQ(GameStateManager::location, Location::Highway);
  EXPECT_EQ(GameStateManager::timeOfDay, TimeOfDay::Night);
  EXPECT_EQ(ControllerStates::steeringType, SteeringType::Tilt);
  EXPECT_EQ(Globals::graphicsQuality, GraphicsQuality::High);
  EXPECT_EQ(Globals::selectedGloveIndex, 0);
  EXPECT_EQ(MissionManager::MissionList()[1][0].missionState, MissionState::LockedHard);
}

TEST_F(SaveManagerTest, AGloveListOfTheWrongLengthIsRebuiltBeforeLoading) {
  // Two entries instead of ten. The rebuilt list owns just the first glove, so the true at
  // position 1 is dropped, and the saved glove 7 is then loaded over it.
  Globals::gloveOwningList = {true, true};
  SaveHelper::SaveBool(SaveManager::GloveKey(7), true);
  SaveManager::LoadGloves();
  ASSERT_EQ(Globals::gloveOwningList.size(), 10u);
  EXPECT_TRUE(Globals::gloveOwningList[0]);
  EXPECT_FALSE(Globals::gloveOwningList[1]);
  EXPECT_TRUE(Globals::gloveOwningList[7]);
}

TEST_F(SaveManagerTest, TheFreeBikeStepSurvivesAKillRightAfterItGrows) {
  PlayerStats::levelTrack = 1;
  SaveManager::SavePlayerStats();
  ASSERT_TRUE(SaveManager::SaveAllGameData());  // the end-of-run save
  PlayerStats::levelTrack = 2;                  // the mission is then found completed
  // Has to flush by itself: the file is reopened without one, and the earlier save on disc still
  // holds 1.
  SaveManager::SaveLevelTrack();
  ReopenWithoutFlush();
  // Overwrites the 2 still held in memory, so the check sees what reached the disc.
  SaveManager::LoadPlayerStats();
  EXPECT_EQ(PlayerStats::levelTrack, 2);
}

TEST_F(SaveManagerTest, TheHooksLetLowerCodeLoadAndSave) {
  PlayerStats::gamesPlayedAfterLastAd = 3;
  // An assertion that ends the test, because calling an empty hook on the next line would crash
  // the whole run.
  ASSERT_NE(PlayerStats::saveAdStats, nullptr);
  PlayerStats::saveAdStats();
  EXPECT_EQ(SaveHelper::LoadInt(SaveConstants::gamesPlayedAfterLastAd, 0), 3);
  EXPECT_NE(Globals::loadSavedGroups, nullptr);
  EXPECT_NE(MotorManager::playerStateLoader, nullptr);
}

}  // namespace
