// Shows the on-screen control groups that fit the chosen steering, throttle, detach-brakes and
// invert settings, and hides the rest.
#pragma once

#include <vector>

#include "core/Enums.h"
#include "platform/runtime/Runtime.h"

// Which control groups are shown.
struct ControlGroupVisibility {
  bool tilt = false, gamepad = false, leftHandle = false, rightHandle = false;
  bool leftArrowLeft = false, leftArrowRight = false, rightArrowLeft = false, rightArrowRight = false;
  bool leftThrottleBrake = false, leftBigBrake = false, leftBigThrottle = false, leftBrake = false,
       leftThrottle = false;
  bool rightThrottleBrake = false, rightBigBrake = false, rightBigThrottle = false, rightBrake = false,
       rightThrottle = false;
  bool bottomBrake = false;

  static ControlGroupVisibility For(SteeringType steering, ThrottleType throttle, bool detachBrakes, bool invert);
  bool operator==(const ControlGroupVisibility&) const = default;
};

class ControllerGUIManager : public engine::SceneSingleton<ControllerGUIManager> {
 public:
  std::vector<engine::GameObject*> goTiltList, goGamepadList, goLeftHandleList, goRightHandleList;
  std::vector<engine::GameObject*> goLeftArrowLeftList, goLeftArrowRightList, goRightArrowLeftList,
      goRightArrowRightList;
  std::vector<engine::GameObject*> goLeftThrottleBrakeList, goLeftBigBrakeList, goLeftBigThrottleList,
      goLeftBrakeList, goLeftThrottleList;
  std::vector<engine::GameObject*> goRightThrottleBrakeList, goRightBigBrakeList, goRightBigThrottleList,
      goRightBrakeList, goRightThrottleList;
  std::vector<engine::GameObject*> goBottomBrakeList;

  ControlGroupVisibility shown;  // what the last adjustment showed

  // Applies the current ControllerStates to the groups.
  void AdjustControllerGUI();
};
