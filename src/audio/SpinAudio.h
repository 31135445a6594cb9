// Sits on the reward roulette: each prize cell whose trigger volume passes the pointer ticks the
// slot-machine sound.
#pragma once

#include "platform/runtime/Component.h"

class SpinAudio : public engine::Component {
 public:
  void OnTriggerEnter(engine::Component& other) override;
};
