/*
 * Keeps the mission catalogue and the selection that outlive a scene change. The list is made from
 * one opening mission on first use and handed out by reference, so its contents can be replaced in
 * place. Selecting stores the indices as given; GetSelectedMission clamps them on reading, and the
 * place, traffic and time of the mission it finds are copied into GameStateManager for the run.
 */
#include "core/Mission.h"

#include <algorithm>

#include "core/GameStateManager.h"

// missionState and highestScore are not parameters and keep their defaults, LockedHard and 0, so
// the caller has to open the mission itself.
Mission Mission::Make(MissionType type, float km, int durationSeconds, int target, int checkpoints,
                      int checkpointSeconds, Location where, DifficultyMode traffic, TimeOfDay when,
                      float difficulty, int cash, int gold, int starSeconds) {
  Mission m;
  m.missionType = type;
  m.totalDistanceInKm = km;
  m.totalDistanceInMeters = km * 1000.f;
  m.duration = durationSeconds;
  m.targetCount = target;
  m.cpCount = checkpoints;
  m.cpTimeIncrement = checkpointSeconds;
  m.location = where;
  m.difficultyMode = traffic;
  m.timeOfDay = when;
  m.missionDifficulty = difficulty;
  m.cashReward = cash;
  m.goldReward = gold;
  m.timeForGold = starSeconds;
  return m;
}

namespace {
std::vector<std::vector<Mission>> OpeningCareer() {
  // 40 s at the start plus 2 checkpoints of 30 s give at most 100 s for the 3 km.
  Mission first = Mission::Make(MissionType::Finish_in_Time, 3, 40, 0, 2, 30, Location::City, DifficultyMode::OneWay,
                                TimeOfDay::Noon, 15, 500, 1, 20);
  first.missionState = MissionState::ReadyEasy;
  return {{first}};
}
}  // namespace

std::vector<std::vector<Mission>>& MissionManager::MissionList() {
  static std::vector<std::vector<Mission>> list = OpeningCareer();
  return list;
}

Mission& MissionManager::GetSelectedMission() {
  auto& list = MissionList();
  // The first world must hold a mission from here on: it is the fallback for an empty world, and
  // std::clamp needs an upper bound of at least 0.
  if (list.empty() || list.front().empty()) list = OpeningCareer();
  const int world = std::clamp(selectedWorldIndex, 0, static_cast<int>(list.size()) - 1);
  auto& missions = list[static_cast<size_t>(world)].empty() ? list.front() : list[static_cast<size_t>(world)];
  const int index = std::clamp(selectedMissionIndex, 0, static_cast<int>(missions.size()) - 1);
  return missions[static_cast<size_t>(index)];
}

void MissionManager::SelectMission(int world, int index) {
  selectedWorldIndex = world;
  selectedMissionIndex = index;
  const Mission& m = GetSelectedMission();
  GameStateManager::location = m.location;
  GameStateManager::difficultyMode = m.difficultyMode;
  GameStateManager::timeOfDay = m.timeOfDay;
}

void MissionManager::RestoreInitialValues() {
  // Replacing the list ends the life of the old missions, so a reference from GetSelectedMission
  // must not be kept across this call.
  MissionList() = OpeningCareer();
  activeWorldIndex = activeMissionIndex = selectedWorldIndex = selectedMissionIndex = 0;
}
