// The player's lasting record: currencies, level and experience, best scores, lifetime statistics,
// one-time flags (terms, ratings, tips shown) and the dates of the daily rewards. Process-wide plain
// values; the save layer loads them at start-up and writes them back when a caller saves.
#pragma once

#include <string>

#include "save/DateTime.h"

struct PlayerStats {
  static inline std::string name = "KorvoMember";  // replaced at every launch by the start-up screen

  // Currencies and progress.
  static inline int totalCash = 0;
  static inline int totalGold = 0;
  static inline int totalKeys = 0;       // one key plus the price unlocks a bike or time of day early
  static inline int extraLifeCount = 0;  // lives added to every timed run
  static inline int experience = 0;      // towards the next level
  static inline int level = 1;
  static inline int levelTrack = 1;  // free-bike track step: +1 per completed career mission

  // Best scores per mode and traffic direction.
  static inline int localMaxScoreEndlessOneWay = 0;
  static inline int localMaxScoreEndlessTwoWay = 0;
  static inline int localMaxScoreTimeTrialOneWay = 0;
  static inline int localMaxScoreTimeTrialTwoWay = 0;

  // Lifetime statistics.
  static inline int lifetimeCash = 0;
  static inline int lifetimeGold = 0;
  static inline int lifetimePlayCount = 0;
  static inline int lifetimePlayTime = 0;  // whole seconds of run time
  static inline int lifetimeContinued = 0;
  static inline float lifetimeDistanceTraveled = 0;   // km
  static inline float lifetimeOpposingLaneTimer = 0;  // seconds in the oncoming lane
  static inline float lifetimeWheelieTimer = 0;       // seconds on the rear wheel
  static inline float lifetimeMaxSpeed = 0;           // the run driver's speed value, world units per second
  static inline int lifetimeCrashes = 0;
  static inline int lifetimeOvertakes = 0;
  static inline int lifetimePlayCountAboveMultistrada = 0;  // runs on a bike at or after the Multistrada

  // Start-up.
  static inline bool hasAgreedTerms = false;
  static inline bool isFirtsOpen = true;  // the first-launch gift is still due
  static inline DateTime firstTimeTheGameOpened = DateTime::Now();

  // Player actions.
  static inline bool everRatedMe = false;
  static inline bool everClickedRateMeButton = false;
  static inline bool everOpenedProfileMenu = false;
  static inline bool everOpenedCareerHelpMenu = false;
  static inline bool everSavedToCloud = false;
  static inline int lastTakenDailyBonusDay = 0;  // days of the current streak already taken, 0 … 7
  static inline DateTime nextDailyBonusTime = DateTime::Now();

  // Tips already shown (everShownTutorialImpossibleMission is not saved).
  static inline bool everShownTutorialProfile = false;
  static inline bool everShownTutorialCloud = false;
  static inline bool everShownTutorialPowerUpgradeOnMission = false;
  static inline bool everShownTutorialImpossibleMission = false;
  static inline bool everShownTutorialCareer = false;
  static inline bool everShownTutorialThrottle = false;
  static inline bool everShownTutorialBrake = false;
  static inline bool everShownTutorialTimeLeft = false;
  static inline bool everShownTutorialHighSpeed = false;
  static inline bool everShownTutorialWheelie = false;
  static inline bool everShownTutorialOvertake = false;

  // Ad statistics.
  static inline int lifetimeWatchedVideoCount = 0;
  static inline bool isDailyVideoAwardActive = true;
  static inline DateTime timeForNextDailyVideoAward = DateTime::Now();
  static inline int gamesPlayedAfterLastAd = 0;
  static inline int lastPlayCountWhenMoreAppsClicked = 0;  // lifetimePlayCount at the last more-games press

  // Lets code below the save layer store the ad statistics without depending on it; the save layer
  // installs it (SaveManager::InstallHooks). Empty: nothing is saved.
  static inline void (*saveAdStats)() = nullptr;

  // Every field back to its process-start value (date-times to now); the hook is kept. Tests.
  static void RestoreInitialValues();
};
