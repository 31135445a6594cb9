/*
 * Describes a trigger shape and keeps the physics world informed of its lifetime. Construction and
 * destruction register and unregister it, and ComputeWorldShape builds the shape afresh from the
 * transform on each call. Disabling or destroying it ends its pairs, provided a world exists at
 * that point.
 */
#include "platform/physics/TriggerVolume.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"

namespace engine {

TriggerVolume::TriggerVolume() { PhysicsWorld::Register(this); }

TriggerVolume::~TriggerVolume() { PhysicsWorld::Unregister(this); }

TriggerVolume& TriggerVolume::SetBox(const glm::vec3& boxSize, const glm::vec3& localCenter) {
  shape = VolumeShape::Box;
  size = boxSize;
  center = localCenter;
  return *this;
}

TriggerVolume& TriggerVolume::SetSphere(float sphereRadius, const glm::vec3& localCenter) {
  shape = VolumeShape::Sphere;
  radius = sphereRadius;
  center = localCenter;
  return *this;
}

uint32_t TriggerVolume::Layer() const { return gameObject() ? gameObject()->layer : 0u; }

WorldShape TriggerVolume::ComputeWorldShape() const {
  const Transform& t = transform();
  const glm::quat rotation = t.Rotation();
  const glm::vec3 scale = t.LossyScale();
  const glm::vec3 worldCenter = t.Position() + rotation * (center * scale);
  if (shape == VolumeShape::Sphere) {
    const glm::vec3 s = glm::abs(scale);
    // Magnitudes are compared so a mirrored axis still counts: radius 0.5 under scale (1, -3, 2)
    // gives 1.5.
    return WorldShape::Sphere(worldCenter, radius * std::max({s.x, s.y, s.z}));
  }
  // A negative scale may make a half extent negative here; WorldShape::Box takes absolute values.
  return WorldShape::Box(worldCenter, 0.5f * size * scale, rotation);
}

void TriggerVolume::OnDisable() {
  if (PhysicsWorld* world = PhysicsWorld::Current()) world->EndPairsOf(*this, false);
}

void TriggerVolume::OnDestroy() {
  if (PhysicsWorld* world = PhysicsWorld::Current()) world->EndPairsOf(*this, true);
}

}  // namespace engine
