/*
 * Recentres the body on its parent and launches it with a force, skipping whichever part is null.
 */
#include "bike/RagdollCharactorCtrl.h"

#include "platform/physics/RigidBody.h"

glm::vec3 RagdollCharactorCtrl::CenterPosition() const {
  return trsCenter ? trsCenter->transform.Position() : transform().Position();
}

void RagdollCharactorCtrl::ResetRagdoll() {
  if (rigCenter) rigCenter->Stop();
  if (trsCenter) {
    trsCenter->transform.localPosition = glm::vec3(0.f);
    trsCenter->transform.localRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
  }
}

void RagdollCharactorCtrl::ActiveRagdoll(const glm::vec3& force, const glm::vec3& worldPosition) {
  // Only the pose is reset here; ResetRagdoll also stops the body, so call it first for a throw
  // from rest.
  if (trsCenter) {
    trsCenter->transform.localPosition = glm::vec3(0.f);
    trsCenter->transform.localRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
  }
  if (rigCenter) rigCenter->AddForceAtPosition(force, worldPosition, engine::ForceMode::Force);
}
