// Lights and the sun's lens flare. One directional light is the sun (colour, intensity,
// rotation, on/off); spot lights (the bike's headlight) and point lights (lamps, vehicle
// lights) light the few draws nearest to them: each draw takes at most four.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Registered.h"
#include "platform/runtime/Component.h"

namespace engine {

enum class LightType : uint8_t { Directional, Spot, Point };

class Light : public Component, public Registered<Light> {
 public:
  LightType type = LightType::Point;
  glm::vec4 color{1.f};
  float intensity = 1.f;
  float range = 10.f;      // metres (spot and point)
  float spotAngle = 30.f;  // full cone, degrees

  // Light travels along its object's +Z (forward).
  glm::vec3 Direction() const;

  void OnEnable() override { Register(this); }
  void OnDisable() override { Unregister(); }
  void OnDestroy() override { Unregister(); }
};

// A glow with a few ghost sprites along the line through the screen centre, drawn where its
// object's position projects on screen (in front of the camera, however far away).
class LensFlare : public Component, public Registered<LensFlare> {
 public:
  glm::vec4 color{1.f, 0.92f, 0.75f, 1.f};
  float brightness = 1.f;
  float size = 0.45f;  // glow diameter as a fraction of the screen height
  bool ghosts = true;
  // 0…1: how much of it showed last frame past the scenery in front (the GL back-end tests
  // one pixel patch at the far plane; the flare fades in and out towards that).
  float visibility = 1.f;
  float visibilityTarget = 1.f;

  void OnEnable() override { Register(this); }
  void OnDisable() override { Unregister(); }
  void OnDestroy() override { Unregister(); }
};

}  // namespace engine
