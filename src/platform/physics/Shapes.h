// World-space shapes of trigger volumes and the overlap tests between them: spheres and
// oriented boxes, each with the world-aligned bounds the broadphase sorts on.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

enum class VolumeShape { Box, Sphere };

struct WorldShape {
  VolumeShape kind = VolumeShape::Box;
  glm::vec3 center{0.f};                                  // metres, world
  glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // unit box axes, world
  glm::vec3 halfExtents{0.f};                             // box, metres along each axis
  float radius = 0.f;                                     // sphere, metres
  glm::vec3 boundsMin{0.f}, boundsMax{0.f};               // world-aligned bounds, metres

  static WorldShape Box(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation);
  static WorldShape Sphere(const glm::vec3& center, float radius);
  bool IsFinite() const;
};

inline bool BoundsOverlap(const WorldShape& a, const WorldShape& b) {
  return a.boundsMin.x <= b.boundsMax.x && b.boundsMin.x <= a.boundsMax.x && a.boundsMin.y <= b.boundsMax.y &&
         b.boundsMin.y <= a.boundsMax.y && a.boundsMin.z <= b.boundsMax.z && b.boundsMin.z <= a.boundsMax.z;
}

// Exact test (touching counts as overlapping). Boxes use the separating-axis test.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

}  // namespace engine
