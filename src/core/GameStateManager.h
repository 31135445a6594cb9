// The set-up and live state of the current run, shared process-wide: menus write the set-up, the run
// driver resets the per-run part when a run scene starts, and the bike, traffic, camera and HUD read it.
#pragma once

#include "core/Enums.h"

struct GameStateManager {
  // Run set-up, written by the menus, mission selection and the save layer.
  static inline GameMode gameMode = GameMode::Endless;
  static inline DifficultyMode difficultyMode = DifficultyMode::OneWay;
  static inline Location location = Location::Highway;
  static inline TimeOfDay timeOfDay = TimeOfDay::Noon;
  static inline int selectedMotorIndex = 0;  // position in the bike catalogue
  static inline int trafficDensityForRelaxMode = 30;

  // Weather and traffic flags of the run.
  static inline bool isLensFlareActive = false;
  static inline bool isRaining = false;
  static inline bool isSnowing = false;
  static inline bool trafficWarmedUp = false;

  // Speed conversion: internal speed is world units per second; km/h = units × 2.5.
  static inline float msToKmhFactor = 2.5f;
  static inline float oneOverMsToKmhFactor = 0.4f;
  static inline float minOvertakeSpeed = 100.f;  // km/h: at and above this the bike counts as fast

  // Rideable band of the road (world x), recomputed by the run driver from the lane layout.
  static inline float terrainLeftBorder = -9.f;
  static inline float terrainRightBorder = 9.f;

  static inline float braking = 100.f;  // read by the camera's brake dip; nothing changes it

  // Live run state.
  static inline GameState gameState = GameState::Running;
  static inline MotorState motorState = MotorState::Going;
  static inline int lifeCount = 0;       // crashes a timed run survives
  static inline int usedLifeCount = 0;   // continues bought this run
  static inline bool isInCrossroad = false;
  static inline bool backFromClaim = false;

  // Per-run reset, called by the run driver when a run scene starts.
  static void Reset();
  // Every field back to its process-start value (tests).
  static void RestoreInitialValues();
};
