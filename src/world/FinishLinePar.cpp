/*
 * Counts each crossing by a motor volume and plays every non-null particle system in `par`.
 */
#include "world/FinishLinePar.h"

#include "platform/render/ParticleSystem.h"
#include "world/CrossroadDetector.h"

void FinishLinePar::OnTriggerEnter(engine::Component& other) {
  if (!IsMotorVolume(other)) return;
  ++timesPlayed;
  for (engine::ParticleSystem* p : par) {
    if (p) p->Play();
  }
}
