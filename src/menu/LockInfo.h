// What the player has unlocked and what unlocking costs: the levels that open each game mode and the
// in-run horn, wheelie and look-back controls, and the owned flag and cash price of every lockable
// location and time of day. Highway at noon is always open and has neither. Process-wide plain
// values; the save layer keeps the owned flags.
#pragma once

#include "core/Enums.h"

struct LockInfo {
  // Player level from which the in-run controls appear.
  static inline int hornLevelRequirement = 0;
  static inline int wheelieLevelRequirement = 0;
  static inline int lookLevelRequirement = 0;

  // Player level from which each mode is playable; replaced from the remote unlock data.
  static inline int levelUnlockTimeTrial = 3;
  static inline int levelUnlockRelax = 2;
  static inline int levelUnlockEndless = 5;

  static inline bool tutModeOwned = false;  // the tutorial-mode offer has been taken

  static inline bool highwayEveningOwned = false;
  static inline bool highwayNightOwned = false;
  static inline bool desertNoonOwned = false;
  static inline bool desertEveningOwned = false;
  static inline bool desertNightOwned = false;
  static inline bool cityNoonOwned = false;
  static inline bool cityEveningOwned = false;
  static inline bool cityNightOwned = false;
  static inline bool winterNoonOwned = false;
  static inline bool winterEveningOwned = false;
  static inline bool winterNightOwned = false;

  // Cash prices of the unlocks.
  static inline int highwayEveningPrice = 3000;
  static inline int highwayNightPrice = 10000;
  static inline int desertNoonPrice = 5000;
  static inline int desertEveningPrice = 10000;
  static inline int desertNightPrice = 20000;
  static inline int cityNoonPrice = 12000;
  static inline int cityEveningPrice = 25000;
  static inline int cityNightPrice = 50000;
  static inline int winterNoonPrice = 20000;
  static inline int winterEveningPrice = 40000;
  static inline int winterNightPrice = 80000;

  // The owned flag of a location and time of day; nullptr for Highway at noon (always open) and for
  // values outside the enumerations.
  static bool* OwnedFlag(Location location, TimeOfDay timeOfDay);
  // Its price field; nullptr where OwnedFlag is.
  static int* PriceField(Location location, TimeOfDay timeOfDay);
  // Playable: Highway at noon, or the owned flag is set.
  static bool IsTimeOfDayOwned(Location location, TimeOfDay timeOfDay);
  // Cash price; 0 for Highway at noon.
  static int GetTimeOfDayPrice(Location location, TimeOfDay timeOfDay);

  // Every field back to its process-start value (tests).
  static void RestoreInitialValues();
};
