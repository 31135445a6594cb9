// The rider's head that flies off in a crash: a rigid body at its centre, reset and thrown by the
// camera rig.
#pragma once

#include <glm/vec3.hpp>

#include "platform/runtime/Runtime.h"

namespace engine {
class RigidBody;
}

class RagdollCharactorCtrl : public engine::Component {
 public:
  engine::RigidBody* rigCenter = nullptr;  // on trsCenter
  engine::GameObject* trsCenter = nullptr;

  engine::GameObject* TrsCenter() const { return trsCenter; }
  glm::vec3 CenterPosition() const;
  // Stops the body and puts the centre back at local zero.
  void ResetRagdoll();
  // Puts the centre at local zero and applies the force (newtons, over one physics step) at a point.
  void ActiveRagdoll(const glm::vec3& force, const glm::vec3& worldPosition);
};
