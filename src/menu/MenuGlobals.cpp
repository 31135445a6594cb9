/*
 * Blocks the menu buttons for a short time through a shared flag and timer: BlockButtons arms
 * them, and UpdateButtonBlock counts down and releases them.
 */
#include "menu/MenuGlobals.h"

#include <cmath>

void MenuGlobals::BlockButtons() {
  isButtonsReady = false;
  animationTimer = animationDuration;
}

// The timer keeps its value; that does no harm, as it is not read while buttons are ready and
// BlockButtons sets it afresh.
void MenuGlobals::UnblockButtons() { isButtonsReady = true; }

void MenuGlobals::UpdateButtonBlock(float unscaledDeltaTime) {
  if (isButtonsReady) return;
  // A NaN subtracted here would make the test below false for good and leave the buttons blocked.
  if (std::isfinite(unscaledDeltaTime) && unscaledDeltaTime > 0) animationTimer -= unscaledDeltaTime;
  // A timer at exactly 0 still blocks until a further frame with positive time.
  if (animationTimer < 0) UnblockButtons();
}

void MenuGlobals::RestoreInitialValues() {
  animationDuration = 0.3f;
  animationDelay = 0.1f;
  garageUiBarSize = 216.f;
  menuMode = MenuMode::Garage;
  isDifficultyModeAvailable = isTimeOfDayAvailable = false;
  willOpenCareerMenu = willOpenGarageMenu = false;
  bikeIdToBeShown = 1;
  isModalBackgroundLevel1Active = isModalBackgroundLevel2Active = isModalBackgroundLevel3Active = false;
  animationTimer = 0;
  isButtonsReady = true;
  isPaintActive = isPaintPreviewActive = isUpgradeActive = isGlovesActive = isDecalsActive = false;
  hasShownStartScreen = isShareScreenActive = isGarageActive = false;
  isSettingsActive = isAdvancedActive = isControlsActive = isCalibrationActive = false;
  isTrafficDensityActive = isFreeCashPanelActive = isDailyBonusActive = false;
  isCareerHelpActive = isProfileActive = isExitPanelActive = false;
}
