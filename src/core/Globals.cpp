/*
 * Prepares the settings that outlive a run, turns the chosen graphics quality into engine values,
 * and counts owned gloves.
 */
#include "core/Globals.h"

void Globals::InitializeSettings() {
  // Clearing first keeps a repeated call from appending duplicates. Glove 0 starts owned, and the
  // saved groups load last so that they can replace these defaults.
  gloveOwningList.clear();
  gloveOwningList.push_back(true);
  for (int i = 1; i < gloveCount; ++i) gloveOwningList.push_back(false);
  // A desktop never dims a window for inactivity, so the screen-awake request has nothing to do here.
  if (loadSavedGroups) loadSavedGroups();
}

void Globals::AdjustGraphicsQuality() {
  switch (graphicsQuality) {
    // High leaves the weather switch as it is, while the lower levels turn it off.
    case GraphicsQuality::High:
      engineQualityLevel = 3;
      break;
    case GraphicsQuality::Medium:
      engineQualityLevel = 2;
      showWeatherEffects = false;
      break;
    case GraphicsQuality::Low:
      engineQualityLevel = 1;
      showWeatherEffects = false;
      break;
  }
  targetFrameRate = 90;
}

// Recounts from the list and refreshes gloveOwned. Both bounds matter: with gloveCount 10 and
// three list entries, only three are read.
int Globals::GetGlovesOwned() {
  gloveOwned = 0;
  for (int i = 0; i < gloveCount && i < static_cast<int>(gloveOwningList.size()); ++i) {
    if (gloveOwningList[static_cast<size_t>(i)]) ++gloveOwned;
  }
  return gloveOwned;
}

void Globals::RestoreInitialValues() {
  graphicsQuality = GraphicsQuality::Medium;
  speedUnit = SpeedUnit::Kmh;
  driveOnLeft = false;
  showBloodEffects = false;
  showWeatherEffects = true;
  gloveCount = 10;
  selectedGloveIndex = 0;
  gloveOwned = 0;
  gloveOwningList.clear();
  glovePrices = {0, 1000, 1500, 2000, 2500, 3500, 5000, 5000, 5000, 5000};
  sceneToBeLoaded.clear();
  gamesPlayed = 0;
  videoAdLocation = VideoAdLocation::Menu;
  notificationDailyBonusId = notificationGettingRustyId = notificationMissedYouId = kNoNotification;
  developerMode = false;
  engineQualityLevel = 2;
  targetFrameRate = 90;
}
