/*
 * Turns the steering, throttle, detach and invert settings into one flag per control group and
 * switches the matching lists of scene objects. The decision depends on nothing but its four
 * arguments, so it can be checked without a scene. The manager feeds it the static
 * ControllerStates, keeps the result and applies it list by list. Nothing here watches the
 * settings, so a change appears only when the adjustment is called again.
 */
#include "core/ControllerGUIManager.h"

#include "core/ControllerStates.h"

ControlGroupVisibility ControlGroupVisibility::For(SteeringType s, ThrottleType t, bool d, bool i) {
  using S = SteeringType;
  ControlGroupVisibility v;
  const bool f = s == S::Buttons && t == ThrottleType::Auto;  // arrows at the edges, one brake at the bottom
  const bool split = s == S::Tilt && d;                        // a pedal cluster on each side
  // Pedals normally sit on one side, right by default and left when inverted; split puts them on
  // both. Tilt, Manual, detached and not inverted gives the big brake left and the big throttle
  // right, and inverting swaps them.
  const bool left = s != S::Gamepad && (i || split);
  const bool right = s != S::Gamepad && (!i || split);
  const bool manual = t == ThrottleType::Manual;
  v.tilt = !f && s == S::Tilt;
  v.gamepad = !f && s == S::Gamepad;
  v.leftHandle = !f && s == S::Handlebar && !i;
  v.rightHandle = !f && s == S::Handlebar && i;
  // Buttons with manual throttle puts both arrows on the side opposite the pedals; f uses just the
  // outer arrow of each side.
  v.leftArrowLeft = f || (s == S::Buttons && !i);
  v.leftArrowRight = !f && s == S::Buttons && !i;
  v.rightArrowLeft = !f && s == S::Buttons && i;
  v.rightArrowRight = f || (s == S::Buttons && i);
  v.leftThrottleBrake = !f && left;
  v.leftBigBrake = !f && left && (t == ThrottleType::Auto || (split && !i));
  v.leftBigThrottle = !f && left && manual && split && i;
  // The small pair fills a manual side only when no big pedal has claimed it, so the two never
  // overlap.
  v.leftBrake = v.leftThrottle = !f && left && manual && !v.leftBigBrake && !v.leftBigThrottle;
  v.rightThrottleBrake = !f && right;
  v.rightBigBrake = !f && right && (t == ThrottleType::Auto || (split && i));
  v.rightBigThrottle = !f && right && manual && split && !i;
  v.rightBrake = v.rightThrottle = !f && right && manual && !v.rightBigBrake && !v.rightBigThrottle;
  v.bottomBrake = f;
  return v;
}

namespace {
void Show(const std::vector<engine::GameObject*>& list, bool shown) {
  for (engine::GameObject* o : list) {
    // Empty slots in a list are skipped.
    if (o) o->SetActive(shown);
  }
}
}  // namespace

void ControllerGUIManager::AdjustControllerGUI() {
  shown = ControlGroupVisibility::For(ControllerStates::steeringType, ControllerStates::throttleType,
                                      ControllerStates::detachBrakes, ControllerStates::invertControls);
  Show(goTiltList, shown.tilt);
  Show(goGamepadList, shown.gamepad);
  Show(goLeftHandleList, shown.leftHandle);
  Show(goRightHandleList, shown.rightHandle);
  Show(goLeftArrowLeftList, shown.leftArrowLeft);
  Show(goLeftArrowRightList, shown.leftArrowRight);
  Show(goRightArrowLeftList, shown.rightArrowLeft);
  Show(goRightArrowRightList, shown.rightArrowRight);
  Show(goLeftThrottleBrakeList, shown.leftThrottleBrake);
  Show(goLeftBigBrakeList, shown.leftBigBrake);
  Show(goLeftBigThrottleList, shown.leftBigThrottle);
  Show(goLeftBrakeList, shown.leftBrake);
  Show(goLeftThrottleList, shown.leftThrottle);
  Show(goRightThrottleBrakeList, shown.rightThrottleBrake);
  Show(goRightBigBrakeList, shown.rightBigBrake);
  Show(goRightBigThrottleList, shown.rightBigThrottle);
  Show(goRightBrakeList, shown.rightBrake);
  Show(goRightThrottleList, shown.rightThrottle);
  Show(goBottomBrakeList, shown.bottomBrake);
}
