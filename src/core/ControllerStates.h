// How the player steers and works the pedals; saved and loaded by the save layer.
#pragma once

#include "core/Enums.h"

struct ControllerStates {
  static inline SteeringType steeringType = SteeringType::Tilt;
  static inline ThrottleType throttleType = ThrottleType::Manual;
  static inline GearType gearType = GearType::Auto;
  static inline bool detachBrakes = true;     // tilt steering: brake and throttle on opposite sides
  static inline bool invertControls = false;  // mirror the layout left to right
  static inline float sensitivity = 0.5f;     // 0 … 1
  static inline float calibrationOffset = 0;  // g, −0.5 … 0.5: sideways acceleration that counts as upright

  static void RestoreInitialValues() {
    steeringType = SteeringType::Tilt;
    throttleType = ThrottleType::Manual;
    gearType = GearType::Auto;
    detachBrakes = true;
    invertControls = false;
    sensitivity = 0.5f;
    calibrationOffset = 0;
  }
};
