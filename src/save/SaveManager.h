// Loads and saves the game's persisted groups: each Load writes straight into the process-wide
// records the rest of the game reads (PlayerStats, Globals, GameStateManager, ControllerStates,
// LockInfo, the bike catalogue, the missions, the current language) and each Save writes them back
// through SaveHelper. Nothing is saved implicitly: a caller saves the groups it changed, then calls
// SaveAllGameData when the change must survive a crash or a kill of the app.
//
// Absent or unreadable items load as their defaults; a load never fails and never stops the
// sequence of loads after it. Main thread only; none of this runs every frame.
#pragma once

#include <string>
#include <string_view>

#include "core/Enums.h"

class SaveManager {
 public:
  // Audio mutes and volumes (into the AudioManager, created if need be), effects, traffic side,
  // relax-mode density, speed unit, graphics quality (default from the screen height), then
  // Globals::AdjustGraphicsQuality. Without a running engine there is no AudioManager: the audio
  // items are then neither loaded nor saved (the stored ones stay).
  static void LoadSettings();
  static void SaveSettings();
  // The stored language, else the device's language (any language the game lacks gives "English"),
  // which is then saved.
  static void LoadLanguage();
  static void SaveLanguage();
  static void LoadControllerStates();
  static void SaveControllerStates();
  // Currencies, level, records and lifetime statistics; then the first-launch time, which is moved
  // to this launch (and saved) until the first run has been played.
  static void LoadPlayerStats();
  static void SavePlayerStats();
  static void LoadPlayerTerms();
  static void SavePlayerTerms();
  static void LoadIsFirtsOpen();
  static void SaveIsFirtsOpen();
  static void LoadNamePlayer();  // default: the current PlayerStats::name
  static void SaveNamePlayer();
  static void LoadPlayerActions();
  static void SavePlayerActions();
  static void LoadTutorials();
  static void SaveTutorials();
  static void LoadAdStats();
  static void SaveAdStats();
  // Mode, traffic direction, location and time of day of the next run.
  static void LoadSelections();
  static void SaveSelections();
  // The selected bike is stored by uniqueId; an id the catalogue lacks selects position 0. Saving
  // does nothing while the selected bike is not owned, so the last owned choice is kept.
  static void LoadSelectedMotorIndex();
  static void SaveSelectedMotorIndex();
  // Owned flag, upgrades, paint and decal of every bike, keyed by uniqueId; a bike never saved keeps
  // its catalogue values and paint and decal 0.
  static void LoadMotorStats();
  static void SaveMotorStatsByIndex(int index);  // a catalogue position, clamped into the list
  static void SaveCurrentMotorStats();           // the bike at GameStateManager::selectedMotorIndex
  static void SaveAllMotorStats();
  static void LoadGloves();
  static void SaveGloves();
  static void LoadLockInfo();
  static void SaveLockInfo();
  // A group's states and scores are read only once that group has been saved; a group never saved
  // (or a mission added since) keeps the values the catalogue created it with.
  static void LoadMissions();
  static void SaveMissions();

  // The free-bike step, written and flushed at once: it grows when a career mission is completed,
  // after the end-of-run save has already been flushed, and must not be lost with the next kill.
  static void SaveLevelTrack();

  // Flushes the store; false when the data is not on disc yet (the store logs why).
  static bool SaveAllGameData();
  // Deletes every stored key, the plain keys of other screens included.
  static void ResetGameData();

  // The groups the start-up loads once per process, in order: settings, controller states, player
  // statistics, player actions, selected bike, selections, lock information, gloves, ad statistics,
  // tutorials.
  static void LoadStartupGroups();
  // Connects the save layer to the code that loads and saves through hooks: Globals::loadSavedGroups,
  // MotorManager::playerStateLoader and PlayerStats::saveAdStats. Called once at start-up.
  static void InstallHooks();

  // High at 1080 pixels and above, Low below 500, Medium between.
  static GraphicsQuality DefaultGraphicsQuality(int screenHeightPixels);
  // One of the game's language names for a device language name; "English" for any other.
  static std::string LanguageForSystemLanguage(std::string_view systemLanguage);

  // Keys of the numbered families.
  static std::string MotorKey(std::string_view baseKey, int uniqueId);  // base + id
  static std::string GloveKey(int gloveIndex);                          // gloveIsOwned + index
  static std::string MissionKey(std::string_view baseKey, int group, int mission);  // base_g_m
  static std::string MissionsEverSavedKey(int group);                   // missionsEverSaved + group

  // Literal keys that are not in SaveConstants.
  static constexpr std::string_view kIsFirtsOpenKey = "isFirtsOpen";
  static constexpr std::string_view kNamePlayerKey = "namePlayer";
};
