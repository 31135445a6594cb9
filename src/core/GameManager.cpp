/*
 * Drives one ride from spawn to result. Awake loads the upgrades, spawns the bike, resets the
 * shared run state, then sets the clock, markers and lane layout for the mode. FixedUpdate first
 * checks the figures, then AdvanceRun updates distance, score and timers, and CheckEndConditions
 * reads those results to end the run through the HUD. Close calls enter through CloseCall and feed
 * the same combo and score and, in Career, the clock. The mode, difficulty and location in
 * GameStateManager must be set before Awake, which reads them once to lay out the run.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "audio/AudioManager.h"
#include "bike/MotorManager.h"
#include "bike/MotorMover.h"
#include "core/ControllerStates.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "core/InputController.h"
#include "save/PlayerStats.h"
#include "hud/InGameHUDManager.h"
#include "platform/input/Input.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Time.h"

namespace {
constexpr float kMinScoringSpeed = 40;      // km/h
// Gates the oncoming-lane timers only; the boost state in AdvanceRun looks at the lane without
// this floor.
constexpr float kOpposingLaneMinSpeed = 30;  // km/h
// Far beyond anything riding produces: a single step's score gain or a speed past these means the
// run's figures were edited.
constexpr float kTamperMaxSpeedKmh = 2000;
constexpr float kTamperMaxStepGain = 250000;
}  // namespace

// Score grows with the cube of speed, so doubling the speed earns eight times as much. At 100 km/h
// an Endless step gives 1,000,000 × 4e-7 = 0.4 points, or 1.6 in a wheelie that is both fast and
// oncoming. The result is per call and not scaled by dt, so a different physics rate changes the
// scores.
float GameManager::StepScore(GameMode mode, ScoreBoostState boost, bool fast, bool opposite, float speedKmh) {
  float m = 1;
  switch (boost) {
    case ScoreBoostState::None: m = 1.f; break;
    case ScoreBoostState::One: m = 1.4f; break;
    case ScoreBoostState::Two: m = 1.8f; break;
    case ScoreBoostState::Wheelie: m = (fast && opposite) ? 4.f : (fast || opposite) ? 2.4f : 1.4f; break;
  }
  const float r = mode == GameMode::Endless ? 4e-7f : 7e-7f;
  return m * speedKmh * speedKmh * speedKmh * r;
}

// The speed term is capped by 100 points per combo step, then cut down to a multiple of ten. At
// 150 km/h the speed term is 1500: combo 3 gives 300, combo 20 gives 1500. At 123.7 km/h with a
// high combo, 974 becomes 970 through the integer division.
int GameManager::CloseCallBaseValue(float speedKmh, int comboAfter) {
  const int bySpeed = static_cast<int>((speedKmh - 100.f) * 20.f + 500.f);
  const int value = std::min(bySpeed, comboAfter * 100);
  return value / 10 * 10;
}

// Stays without a bike when SpawnBike fails, so test the result for null as the callers here do.
MotorMover* GameManager::GetMotorMover() const { return motorMover_.Get(); }

void GameManager::SetMotorMover(MotorMover* mover) { motorMover_ = mover; }

// The order matters: SpawnBike needs the selected bike's entry, and Reset derives the life count
// from that entry and the player's extra lives.
void GameManager::Awake() {
  isOnFirstCountdown = true;
  MotorManager::EnsurePlayerStateLoaded();  // upgrades first: the bike's ride values depend on them
  SpawnBike();
  GameStateManager::Reset();
  if (AudioManager* audio = AudioManager::Instance()) audio->FadeIn();
  currentMission_ = MissionManager::GetSelectedMission();
  // Taken before the ride can complete the mission, so the result can tell a first completion from
  // a repeat.
  isMissionAlreadyCompletedBefore = currentMission_.IsCompleted();

  switch (GameStateManager::gameMode) {
    case GameMode::Career:
      timeLeft = static_cast<float>(currentMission_.duration);
      if (currentMission_.missionType == MissionType::Finish_in_Time) {
        const int n = std::max(currentMission_.cpCount, 0);
        for (int i = 1; i <= n; ++i) {
          // Dividing by n + 1 spaces the checkpoints evenly and keeps the last one short of the
          // finish: two checkpoints over 3000 m land at 1000 and 2000.
          const float z = (currentMission_.totalDistanceInMeters / static_cast<float>(n + 1)) * static_cast<float>(i);
          PlaceMarker(checkPointPrefab, "CheckPoint", 0.01f, z);
          checkPointZList_.push_back(z);
          // Parallel to checkPointZList_; CheckEndConditions indexes both lists with the same i,
          // so they must grow together.
          checkPointPassedList_.push_back(false);
        }
        PlaceMarker(finishLinePrefab, "FinishLine", 0.2f, currentMission_.totalDistanceInMeters);
      }
      break;
    case GameMode::Relax:
      // The marker is fixed here while the win test reads distancePolice_ live, so
      // SetDistancePolice has to come before Awake for the two to agree.
      PlaceMarker(finishLinePrefab, "FinishLine", 0.2f, distancePolice_);
      timeLeft = 100;
      break;
    case GameMode::TimeTrial:
      timeLeft = 30;
      break;
    // Endless and Relax do not count timeLeft down, so it keeps this value for the whole run.
    case GameMode::Endless:
      timeLeft = 100;
      break;
  }

  const bool twoWay = GameStateManager::difficultyMode == DifficultyMode::TwoWay;
  if (GameStateManager::location == Location::City) {
    SetTrafficSegment(twoWay ? "City_TwoWay" : "City_OneWay");
  } else {
    SetTrafficSegment(twoWay ? "Generic_TwoWay" : "Generic_OneWay");
  }

  ++Globals::gamesPlayed;
  ++PlayerStats::gamesPlayedAfterLastAd;
  // Called after both counters have gone up, so the callback sees this run included.
  if (PlayerStats::saveAdStats) PlayerStats::saveAdStats();
}

// Relax rides a fixed template instead of the selected bike. On failure it logs and leaves
// motorMover_ unset; the scene keeps going, but FixedUpdate then skips AdvanceRun, so distance and
// score stand still.
void GameManager::SpawnBike() {
  const std::string path = GameStateManager::gameMode == GameMode::Relax
                               ? std::string("_Bikes/Ingame/0_Player_Moto")
                               : "_Bikes/Ingame/" + MotorManager::SelectedEntry().prefabName;
  engine::GameObject* bike = engine::Resources::Instantiate(path);
  if (!bike) {
    engine::Log::Error("the run has no bike: no template at \"{}\"", path);
    return;
  }
  MotorMover* mover = bike->GetComponent<MotorMover>();
  if (!mover) {
    engine::Log::Error("the bike template \"{}\" has no bike controller", path);
    return;
  }
  mover->PlaceAt({Globals::driveOnLeft ? -kStartX : kStartX, 0.f, 0.f});
  motorMover_ = mover;
}

// z runs along the road on the same axis as distanceInMeters, so a marker at z is reached when the
// distance equals z.
void GameManager::PlaceMarker(const std::string& prefab, const char* fallbackName, float y, float z) {
  engine::GameObject* marker = engine::Resources::HasPrefab(prefab) ? engine::Resources::Instantiate(prefab)
                                                                    : engine::CreateObject(fallbackName);
  if (marker) marker->transform.localPosition = {0.f, y, z};
}

// Looks in the installed catalogue first, then in the built-in layouts; an unknown name keeps the
// current layout. The borders are recomputed in every case, so they match whatever layout ends up
// active.
void GameManager::SetTrafficSegment(const std::string& name) {
  const TrafficSegment* found = findTrafficSegment ? findTrafficSegment(name) : nullptr;
  if (!found) found = TrafficSegment::FindBuiltIn(name);
  if (const TrafficSegment* s = found) {
    // A copy, so the run does not depend on the catalogue keeping its entry alive.
    activeTrafficSegment = *s;
  } else {
    engine::Log::Warn("no lane layout named \"{}\"; keeping \"{}\"", name, activeTrafficSegment.segmentName);
  }
  if (!activeTrafficSegment.IsValid()) {
    engine::Log::Error("lane layout \"{}\" is unusable; using \"Generic_OneWay\"", activeTrafficSegment.segmentName);
    activeTrafficSegment = *TrafficSegment::FindBuiltIn("Generic_OneWay");
  }
  const TrafficSegment& s = activeTrafficSegment;
  const bool twoWay = GameStateManager::difficultyMode == DifficultyMode::TwoWay && !s.oppositeLanes.empty();
  // A border lies half a lane plus 0.2 beyond the outermost lane centre: a centre at 4.5 with
  // width 3 gives 4.5 + 1.5 + 0.2 = 6.2. This relies on lanes running left to right and on
  // oppositeLanes ending with the leftmost one.
  GameStateManager::terrainRightBorder = s.lanes.back() + s.laneWidth * 0.5f + 0.2f;
  GameStateManager::terrainLeftBorder = (twoWay ? s.oppositeLanes.back() : s.lanes.front()) - s.laneWidth * 0.5f - 0.2f;
}

// Key presses are seen per frame but end conditions run per physics step, so the press is latched
// until CheckEndConditions consumes it.
void GameManager::Update() {
  // The developer key: never for players, only with --dev.
  if (Globals::developerMode && engine::Input::GetKeyDown(engine::Key::J)) developerEndPending_ = true;
}

// Call it once per step: each call moves lastScore_ forward, so a second call would see a gain of
// zero. The gain covers the last AdvanceRun and the close calls since. The finite checks are
// needed because comparisons with NaN are false and would let it through.
bool GameManager::TamperGuardTripped(float speedKmh) {
  const float gain = score_ - lastScore_;
  lastScore_ = score_;
  return !std::isfinite(score_) || !std::isfinite(speedKmh) || speedKmh > kTamperMaxSpeedKmh ||
         gain > kTamperMaxStepGain;
}

void GameManager::FixedUpdate() {
  // Latched, so the scene load below is requested once and the abandoned run neither scores nor
  // ends a second time.
  if (abandoned_) return;
  const float dt = engine::Time::DeltaTime();
  MotorMover* mover = motorMover_.Get();
  if (TamperGuardTripped(mover ? mover->GetSpeedKmh() : 0.f)) {
    engine::Log::Error("run figures out of range (score {}); the run is abandoned", score_);
    abandoned_ = true;
    GameStateManager::gameState = GameState::Finished;
    if (engine::Runtime* rt = engine::Runtime::Current(); rt && rt->HasScene("menuScene")) {
      Globals::sceneToBeLoaded = "menuScene";
      rt->LoadScene(rt->HasScene("loadingScene") ? "loadingScene" : "menuScene");
    }
    return;
  }
  if (GameStateManager::gameState == GameState::Running && mover) AdvanceRun(*mover, dt);
  // Runs after AdvanceRun so that the end tests use this step's distance and combo.
  if (!isOnFirstCountdown) CheckEndConditions(dt);
}

void GameManager::AdvanceRun(MotorMover& bike, float dt) {
  const float speed = bike.GetSpeedKmh();
  const bool fast = speed >= GameStateManager::minOvertakeSpeed;
  const bool opp = bike.isOnOppositeLane;
  const bool wheeling = bike.wheelieState == WheelieState::Wheeling;
  gamePlayTime += dt;

  if (GameStateManager::gameMode == GameMode::Career) {
    // Career rewards close calls with time, so its score is left without a boost.
    scoreBoostState = ScoreBoostState::None;
  } else if (wheeling) {
    scoreBoostState = ScoreBoostState::Wheelie;
  } else {
    scoreBoostState = (fast && opp) ? ScoreBoostState::Two : (fast || opp) ? ScoreBoostState::One : ScoreBoostState::None;
  }

  if (speed > kMinScoringSpeed) {
    score_ += StepScore(GameStateManager::gameMode, scoreBoostState, fast, opp, speed);
    maxSpeedAchieved = std::max(maxSpeedAchieved, speed);
  }
  if (wheeling) totalWheelieTimer += dt;
  distanceInMeters = bike.GetPosZ();

  // Dropping below the fast threshold ends the combo at once, even with time left on comboTimer;
  // riding fast keeps it only until the timer that CloseCall refills runs out.
  if (!fast) combo = 0;
  if (comboTimer > 0) {
    comboTimer -= dt;
  } else {
    combo = 0;
  }
  if (fast) {
    curHighSpeedTimer += dt;
    totalHighSpeedTimer += dt;
  } else {
    curHighSpeedTimer = 0;
  }
  if (speed >= kOpposingLaneMinSpeed && opp) {
    curOpposingLaneTimer += dt;
    totalOpposingLaneTimer += dt;
  } else {
    curOpposingLaneTimer = 0;
  }
}

// Applies the rules of the current mode. The developer end is read and cleared first, so one key
// press acts on one step; in the timed modes it shortens the clock and then takes the normal
// time-out path.
void GameManager::CheckEndConditions(float dt) {
  const bool developerEnd = developerEndPending_;
  developerEndPending_ = false;
  switch (GameStateManager::gameMode) {
    case GameMode::TimeTrial:
      if (developerEnd) timeLeft = 0.01f;
      timeLeft = std::max(timeLeft - dt, 0.f);
      if (timeLeft < 0.01f) RequestGameOver();
      break;
    case GameMode::Endless:
      if (developerEnd) RequestGameOver();
      // Idling is counted only with manual throttle, because automatic throttle holds the gas
      // whenever the brake is off. A missing input controller counts as idle, and any gas restarts
      // the count.
      if (ControllerStates::throttleType == ThrottleType::Manual && GameStateManager::gameState == GameState::Running) {
        const InputController* input = InputController::Instance();
        if (input && input->gasPressed) {
          endlessNonThrottleTime = 0;
        } else {
          endlessNonThrottleTime += dt;
          if (endlessNonThrottleTime > kEndlessIdleLimit) {
            RequestGameOver();
            endlessNonThrottleTime = 200;
          }
        }
      }
      break;
    case GameMode::Relax:
      if (developerEnd || distanceInMeters >= distancePolice_) {
        isWinPolice = true;
        RequestGameOver();
      }
      break;
    case GameMode::Career: {
      if (developerEnd) timeLeft = 0.01f;
      timeLeft = std::max(timeLeft - dt, 0.f);
      // Tested before the mission goals, so a goal reached in the same step as the time-out does
      // not count.
      if (timeLeft < 0.01f) {
        RequestGameOver();
        break;
      }
      const Mission& m = currentMission_;
      bool done = false;
      switch (m.missionType) {
        case MissionType::Finish_in_Time:
          if (distanceInMeters >= m.totalDistanceInMeters) {
            CompleteMission();
            RequestGameOver();
            return;
          }
          for (size_t i = 0; i < checkPointZList_.size(); ++i) {
            if (checkPointPassedList_[i]) continue;
            if (checkPointZList_[i] <= distanceInMeters) {
              checkPointPassedList_[i] = true;
              timeLeft += static_cast<float>(m.cpTimeIncrement);
              const std::string text = engine::Format("+{}", m.cpTimeIncrement);
              ShowPopup(text.c_str(), CloseCallLocation::Center, false, true);
            }
            break;  // only the first unpassed checkpoint counts, one per step
          }
          return;
        case MissionType::Y_Overtakes_in_X_Secs:
          done = overtakeCount >= m.targetCount;
          break;
        case MissionType::Y_MaxCombo_in_X_Secs:
          done = combo >= m.targetCount;
          break;
        case MissionType::Y_Distance_in_X_Secs:
          done = distanceInMeters >= m.totalDistanceInMeters;
          break;
      }
      if (done) {
        CompleteMission();
        // These mission types get no finish line in Awake, so one is placed 5 m ahead of the bike
        // at the moment of success.
        const float bikeZ = motorMover_ ? motorMover_->GetPosZ() : distanceInMeters;
        PlaceMarker(finishLinePrefab, "FinishLine", 0.2f, bikeZ + 5.f);
        RequestGameOver();
      }
      break;
    }
  }
}

// The star is decided first because timeLeft is then overwritten with the completion mark. With
// timeForGold 20, finishing with 22.5 s left earns it.
void GameManager::CompleteMission() {
  isMissionCompleted = true;
  isMissionCompletedWithStar = timeLeft >= static_cast<float>(currentMission_.timeForGold);
  timeLeft = -1;
}

// With a HUD the end of the run is handed over to it; without one the state is set to Finished
// directly.
void GameManager::RequestGameOver() {
  if (InGameHUDManager* hud = InGameHUDManager::Instance()) {
    hud->HandleGameOver();
  } else {
    GameStateManager::gameState = GameState::Finished;
  }
}

void GameManager::ShowPopup(const char* text, CloseCallLocation where, bool fromBottom, bool withSeconds) {
  if (InGameHUDManager* hud = InGameHUDManager::Instance()) hud->AnimateCloseCall(text, where, fromBottom, withSeconds);
}

// Combo goes up before the points are worked out, so the first close call already counts as combo
// 1. At 150 km/h with combo 3, the base 300 becomes 600 in a wheelie and 1800 if also in the
// oncoming lane.
void GameManager::CloseCall(bool isLeft) {
  if (GameStateManager::gameMode == GameMode::Relax) return;
  MotorMover* bike = motorMover_.Get();
  if (!bike) return;
  const float speed = bike->curSpeed * GameStateManager::msToKmhFactor;
  ++combo;
  ++overtakeCount;
  comboTimer = kComboTime;
  InGameHUDManager* hud = InGameHUDManager::Instance();
  if (hud) hud->SetComboValue(combo);

  const bool wheeling = bike->wheelieState == WheelieState::Wheeling;
  int value = CloseCallBaseValue(speed, combo);
  if (wheeling) value *= 2;
  if (bike->isOnOppositeLane) value *= 3;
  score_ += static_cast<float>(value);

  const CloseCallLocation where = isLeft ? CloseCallLocation::Left : CloseCallLocation::Right;
  if (GameStateManager::gameMode != GameMode::Career) {
    const std::string text = engine::Format("+{}", value);
    ShowPopup(text.c_str(), where, scoreBoostState == ScoreBoostState::Wheelie, false);
  } else if (wheeling) {
    timeLeft += 0.3f;
    ShowPopup("+0.3", where, true, true);
  } else {
    timeLeft += 0.1f;
    ShowPopup("+0.1", where, false, true);
  }
}

// Fills the "run" object with the live figures under fixed keys; renaming a key breaks whoever
// reads the report. The boost state is written as a number, so reordering its enum changes the
// output.
void GameManager::WriteReport(nlohmann::json& report) const {
  nlohmann::json& run = report["run"];
  run["mode"] = ToString(GameStateManager::gameMode);
  run["location"] = ToString(GameStateManager::location);
  run["timeOfDay"] = ToString(GameStateManager::timeOfDay);
  run["twoWay"] = GameStateManager::difficultyMode == DifficultyMode::TwoWay;
  run["gameState"] = ToString(GameStateManager::gameState);
  run["score"] = score_;
  run["distanceInMeters"] = distanceInMeters;
  run["overtakeCount"] = overtakeCount;
  run["combo"] = combo;
  run["comboTimer"] = comboTimer;
  run["maxSpeedAchieved"] = maxSpeedAchieved;
  run["gamePlayTime"] = gamePlayTime;
  run["timeLeft"] = timeLeft;
  run["totalHighSpeedTimer"] = totalHighSpeedTimer;
  run["totalOpposingLaneTimer"] = totalOpposingLaneTimer;
  run["totalWheelieTimer"] = totalWheelieTimer;
  run["endlessNonThrottleTime"] = endlessNonThrottleTime;
  run["scoreBoostState"] = static_cast<int>(scoreBoostState);
  run["isMissionCompleted"] = isMissionCompleted;
  run["isMissionCompletedWithStar"] = isMissionCompletedWithStar;
  run["isWinPolice"] = isWinPolice;
  run["cashBonus"] = cashBonus;
  run["lifeCount"] = GameStateManager::lifeCount;
  run["segment"] = activeTrafficSegment.segmentName;
  run["terrainLeftBorder"] = GameStateManager::terrainLeftBorder;
  run["terrainRightBorder"] = GameStateManager::terrainRightBorder;
}
