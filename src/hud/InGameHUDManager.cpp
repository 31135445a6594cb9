/*
 * Runs the start and end of a ride as two coroutines and stores the values to show. Start finds
 * the bike and launches the countdown, which sets the state to Running at GO!. HandleGameOver
 * admits one request and starts GameOverSequence, which either resets the bike and reopens the
 * gate, or ends in the continue offer or the results. FixedUpdate counts an open offer down to the
 * results. The gate is isGameOverAvailable, handleGameOverCount and isHandlingGameOver together,
 * so they must change in step.
 */
#include "hud/InGameHUDManager.h"

#include <algorithm>
#include <cstdio>

#include "audio/AudioManager.h"
#include "bike/MotorMover.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "platform/runtime/Time.h"

namespace {
// The countdown's clock: the frame time, or while paused the real frame time capped at 0.1 s.
float SmartRealTime() {
  // A 2 s stall while paused takes only 0.1 s off the current 0.5 s wait.
  if (engine::Time::TimeScale() < 0.1f) return std::min(engine::Time::RealDeltaTime(), 0.1f);
  return engine::Time::DeltaTime();
}
}  // namespace

void InGameHUDManager::Start() {
  if (engine::GameObject* motor = engine::FindWithTag("Motor")) motorMover_ = motor->GetComponent<MotorMover>();
  isContinueActive = false;
  continueTimer = maxContinueTime;
  SetComboValue(0);
  StartCountdown();
}

void InGameHUDManager::StartCountdown() { StartSequence(Countdown()); }

engine::Sequence InGameHUDManager::Countdown() {
  countdownRunning_ = true;
  lblCountdown = "3";
  co_await engine::WaitClock(0.5f, SmartRealTime);
  lblCountdown = "2";
  co_await engine::WaitClock(0.5f, SmartRealTime);
  lblCountdown = "1";
  co_await engine::WaitClock(0.5f, SmartRealTime);
  lblCountdown = "GO!";
  // Reached after three 0.5 s waits, 1.5 s on the countdown's clock; the time scale goes back to 1
  // in the same step.
  GameStateManager::gameState = GameState::Running;
  engine::Time::SetTimeScale(1);
  if (blinkMotorAfterCountdown) {
    if (MotorMover* bike = motorMover_.Get()) bike->BlinkMotor();
    blinkMotorAfterCountdown = false;
  }
  if (GameManager* gm = GameManager::Instance()) gm->isOnFirstCountdown = false;
  countdownRunning_ = false;
}

void InGameHUDManager::HandleGameOver() {
  if (!isGameOverAvailable) return;
  GameManager* gm = GameManager::Instance();
  // A Relax run with isWinPolice set keeps its state here; GameOverSequence sets Finished after
  // its 2 s wait.
  if (!(GameStateManager::gameMode == GameMode::Relax && gm && gm->isWinPolice)) {
    GameStateManager::gameState = GameState::Finished;
  }
  if (handleGameOverCount > 0) return;
  // Raised before the sequence starts, so a second request stops at the test above even if
  // isGameOverAvailable has not been cleared yet.
  ++handleGameOverCount;
  if (!isHandlingGameOver) StartSequence(GameOverSequence());
}

engine::Sequence InGameHUDManager::GameOverSequence() {
  isGameOverAvailable = false;
  isHandlingGameOver = true;
  bool resetBike = false;
  float wait = 0;
  GameManager* gm = GameManager::Instance();
  const GameMode mode = GameStateManager::gameMode;
  const float timeLeft = gm ? gm->timeLeft : 0.f;
  if ((mode == GameMode::Career || mode == GameMode::TimeTrial) && timeLeft > 0.1f) {
    wait = 3;
    // With activeCrashCareer at 1 and one life left, this crash takes lifeCount to 0 and resets
    // the bike; the next one still waits 3 s but gets no reset.
    if (activeCrashCareer != 1) {
      resetBike = true;
    } else if (GameStateManager::lifeCount >= 1) {
      resetBike = true;
      --GameStateManager::lifeCount;
    }
  } else if (mode == GameMode::Endless) {
    wait = 2;
  }
  if (wait > 0) co_await engine::WaitSeconds(wait);

  if (resetBike) {
    crashEffectActive = false;
    if (MotorMover* bike = motorMover_.Get()) bike->ResetMotor(false);
    ++resetsAfterCrash;
    GameStateManager::gameState = GameState::Running;
    isHandlingGameOver = false;
    --handleGameOverCount;
    // The count going from 1 to 0 reopens the gate for the next crash. The other endings leave
    // isGameOverAvailable false, so later requests return at once.
    if (handleGameOverCount <= 0) isGameOverAvailable = true;
    co_return;
  }

  gm = GameManager::Instance();
  const bool missionDone = gm && gm->isMissionCompleted;
  const bool idleEnd = gm && gm->endlessNonThrottleTime >= GameManager::kEndlessIdleLimit;
  if (mode == GameMode::Relax) {
    co_await engine::WaitRealSeconds(2);
    gm = GameManager::Instance();
    if (gm && gm->isWinPolice) GameStateManager::gameState = GameState::Finished;
    ShowGameOverScreen();
  } else if ((mode == GameMode::Career && !missionDone) || (mode != GameMode::Career && !idleEnd)) {
    ShowContinuePopup();
  } else {
    // A completed Career mission, or an idle end outside Career and Relax, gets no continue offer.
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayRocket();
    co_await engine::WaitRealSeconds(2);
    if (MotorMover* bike = motorMover_.Get()) bike->StopEngineSound();
    ShowGameOverScreen();
  }
  isHandlingGameOver = false;
  --handleGameOverCount;
}

void InGameHUDManager::ShowContinuePopup() {
  if (AudioManager* audio = AudioManager::Instance()) audio->StopAll(true, false);
  const GameManager* gm = GameManager::Instance();
  const GameMode mode = GameStateManager::gameMode;
  const bool timeUp = gm && ((gm->timeLeft < 0.1f && (mode == GameMode::Career || mode == GameMode::TimeTrial)) ||
                             gm->endlessNonThrottleTime >= GameManager::kEndlessIdleLimit);
  lblContinueReason = timeUp ? "TIME IS UP!" : "CRASHED!";
  isContinueActive = true;
  isPanelContinueActive = true;
  continueTimer = maxContinueTime;
}

void InGameHUDManager::FixedUpdate() {
  if (!isContinueActive) return;
  continueTimer -= engine::Time::DeltaTime();
  if (continueTimer <= 0) {
    // Cleared before the results open, so later steps return early.
    isContinueActive = false;
    isPanelContinueActive = false;
    ShowGameOverScreen();
  }
}

void InGameHUDManager::ShowGameOverScreen() { isPanelGameOverActive = true; }

void InGameHUDManager::AnimateCloseCall(const char* text, CloseCallLocation where, bool fromBottom, bool withSeconds) {
  lastPopupText = text;
  lastPopupLocation = where;
  lastPopupFromBottom = fromBottom;
  lastPopupWithSeconds = withSeconds;
  ++popupCount;
}

void InGameHUDManager::SetComboValue(int combo) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", combo);
  lblComboValue.assign(text);
}

// Health is out of 5: 2 gives a fill of 0.4 and sprite 0, 3 gives 0.6 and sprite 1, and 7 is held
// at 1.
void InGameHUDManager::SetHealth(int hp) {
  hpFill = std::clamp(static_cast<float>(hp) / 5.f, 0.f, 1.f);
  hpSpriteIndex = hp < 3 ? 0 : 1;
}
