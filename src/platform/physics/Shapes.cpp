#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace engine {
namespace {

bool SphereSphere(const WorldShape& a, const WorldShape& b) {
  const glm::vec3 d = b.center - a.center;
  const float r = a.radius + b.radius;
  return glm::dot(d, d) <= r * r;
}

bool SphereBox(const WorldShape& sphere, const WorldShape& box) {
  // Distance from the sphere's centre to the closest point of the box.
  const glm::vec3 d = sphere.center - box.center;
  float distSq = 0.f;
  for (int i = 0; i < 3; ++i) {
    const float along = glm::dot(d, box.axes[i]);
    const float outside = std::abs(along) - box.halfExtents[i];
    if (outside > 0.f) distSq += outside * outside;
  }
  return distSq <= sphere.radius * sphere.radius;
}

bool BoxBox(const WorldShape& a, const WorldShape& b) {
  // Separating axes: the 3 face normals of each box and the 9 edge cross products. The
  // epsilon keeps near-parallel edges from producing a false separating axis.
  constexpr float kEpsilon = 1e-6f;
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      absR[i][j] = std::abs(r[i][j]) + kEpsilon;
    }
  }
  const glm::vec3 d = b.center - a.center;
  const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
  const glm::vec3& ea = a.halfExtents;
  const glm::vec3& eb = b.halfExtents;

  for (int i = 0; i < 3; ++i) {
    const float ra = ea[i];
    const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::abs(t[i]) > ra + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    const float rb = eb[j];
    if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

}  // namespace

WorldShape WorldShape::Box(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation) {
  WorldShape s;
  s.kind = VolumeShape::Box;
  s.center = center;
  s.halfExtents = glm::abs(halfExtents);
  // One matrix conversion is cheaper than rotating three axes; its columns are the axes.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  glm::vec3 reach{0.f};
  for (int i = 0; i < 3; ++i) {
    s.axes[i] = m[i];
    reach += glm::abs(m[i]) * s.halfExtents[i];
  }
  s.boundsMin = center - reach;
  s.boundsMax = center + reach;
  return s;
}

WorldShape WorldShape::Sphere(const glm::vec3& center, float radius) {
  WorldShape s;
  s.kind = VolumeShape::Sphere;
  s.center = center;
  s.radius = std::abs(radius);
  s.boundsMin = center - glm::vec3(s.radius);
  s.boundsMax = center + glm::vec3(s.radius);
  return s;
}

bool WorldShape::IsFinite() const {
  // A NaN or infinity anywhere in the inputs (centre, axes, extents, radius) reaches the bounds.
  return std::isfinite(boundsMin.x) && std::isfinite(boundsMin.y) && std::isfinite(boundsMin.z) &&
         std::isfinite(boundsMax.x) && std::isfinite(boundsMax.y) && std::isfinite(boundsMax.z);
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (!BoundsOverlap(a, b)) return false;
  if (a.kind == VolumeShape::Sphere) {
    return b.kind == VolumeShape::Sphere ? SphereSphere(a, b) : SphereBox(a, b);
  }
  return b.kind == VolumeShape::Sphere ? SphereBox(b, a) : BoxBox(a, b);
}

}  // namespace engine
