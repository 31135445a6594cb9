/*
 * Puts the process-wide statistics back to the values their header initializers give, in memory
 * only. The list is kept by hand: a new field needs a line here too, or it keeps its old value
 * across a reset.
 */
#include "save/PlayerStats.h"

void PlayerStats::RestoreInitialValues() {
  // Read once so that the three date-times set below are exactly equal.
  const DateTime now = DateTime::Now();
  name = "KorvoMember";
  totalCash = totalGold = totalKeys = extraLifeCount = experience = 0;
  // Levels start at 1, unlike the counters, which start at 0.
  level = levelTrack = 1;
  localMaxScoreEndlessOneWay = localMaxScoreEndlessTwoWay = 0;
  localMaxScoreTimeTrialOneWay = localMaxScoreTimeTrialTwoWay = 0;
  lifetimeCash = lifetimeGold = lifetimePlayCount = lifetimePlayTime = lifetimeContinued = 0;
  lifetimeDistanceTraveled = lifetimeOpposingLaneTimer = lifetimeWheelieTimer = lifetimeMaxSpeed = 0;
  lifetimeCrashes = lifetimeOvertakes = lifetimePlayCountAboveMultistrada = 0;
  hasAgreedTerms = false;
  // This flag and isDailyVideoAwardActive start true; the other flags start false.
  isFirtsOpen = true;
  firstTimeTheGameOpened = now;
  everRatedMe = everClickedRateMeButton = everOpenedProfileMenu = everOpenedCareerHelpMenu = false;
  everSavedToCloud = false;
  lastTakenDailyBonusDay = 0;
  nextDailyBonusTime = now;
  everShownTutorialProfile = everShownTutorialCloud = everShownTutorialPowerUpgradeOnMission = false;
  everShownTutorialImpossibleMission = everShownTutorialCareer = everShownTutorialThrottle = false;
  everShownTutorialBrake = everShownTutorialTimeLeft = everShownTutorialHighSpeed = false;
  everShownTutorialWheelie = everShownTutorialOvertake = false;
  lifetimeWatchedVideoCount = 0;
  isDailyVideoAwardActive = true;
  timeForNextDailyVideoAward = now;
  gamesPlayedAfterLastAd = lastPlayCountWhenMoreAppsClicked = 0;
}
