// Confetti and sparks on the finish line: when the player's bike crosses its trigger volume,
// every particle system in `par` bursts.
#pragma once

#include <vector>

#include "platform/runtime/Component.h"

namespace engine {
class ParticleSystem;
}

class FinishLinePar : public engine::Component {
 public:
  std::vector<engine::ParticleSystem*> par;
  int timesPlayed = 0;

  void OnTriggerEnter(engine::Component& other) override;
};
