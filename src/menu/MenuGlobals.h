// Menu state shared by the menus and the run screens: the view mode, which panels are open, and the
// short block of every button while a menu animation plays (so a press cannot land mid-move).
// Process-wide plain values.
#pragma once

#include <cstdint>

enum class MenuMode : int32_t {
  Garage = 0,    // the main view
  GameMode = 1,  // the game-mode panel is open
  Location = 2,  // location and time-of-day choice
  Career = 3,    // the career view
};

struct MenuGlobals {
  static inline float animationDuration = 0.3f;  // seconds buttons stay blocked; length of most menu animations
  static inline float animationDelay = 0.1f;     // seconds between staggered panel animations
  static inline float garageUiBarSize = 216.f;   // UI units: full width of a garage upgrade bar

  static inline MenuMode menuMode = MenuMode::Garage;
  static inline bool isDifficultyModeAvailable = false;
  static inline bool isTimeOfDayAvailable = false;
  static inline bool willOpenCareerMenu = false;  // set by the end-of-run screen
  static inline bool willOpenGarageMenu = false;  // set by the end-of-run screen, shows bikeIdToBeShown
  static inline int bikeIdToBeShown = 1;          // a bike's uniqueId

  // Open modal depth: 1 settings, free cash, daily bonus, career help, exit, traffic density;
  // 2 advanced and controls settings; 3 calibration, message box, run start.
  static inline bool isModalBackgroundLevel1Active = false;
  static inline bool isModalBackgroundLevel2Active = false;
  static inline bool isModalBackgroundLevel3Active = false;

  static inline float animationTimer = 0;    // seconds left until the buttons unblock
  static inline bool isButtonsReady = true;  // every button handler does nothing while this is false

  // Garage sub-panels.
  static inline bool isPaintActive = false;
  static inline bool isPaintPreviewActive = false;
  static inline bool isUpgradeActive = false;
  static inline bool isGlovesActive = false;
  static inline bool isDecalsActive = false;

  static inline bool hasShownStartScreen = false;  // the menu has been entered once in this process
  static inline bool isShareScreenActive = false;
  static inline bool isGarageActive = false;  // bike or clothing view
  static inline bool isSettingsActive = false;
  static inline bool isAdvancedActive = false;
  static inline bool isControlsActive = false;
  static inline bool isCalibrationActive = false;
  static inline bool isTrafficDensityActive = false;
  static inline bool isFreeCashPanelActive = false;
  static inline bool isDailyBonusActive = false;
  static inline bool isCareerHelpActive = false;
  static inline bool isProfileActive = false;
  static inline bool isExitPanelActive = false;

  // Blocks every button for animationDuration seconds from now; blocking again restarts the wait.
  static void BlockButtons();
  static void UnblockButtons();
  static bool IsButtonsReady() { return isButtonsReady; }

  // Called once per frame by the process-wide manager with the real (unscaled) frame time in
  // seconds, so a pause does not freeze the menus: counts the block down and unblocks once it has
  // run out. A negative or non-finite time counts as no time.
  static void UpdateButtonBlock(float unscaledDeltaTime);

  // Every field back to its process-start value (tests).
  static void RestoreInitialValues();
};
