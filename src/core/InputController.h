// Turns tilt, on-screen buttons, the on-screen handlebar or a game controller into the three values
// the run reads every frame: the steering `tilt` (−1 left … 1 right) and the pedal flags
// `brakePressed` and `gasPressed`. One per run scene; runs before the bike.
#pragma once

#include <string>

#include "platform/runtime/Runtime.h"

class InputController : public engine::SceneSingleton<InputController> {
 public:
  // One frame's raw readings, gathered from the platform (or given by a test).
  struct Sample {
    float dpad = 0;          // "HorizontalDpad" axis, −1 … 1
    float stick = 0;         // "HorizontalStick" axis, −1 … 1
    bool padBrake = false;   // "Brake" named button (controller trigger, keyboard, script)
    bool padThrottle = false;
    float accelX = 0;        // sideways acceleration, g
  };

  InputController() { executionOrder = -100; }

  float tilt = 0;
  bool brakePressed = false;
  bool gasPressed = false;
  bool leftBrakePressed = false, rightBrakePressed = false;
  bool leftThrottlePressed = false, rightThrottlePressed = false;
  bool leftButtonPressed = false, rightButtonPressed = false;
  bool isHandlebarPressed = false;
  float handlebarTilt = 0;  // set by the on-screen handlebar
  float oldTilt = 0;        // smoothing state
  float tiltDamping = 30;   // smoothing rate, 1/s
  std::string extentionStr = "_Android";

  void Start() override;
  void Update() override;

  // One frame of the steering and pedal logic.
  void Step(float dt, const Sample& sample, bool running, bool onFirstCountdown);
  Sample ReadSample() const;

  void OnLeftBrakePressed() { leftBrakePressed = true; }
  void OnLeftBrakeReleased() { leftBrakePressed = false; }
  void OnRightBrakePressed() { rightBrakePressed = true; }
  void OnRightBrakeReleased() { rightBrakePressed = false; }
  void OnLeftThrottlePressed() { leftThrottlePressed = true; }
  void OnLeftThrottleReleased() { leftThrottlePressed = false; }
  void OnRightThrottlePressed() { rightThrottlePressed = true; }
  void OnRightThrottleReleased() { rightThrottlePressed = false; }
  void OnLeftButtonPressed() { leftButtonPressed = true; }
  void OnLeftButtonReleased() { leftButtonPressed = false; }
  void OnRightButtonPressed() { rightButtonPressed = true; }
  void OnRightButtonReleased() { rightButtonPressed = false; }
  // Clears the six on-screen button flags (after a crash).
  void ResetInput();

 private:
  void BuildNames();
  std::string dpadName_, stickName_, brakeName_, throttleName_;
};
