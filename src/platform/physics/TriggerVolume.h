// A box or sphere on an object that reports overlaps with other volumes: every active, enabled
// component of both objects gets OnTriggerEnter / OnTriggerExit with the other side's volume.
// Switch a volume with SetEnabled, or with its object's activity. The physics world does the
// work (PhysicsWorld.h); a volume only describes itself.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/physics/Shapes.h"
#include "platform/runtime/Component.h"

namespace engine {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

class TriggerVolume : public Component {
 public:
  TriggerVolume();
  ~TriggerVolume() override;

  // Shape in the object's local space, scaled by the object's world scale (a sphere by the
  // largest axis of it). Returns *this so a volume can be set up where it is added.
  TriggerVolume& SetBox(const glm::vec3& boxSize, const glm::vec3& localCenter = glm::vec3(0.f));
  TriggerVolume& SetSphere(float sphereRadius, const glm::vec3& localCenter = glm::vec3(0.f));

  VolumeShape shape = VolumeShape::Box;
  glm::vec3 center{0.f};  // local units
  glm::vec3 size{1.f};    // box edge lengths, local units
  float radius = 0.5f;    // sphere, local units
  // Every volume is a trigger (there are no solid colliders); authored data sets it anyway.
  bool isTrigger = true;
  // Layer bits this volume reports. A pair counts only if each side's mask has the other's layer.
  uint32_t collidesWith = kAllLayers;

  // The object's layer (0…31) and its bit.
  uint32_t Layer() const;
  uint32_t LayerBit() const { return 1u << (Layer() & 31u); }

  // The shape in the world as the transforms stand now.
  WorldShape ComputeWorldShape() const;

  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  WorldShape cached_;  // as of the last physics step
  uint32_t cachedLayerBit_ = 1;
  bool live_ = false;  // took part in the last physics step
  bool warnedBadShape_ = false;
};

}  // namespace engine
