/*
 * Gathers pushes and turns them into motion once per step. Force and Acceleration add to
 * accumulators that Integrate consumes and clears, while Impulse and VelocityChange alter the
 * velocities at once. Integrate then damps the velocities, works out a new pose, resolves contact
 * with the flat ground and writes the pose to the transform last. Non-finite pushes are dropped on
 * the way in, and a non-finite velocity or position stops the body.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"

namespace engine {
namespace {

constexpr float kMinMass = 1e-4f;     // kg, below this a body would fly off at any touch
constexpr float kMinRadius = 0.01f;   // m, keeps the inertia away from zero
constexpr float kRestSpeed = 0.08f;   // m/s and rad/s: slower than this on the ground is at rest
constexpr float kSpinFriction = 3.f;  // 1/s per unit of friction: spin dies out on the ground

bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

RigidBody::RigidBody() { PhysicsWorld::Register(this); }

RigidBody::~RigidBody() { PhysicsWorld::Unregister(this); }

// std::max would hand a NaN mass straight back, so finiteness is tested first. Zero or negative
// mass becomes kMinMass, which keeps the divisions by mass defined.
float RigidBody::SafeMass() const { return std::isfinite(mass) ? std::max(mass, kMinMass) : 1.f; }

float RigidBody::Inertia() const {
  const float r = std::isfinite(radius) ? std::max(std::abs(radius), kMinRadius) : 0.25f;
  return 0.4f * SafeMass() * r * r;
}

bool RigidBody::Finite(const glm::vec3& v, const char* what) {
  if (IsFinite(v)) return true;
  // The flag is shared with Integrate and nothing resets it, so a body logs at most one warning,
  // however many bad values arrive.
  if (!warned_) {
    warned_ = true;
    Log::Warn("rigid body on \"{}\": ignoring a non-finite {}", gameObject() ? gameObject()->name : "?", what);
  }
  return false;
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (isKinematic || !Finite(force, "force")) return;
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      // Integrate divides the sum by the mass again, so the mass cancels out.
      force_ += force * SafeMass();
      break;
    case ForceMode::Impulse:
      velocity += force / SafeMass();
      break;
    case ForceMode::VelocityChange:
      velocity += force;
      break;
  }
}

void RigidBody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (isKinematic || !Finite(torque, "torque")) return;
  switch (mode) {
    case ForceMode::Force:
      torque_ += torque;
      break;
    case ForceMode::Acceleration:
      torque_ += torque * Inertia();
      break;
    case ForceMode::Impulse:
      angularVelocity += torque / Inertia();
      break;
    case ForceMode::VelocityChange:
      angularVelocity += torque;
      break;
  }
}

void RigidBody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  // Both inputs are checked before either is used, so a bad point cannot leave a push without its
  // torque.
  if (isKinematic || !Finite(force, "force") || !Finite(worldPoint, "force position")) return;
  AddForce(force, mode);
  const glm::vec3 arm = worldPoint - transform().Position();
  AddTorque(glm::cross(arm, force), mode);
}

void RigidBody::Stop() {
  velocity = glm::vec3(0.f);
  angularVelocity = glm::vec3(0.f);
  force_ = glm::vec3(0.f);
  torque_ = glm::vec3(0.f);
}

void RigidBody::Integrate(float dt, const glm::vec3& gravity) {
  // The negated comparison rejects a NaN dt as well as zero and negative ones.
  if (isKinematic || !(dt > 0.f)) return;
  const float m = SafeMass();
  // Semi-implicit Euler: velocities first, then the pose from the new velocities.
  velocity += (force_ / m + (useGravity ? gravity : glm::vec3(0.f))) * dt;
  angularVelocity += torque_ / Inertia() * dt;
  force_ = glm::vec3(0.f);
  torque_ = glm::vec3(0.f);
  // Dividing, rather than subtracting a share, cannot reverse the motion however large drag * dt
  // gets.
  if (drag > 0.f) velocity /= 1.f + drag * dt;
  if (angularDrag > 0.f) angularVelocity /= 1.f + angularDrag * dt;

  Transform& t = transform();
  glm::vec3 position = t.Position() + velocity * dt;
  glm::quat rotation = t.Rotation();
  const float spin = glm::length(angularVelocity);
  // The axis is only defined for a nonzero spin. The step's turn multiplies from the left because
  // it is about a world axis.
  if (spin > 0.f) rotation = glm::normalize(glm::angleAxis(spin * dt, angularVelocity / spin) * rotation);

  grounded_ = false;
  if (useGround && std::isfinite(groundHeight)) {
    const float r = std::isfinite(radius) ? std::abs(radius) : 0.f;
    if (position.y - r <= groundHeight) {
      position.y = groundHeight + r;
      grounded_ = true;
      if (velocity.y < 0.f) {
        // With gravity 9.81 and a 0.02 s step the cutoff below is about 0.39 m/s: at bounce 0.3 an
        // impact at 2 m/s rebounds at 0.6, while one at 1 m/s gives 0.3 and lands.
        velocity.y = -velocity.y * std::clamp(bounce, 0.f, 1.f);
        // A bounce that would not clear the ground within a step or two is a landing.
        if (velocity.y < std::abs(gravity.y) * dt * 2.f) velocity.y = 0.f;
      }
      // Sliding friction: the ground's push (the body's weight) slows it by μ·g.
      const float mu = std::max(friction, 0.f);
      glm::vec3 slide(velocity.x, 0.f, velocity.z);
      const float speed = glm::length(slide);
      const float slowBy = mu * std::abs(gravity.y) * dt;
      // The clamp lets friction stop the slide but not push it backwards.
      if (speed > 0.f) slide *= std::max(0.f, speed - slowBy) / speed;
      velocity.x = slide.x;
      velocity.z = slide.z;
      angularVelocity /= 1.f + mu * kSpinFriction * dt;
      if (glm::length(velocity) < kRestSpeed && glm::length(angularVelocity) < kRestSpeed) {
        velocity = glm::vec3(0.f);
        angularVelocity = glm::vec3(0.f);
      }
    }
  }

  // Tested before the pose is written, so the transform keeps its previous pose when the step
  // fails.
  if (!IsFinite(velocity) || !IsFinite(angularVelocity) || !IsFinite(position)) {
    if (!warned_) {
      warned_ = true;
      Log::Warn("rigid body on \"{}\" went non-finite; stopped it", gameObject() ? gameObject()->name : "?");
    }
    Stop();
    return;
  }
  t.SetPosition(position);
  t.SetRotation(rotation);
}

}  // namespace engine
