// The run's flow on screen: the 3-2-1 countdown that starts riding, and the single-entry game-over
// sequence (the wait after a crash, a life that puts the bike back on the road, the continue offer and
// the results). It also keeps what the riding HUD shows: pop-ups, the combo label, the health bar.
#pragma once

#include <string>

#include "core/Enums.h"
#include "platform/runtime/Runtime.h"

class MotorMover;

class InGameHUDManager : public engine::SceneSingleton<InGameHUDManager> {
 public:
  InGameHUDManager() { executionOrder = 20; }

  // Game-over flow state.
  bool isGameOverAvailable = true;
  int handleGameOverCount = 0;
  bool isHandlingGameOver = false;
  bool isContinueActive = false;
  float maxContinueTime = 4;  // seconds the continue offer stays
  float continueTimer = 4;
  bool blinkMotorAfterCountdown = false;
  bool isPanelContinueActive = false;
  bool isPanelGameOverActive = false;
  // With 1, a crash in a timed run spends a life to put the bike back; with 0 it always does.
  int activeCrashCareer = 1;

  // What the riding HUD shows.
  const char* lblCountdown = "";
  std::string lblComboValue = "0";
  const char* lblContinueReason = "";
  std::string lastPopupText;
  CloseCallLocation lastPopupLocation = CloseCallLocation::Center;
  bool lastPopupFromBottom = false;
  bool lastPopupWithSeconds = false;
  int popupCount = 0;
  float hpFill = 1;         // police-chase health bar
  int hpSpriteIndex = 1;    // 1 healthy, 0 hurt
  bool crashEffectActive = false;
  int resetsAfterCrash = 0;

  void Start() override;
  void FixedUpdate() override;

  // Requests the end of the run (time up, mission done, chase won, idle, crash). Repeated requests
  // while one is handled are ignored.
  void HandleGameOver();
  void AnimateCloseCall(const char* text, CloseCallLocation where, bool fromBottom, bool withSeconds);
  void SetComboValue(int combo);
  void StartCrashEffect() { crashEffectActive = true; }
  void SetHealth(int hp);
  void ShowGameOverScreen();
  void StartCountdown();

 private:
  engine::Sequence Countdown();
  engine::Sequence GameOverSequence();
  void ShowContinuePopup();

  engine::Ref<MotorMover> motorMover_;
  bool countdownRunning_ = false;
};
