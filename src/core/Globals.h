// Settings and flags that outlive a run: graphics quality, units, traffic side, effects, gloves, the
// scene to load next, games played, notification ids, and the developer switch.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/Enums.h"

struct Globals {
  static inline GraphicsQuality graphicsQuality = GraphicsQuality::Medium;
  static inline SpeedUnit speedUnit = SpeedUnit::Kmh;
  static inline bool driveOnLeft = false;
  static inline bool showBloodEffects = false;
  static inline bool showWeatherEffects = true;  // forced off below High quality
  static inline int gloveCount = 10;
  static inline int selectedGloveIndex = 0;
  static inline int gloveOwned = 0;
  static inline std::vector<bool> gloveOwningList;
  static inline std::array<int, 10> glovePrices{0, 1000, 1500, 2000, 2500, 3500, 5000, 5000, 5000, 5000};
  static inline std::string sceneToBeLoaded;
  static inline int gamesPlayed = 0;
  static inline VideoAdLocation videoAdLocation = VideoAdLocation::Menu;
  static constexpr int kNoNotification = -9999;
  static inline int notificationDailyBonusId = kNoNotification;
  static inline int notificationGettingRustyId = kNoNotification;
  static inline int notificationMissedYouId = kNoNotification;

  // Developer keys (J ends a run) work only when this is set, from the --dev flag.
  static inline bool developerMode = false;

  // What AdjustGraphicsQuality asks of the engine; the renderer and the app loop read these.
  static inline int engineQualityLevel = 2;  // 1 (low) … 3 (high)
  static inline int targetFrameRate = 90;

  // The save layer installs this to load every saved group (settings, controller states, player
  // statistics, selections, …) in the order the start-up needs. Empty: the built-in defaults stay.
  static inline std::function<void()> loadSavedGroups;

  // Once at process start: glove ownership, then the saved groups.
  static void InitializeSettings();
  // Applies graphicsQuality to the engine and to the weather switch.
  static void AdjustGraphicsQuality();
  static int GetGlovesOwned();
  // Every field back to its process-start value (tests).
  static void RestoreInitialValues();
};
