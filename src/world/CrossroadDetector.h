// A trigger volume on a crossroad piece: while the player's bike is inside it, the bike's
// border scraping is suppressed (GameStateManager::isInCrossroad). Only the bike counts;
// traffic crossing the volume leaves the flag alone.
#pragma once

#include "platform/runtime/Component.h"

class CrossroadDetector : public engine::Component {
 public:
  void OnTriggerEnter(engine::Component& other) override;
  void OnTriggerExit(engine::Component& other) override;
};

// True when a trigger volume belongs to the player's bike (its object or an ancestor is tagged
// "Motor"): the bike's volume may sit on a child of the tagged root.
bool IsMotorVolume(const engine::Component& volume);
