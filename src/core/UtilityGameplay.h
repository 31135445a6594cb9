// Helpers every screen shares: scene changes through the loading scene, starting a run, pausing,
// unit conversion, the number formats shown to the player, and the level and reward formulas.
// Stateless apart from what a pause remembers; main thread only.
#pragma once

#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "core/Enums.h"

struct UtilityGameplay {
  static constexpr const char* kLoadingScene = "loadingScene";
  static constexpr float kMilesPerKm = 0.621371f;

  // Remembers the scene in Globals::sceneToBeLoaded and switches to the loading scene, which loads
  // it. Without a loading scene the named scene is loaded directly (with a log line).
  static void LoadScene(const std::string& sceneName);

  // "game" + location + "Day" (noon and evening) or "Night"; values outside the enumerations read
  // as Highway and Day.
  static std::string RunSceneName(Location location, TimeOfDay timeOfDay);
  // Starts a run with the set-up in GameStateManager: stops every sound, then LoadScene.
  static void StartGame();

  // Pause stops game time (time scale 1e-7) and fades out the effects, or all sound with
  // fadeOutMusic; Resume puts time back to 1 and fades in what the pause faded.
  static void PauseGame(bool fadeOutMusic);
  static void ResumeGame();
  static bool IsGamePaused();  // time scale below 0.1

  static float KmhToMph(float kmh) { return kmh * kMilesPerKm; }
  static float KmToMiles(float km) { return km * kMilesPerKm; }

  // Whole number with ',' between groups of three digits: 1234567 → "1,234,567", -1500 → "-1,500".
  static std::string IntToStr(int value);
  // The same into a caller's buffer, for labels refreshed every frame (no allocation once the
  // buffer has grown to fit).
  static void IntToStr(int value, std::string& out);
  // "hh:mm:ss", each part two digits at least. Fractions are dropped; negative or non-finite
  // seconds read as 0. Hours keep counting past a day (90000 → "25:00:00").
  static std::string SecondsToStr(double totalSeconds);
  static void SecondsToStr(double totalSeconds, std::string& out);

  // True when every channel of the two colours is equal within a relative tolerance of 1e-6
  // (and at least 8 × the smallest positive float).
  static bool CompareColorEquality(const glm::vec4& a, const glm::vec4& b);

  // Gold for the next continue: 2 × continues used in this run + 1.
  static int GetContinuePrice();
  // Rewards for reaching level lvl: 100 × lvl cash and lvl / 10 + 1 gold.
  static int CalculateLevelAwardCash(int lvl);
  static int CalculateLevelAwardGold(int lvl);
  // Experience needed to go from `level` to the next: 480·L² + 1250·L + 3600 (capped at the
  // largest int for absurd levels).
  static int CalculateExpToNextLevel(int level);
  // Experience for a career mission; world 1 continues the numbering after world 0's 42 missions.
  static int CalculateExpRewardForMission(int worldIndex, int missionIndex);

  // Whether a detail tagged with quality q shows at the chosen graphics quality: it does when q is
  // the chosen quality or a lower one (a Low detail shows everywhere, a High one only at High).
  static bool IsGfxQualityAllowed(GraphicsQuality q);
};
