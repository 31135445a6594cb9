/*
 * Keeps GameStateManager::isInCrossroad in step with the bike: entering sets the shared flag and
 * leaving clears it, after a walk up the parents finds the "Motor" tag.
 */
#include "world/CrossroadDetector.h"

#include "core/GameStateManager.h"
#include "platform/runtime/GameObject.h"

bool IsMotorVolume(const engine::Component& volume) {
  for (const engine::GameObject* o = volume.gameObject(); o; o = o->Parent()) {
    if (o->tag == "Motor") return true;
  }
  return false;
}

void CrossroadDetector::OnTriggerEnter(engine::Component& other) {
  if (IsMotorVolume(other)) GameStateManager::isInCrossroad = true;
}

void CrossroadDetector::OnTriggerExit(engine::Component& other) {
  if (IsMotorVolume(other)) GameStateManager::isInCrossroad = false;
}
