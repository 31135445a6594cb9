/*
 * Turns raw readings into smoothed steering and pedal flags. Update gathers a Sample and passes it
 * to Step, which picks the steering source, sets the pedals and then smooths the tilt. Step takes
 * its timing, raw axes and run state as arguments, so it can be driven with made-up samples; the
 * on-screen flags and ControllerStates are still read directly.
 */
#include "core/InputController.h"

#include <algorithm>
#include <cmath>

#include "core/ControllerStates.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "platform/input/Input.h"
#include "platform/runtime/Time.h"

// The names are cached, so a change to extentionStr takes effect only after this runs again.
void InputController::BuildNames() {
  dpadName_ = "HorizontalDpad" + extentionStr;
  stickName_ = "HorizontalStick" + extentionStr;
  brakeName_ = "Brake" + extentionStr;
  throttleName_ = "Throttle" + extentionStr;
}

void InputController::Start() {
  tilt = oldTilt = 0;
  brakePressed = gasPressed = false;
  BuildNames();
}

InputController::Sample InputController::ReadSample() const {
  using engine::Input;
  Sample s;
  s.dpad = Input::GetAxis(dpadName_);
  s.stick = Input::GetAxis(stickName_);
  s.padBrake = Input::GetButton(brakeName_);
  s.padThrottle = Input::GetButton(throttleName_);
  s.accelX = Input::Acceleration().x;
  return s;
}

void InputController::Update() {
  if (dpadName_.empty()) BuildNames();
  const GameManager* gm = GameManager::Instance();
  Step(engine::Time::DeltaTime(), ReadSample(), GameStateManager::gameState == GameState::Running,
       gm && gm->isOnFirstCountdown);
}

void InputController::Step(float dt, const Sample& in, bool running, bool onFirstCountdown) {
  const bool manual = ControllerStates::throttleType == ThrottleType::Manual;
  // Sensitivity 0.5 gives a gain of 5; a full stick then steers 1 × 5 × 0.175 = 0.875.
  const float gain = ControllerStates::sensitivity * 4.f + 3.f;
  // A NaN axis would otherwise spread into the tilt.
  const float dpad = std::isfinite(in.dpad) ? in.dpad : 0.f;
  const float stick = std::isfinite(in.stick) ? in.stick : 0.f;

  if (ControllerStates::steeringType == SteeringType::Gamepad) {
    if (dpad < -0.1f || dpad > 0.1f) {
      tilt = dpad;
    } else {
      tilt = std::clamp(stick * gain * 0.175f, -1.f, 1.f);
    }
    if (!running) {
      tilt = 0;
    } else {
      brakePressed = in.padBrake;
      // With automatic throttle the gas is simply the absence of braking.
      gasPressed = manual ? in.padThrottle : !brakePressed;
    }
  } else {
    switch (ControllerStates::steeringType) {
      case SteeringType::Handlebar:
        tilt = isHandlebarPressed ? handlebarTilt : 0.f;
        break;
      case SteeringType::Buttons: {
        // At dt 0.02 this is 0.12 per frame. Holding both buttons counts as holding neither, and
        // the clamps at 0 stop the return at centre without overshooting.
        const float stepAmount = 6.f * dt;
        if (leftButtonPressed && !rightButtonPressed) {
          tilt = std::max(tilt - stepAmount, -1.f);
        } else if (rightButtonPressed && !leftButtonPressed) {
          tilt = std::min(tilt + stepAmount, 1.f);
        } else if (tilt > 0) {
          tilt = std::max(tilt - stepAmount, 0.f);
        } else {
          tilt = std::min(tilt + stepAmount, 0.f);
        }
        break;
      }
      default:
        tilt = std::clamp((in.accelX - ControllerStates::calibrationOffset) * gain, -1.f, 1.f);
        break;
    }
    if (!running) {
      tilt = 0;
    } else {
      // The named pedals (a controller's triggers, the keyboard, a script) work beside the on-screen
      // ones, so a desktop player or a scripted run can ride with any steering.
      brakePressed = leftBrakePressed || rightBrakePressed || in.padBrake;
      gasPressed = manual ? (leftThrottlePressed || rightThrottlePressed || in.padThrottle) : !brakePressed;
    }
  }
  if (!std::isfinite(tilt)) tilt = 0;
  // Comes after the steering branches, so it overrides pedals set by any of them.
  if (onFirstCountdown) brakePressed = gasPressed = false;

  // At dt 0.01 the tilt closes 30 × 0.01 = 0.3 of the gap. The clamp caps long frames at the full
  // gap; a larger factor would overshoot the target.
  oldTilt += (tilt - oldTilt) * std::clamp(tiltDamping * dt, 0.f, 1.f);
  if (!std::isfinite(oldTilt)) oldTilt = 0;
  tilt = oldTilt;
}

void InputController::ResetInput() {
  leftBrakePressed = rightBrakePressed = false;
  leftThrottlePressed = rightThrottlePressed = false;
  leftButtonPressed = rightButtonPressed = false;
}
