/*
 * Sets the shared run state, either for a new ride or back to its process-start values.
 */
#include "core/GameStateManager.h"

#include "bike/MotorManager.h"
#include "save/PlayerStats.h"

// The set-up fields are inputs and stay as they are; the selected bike and player stats must be
// loaded first, since lifeCount is computed from them.
void GameStateManager::Reset() {
  gameState = GameState::Running;
  motorState = MotorState::Going;
  lifeCount = MotorManager::GetEntry(selectedMotorIndex).lifeCount + PlayerStats::extraLifeCount;
  usedLifeCount = 0;
  isInCrossroad = false;
  isLensFlareActive = false;
}

void GameStateManager::RestoreInitialValues() {
  gameMode = GameMode::Endless;
  difficultyMode = DifficultyMode::OneWay;
  location = Location::Highway;
  timeOfDay = TimeOfDay::Noon;
  selectedMotorIndex = 0;
  trafficDensityForRelaxMode = 30;
  isLensFlareActive = isRaining = isSnowing = trafficWarmedUp = false;
  msToKmhFactor = 2.5f;
  // Reciprocal of the factor above; change both together.
  oneOverMsToKmhFactor = 0.4f;
  minOvertakeSpeed = 100.f;
  terrainLeftBorder = -9.f;
  terrainRightBorder = 9.f;
  braking = 100.f;
  gameState = GameState::Running;
  motorState = MotorState::Going;
  lifeCount = 0;
  usedLifeCount = 0;
  isInCrossroad = false;
  backFromClaim = false;
}
