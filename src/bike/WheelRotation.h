// Spins a part (a wheel, a fan) about its own x axis at a fixed rate, once per physics step.
#pragma once

#include "platform/runtime/Runtime.h"

class WheelRotation : public engine::Component {
 public:
  float speed = 0;  // degrees per physics step (set by the model)

  void FixedUpdate() override;
};
