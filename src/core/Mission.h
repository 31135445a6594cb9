// A career mission as a run sees it (goal, clock, checkpoints, star time, place and traffic), and the
// mission manager's process-wide selection: the chosen mission must survive the scene change into the
// run and back, so the selection lives with the process, not with a scene.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Enums.h"
#include "platform/runtime/Runtime.h"

enum class MissionType : int32_t {
  Finish_in_Time = 0,
  Y_Overtakes_in_X_Secs = 1,
  Y_MaxCombo_in_X_Secs = 2,
  Y_Distance_in_X_Secs = 3,
};

enum class MissionState : int32_t {
  LockedEasy = 0, LockedNormal = 1, LockedHard = 2, Completed = 3, CompletedWithStar = 4,
  ReadyEasy = 5, ReadyNormal = 6, ReadyHard = 7,
};

struct Mission {
  MissionType missionType = MissionType::Finish_in_Time;
  MissionState missionState = MissionState::LockedHard;
  int highestScore = 0;
  float totalDistanceInKm = 0;
  float totalDistanceInMeters = 0;  // totalDistanceInKm × 1000
  int cpCount = 0;
  int cpTimeIncrement = 0;  // seconds each checkpoint adds
  int duration = 0;         // seconds on the clock at the start
  int targetCount = 0;
  int cashReward = 0;
  int goldReward = 0;
  int timeForGold = 0;      // seconds left at completion that earn the star
  Location location = Location::Highway;
  DifficultyMode difficultyMode = DifficultyMode::OneWay;
  TimeOfDay timeOfDay = TimeOfDay::Noon;
  float missionDifficulty = 0;

  bool IsCompleted() const {
    return missionState == MissionState::Completed || missionState == MissionState::CompletedWithStar;
  }
  static Mission Make(MissionType type, float km, int duration, int target, int cpCount, int cpTimeIncrement,
                      Location location, DifficultyMode traffic, TimeOfDay timeOfDay, float difficulty,
                      int cash, int gold, int timeForGold);
};

class MissionManager : public engine::SceneSingleton<MissionManager> {
 public:
  // Worlds of missions, in order. The career catalogue fills it; until then it holds the opening
  // mission so a career run always has a goal.
  static std::vector<std::vector<Mission>>& MissionList();
  static inline int activeWorldIndex = 0;
  static inline int activeMissionIndex = 0;
  static inline int selectedWorldIndex = 0;
  static inline int selectedMissionIndex = 0;

  // The mission at the selection (clamped into the catalogue).
  static Mission& GetSelectedMission();
  // Selects a mission and copies its place, traffic and time of day into the run set-up.
  static void SelectMission(int world, int index);
  static void RestoreInitialValues();
};
