// The first screen of every launch: the game's logo and, until the player has agreed, the terms
// screen with its year-of-birth picker and a countdown after which it closes by itself (without
// recording agreement). On the very first launch it gives the starting cash, then moves on to
// the intro or straight to "mainScene".
#pragma once

#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sequence.h"

namespace engine::ui {
class Widget;
class Button;
class Label;
}  // namespace engine::ui

class LogoManager : public engine::SceneSingleton<LogoManager> {
 public:
  static constexpr int kFirstOpenGift = 20000;       // cash
  static constexpr float kLogoDelay = 0.2f;          // seconds before the logo plays on later launches
  static constexpr float kLogoAnimationTime = 2.3f;  // seconds
  static constexpr float kConfirmPopTime = 0.25f;    // seconds for the confirm button to scale in
  static constexpr const char* kCountdownFormat = "AUTOMATICALLY CLOSES AFTER {} SECONDS";

  // Widgets, set by the scene builder; any may be missing.
  engine::ui::Widget* panelTerms = nullptr;
  engine::ui::Widget* panelTermsShade = nullptr;  // the dimmed backdrop that goes with the terms
  engine::ui::Widget* logo = nullptr;             // the group the logo animation moves
  engine::ui::Button* btnConfirm = nullptr;
  engine::ui::Button* btnBirthMinus = nullptr;
  engine::ui::Button* btnBirthPlus = nullptr;
  engine::ui::Label* lblBirth = nullptr;
  engine::ui::Label* lblCountdown = nullptr;

  int birth = 2000;             // shown only; the year is not used further
  float timeDelayClose = 10.f;  // seconds until the terms screen closes by itself
  std::string name = "Player";  // the player's name at every launch

  // State.
  bool termsShown = false;
  bool isCountdownRunning = false;
  float countdownElapsed = 0;  // real seconds
  bool hasContinued = false;
  bool gaveFirstOpenGift = false;
  std::string nextScene;  // where the logo animation leads

  void Awake() override;
  void Start() override;
  void Update() override;

  void OnBirthMinusClicked();
  void OnBirthPlusClicked();
  void OnConfirmClicked();
  // Leaves the terms screen: the first-launch gift, the first-open flag, then the logo and the
  // next scene. Runs once; later calls do nothing.
  void ContinueGame();

 private:
  engine::Sequence PlayLogoThenLoad(float delay);
  void ChangeBirth(int delta);
  void RestartCountdownIfStopped();
  void ShowCountdown();

  int shownSeconds_ = -1;
};

// Builds "logoScene" into the current scene.
void BuildLogoScene();
