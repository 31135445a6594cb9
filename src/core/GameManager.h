// The run driver: spawns the player's bike, resets the run, lays out checkpoints and finish lines,
// chooses the lane layout and the road borders, and once per physics step counts distance, time and
// score, keeps the combo and the high-speed and oncoming-lane timers, and ends the run by the mode's
// rules. Traffic reports close calls to it.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Enums.h"
#include "core/Mission.h"
#include "core/TrafficSegment.h"
#include "platform/runtime/Runtime.h"

class MotorMover;

class GameManager : public engine::SceneSingleton<GameManager> {
 public:
  static constexpr float kStartX = 1.48092f;      // the bike's start lane (mirrored when traffic keeps left)
  static constexpr float kComboTime = 3.5f;       // seconds a combo survives without a close call
  static constexpr float kEndlessIdleLimit = 180; // seconds without throttle that end an Endless run

  GameManager() { executionOrder = -50; }

  // Templates of the markers, as resource paths; a missing one gives a plain marker object.
  std::string checkPointPrefab = "_Run/CheckPoint";
  std::string finishLinePrefab = "_Run/FinishLine";

  bool isOnFirstCountdown = true;
  float distanceInMeters = 0;
  int combo = 0;
  int overtakeCount = 0;
  float maxSpeedAchieved = 0;  // km/h, only speeds above 40 are recorded
  float totalWheelieTimer = 0;
  ScoreBoostState scoreBoostState = ScoreBoostState::None;
  float curHighSpeedTimer = 0, totalHighSpeedTimer = 0;
  float curOpposingLaneTimer = 0, totalOpposingLaneTimer = 0;
  float timeLeft = 100;  // seconds; −1 marks a completed mission
  float gamePlayTime = 0;
  bool isMissionCompleted = false;
  bool isMissionCompletedWithStar = false;
  bool isMissionAlreadyCompletedBefore = false;
  float comboTimer = kComboTime;
  float endlessNonThrottleTime = 0;
  bool isWinPolice = false;
  float cashBonus = 0;
  TrafficSegment activeTrafficSegment;  // the lane layout of this run

  MotorMover* GetMotorMover() const;
  void SetMotorMover(MotorMover* mover);
  float GetDistancePolice() const { return distancePolice_; }
  void SetDistancePolice(float metres) { distancePolice_ = metres; }
  float GetScore() const { return score_; }
  const Mission& CurrentMission() const { return currentMission_; }
  const std::vector<float>& CheckPointZList() const { return checkPointZList_; }

  // One overtake, reported by a traffic vehicle that the bike passed closely; isLeft when the vehicle
  // was on the bike's left.
  void CloseCall(bool isLeft);

  // Selects the lane layout by name and sets the road borders from it.
  void SetTrafficSegment(const std::string& name);
  // The traffic catalogue installs this to serve its authored layouts; without it (or when it has no
  // layout of that name) the built-in layouts are used.
  static inline const TrafficSegment* (*findTrafficSegment)(const std::string& name) = nullptr;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void WriteReport(nlohmann::json& report) const override;

  // The per-step score of a speed: m × speed³ × r (r by mode, m by boost state and conditions).
  static float StepScore(GameMode mode, ScoreBoostState boost, bool fast, bool opposite, float speedKmh);
  // Points of a close call before the wheelie and oncoming multipliers.
  static int CloseCallBaseValue(float speedKmh, int comboAfter);

  // Abandons a run whose figures play cannot produce (edited memory); true when it tripped.
  bool TamperGuardTripped(float speedKmh);

 private:
  void SpawnBike();
  void PlaceMarker(const std::string& prefab, const char* fallbackName, float y, float z);
  void AdvanceRun(MotorMover& bike, float dt);
  void CheckEndConditions(float dt);
  void CompleteMission();
  void RequestGameOver();
  void ShowPopup(const char* text, CloseCallLocation where, bool fromBottom, bool withSeconds);

  float score_ = 0;
  engine::Ref<MotorMover> motorMover_;
  Mission currentMission_;
  std::vector<float> checkPointZList_;
  std::vector<bool> checkPointPassedList_;
  float distancePolice_ = 3000;  // metres of the police chase
  bool developerEndPending_ = false;
  float lastScore_ = 0;
  bool abandoned_ = false;
};
