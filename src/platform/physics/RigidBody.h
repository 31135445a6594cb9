// A minimal rigid body for thrown heads and falling riders: gravity, drag, forces and spin,
// and an optional flat ground it bounces on and comes to rest on. The body is treated as a
// ball of `radius` centred on the object's position (that sets its inertia and its contact
// with the ground). The physics world integrates it in each fixed step, before triggers.
#pragma once

#include <glm/vec3.hpp>

#include "platform/runtime/Component.h"

namespace engine {

enum class ForceMode {
  Force,           // newtons, spread over the next step (dv = F/m·dt)
  Impulse,         // newton-seconds, at once (dv = F/m)
  VelocityChange,  // metres per second, at once, mass ignored
  Acceleration,    // metres per second², over the next step, mass ignored
};

class RigidBody : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  float mass = 1.f;                // kg
  glm::vec3 velocity{0.f};         // m/s, world
  glm::vec3 angularVelocity{0.f};  // rad/s about the world axis it points along
  bool useGravity = true;          // the world's gravity, -9.81 m/s² on y
  bool isKinematic = false;        // moved only by code: forces and integration are skipped
  float drag = 0.f;                // 1/s, linear damping
  float angularDrag = 0.05f;       // 1/s
  float radius = 0.25f;            // m, the ball used for inertia and ground contact

  bool useGround = true;     // rest on the horizontal plane y = groundHeight
  float groundHeight = 0.f;  // m, world y of the road surface
  float bounce = 0.3f;       // 0…1, share of the downward speed kept after hitting the ground
  float friction = 0.6f;     // sliding friction coefficient against the ground

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);  // N·m (or the mode's unit)
  // A force at a world point: the push plus the torque about the body's centre it causes.
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
  // Zeroes both velocities and any force gathered for the next step.
  void Stop();

  bool IsGrounded() const { return grounded_; }
  // Moment of inertia of the ball, kg·m² (a solid sphere: 2/5·m·r²).
  float Inertia() const;

  // One integration step of dt seconds; the world calls it.
  void Integrate(float dt, const glm::vec3& gravity);

 private:
  float SafeMass() const;
  bool Finite(const glm::vec3& v, const char* what);

  glm::vec3 force_{0.f};   // N, gathered until the next step
  glm::vec3 torque_{0.f};  // N·m
  bool grounded_ = false;
  bool warned_ = false;
};

}  // namespace engine
