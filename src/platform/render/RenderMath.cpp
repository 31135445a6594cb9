/*
 * Builds object-to-world matrices in double precision and tests spheres against six clip planes;
 * the test needs the normalised planes that FrustumPlanes produces, because it compares plane
 * distances with a radius.
 */
#include "platform/render/RenderMath.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/runtime/Transform.h"

namespace engine {

glm::dmat4 WorldMatrixD(const Transform& t) {
  glm::dmat4 m(1.0);
  for (const Transform* p = &t; p; p = p->Parent()) {
    glm::dmat4 local = glm::translate(glm::dmat4(1.0), glm::dvec3(p->localPosition)) *
                       glm::mat4_cast(glm::dquat(p->localRotation));
    local = glm::scale(local, glm::dvec3(p->localScale));
    // Walking upwards, each parent multiplies from the left: a child at x=2 under a parent at x=10
    // lands at x=12.
    m = local * m;
  }
  return m;
}

void FrustumPlanes(const glm::mat4& m, glm::vec4 planes[6]) {
  // Rows of the matrix (glm is column-major: m[col][row]).
  auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  planes[0] = r3 + r0;
  planes[1] = r3 - r0;
  planes[2] = r3 + r1;
  planes[3] = r3 - r1;
  planes[4] = r3 + r2;
  planes[5] = r3 - r2;
  for (int i = 0; i < 6; ++i) {
    const float len = glm::length(glm::vec3(planes[i]));
    // A zero normal is left alone to avoid dividing by zero.
    if (len > 0.f) planes[i] /= len;
  }
}

bool SphereInFrustum(const glm::vec4 planes[6], const glm::vec3& c, float radius) {
  for (int i = 0; i < 6; ++i) {
    if (glm::dot(glm::vec3(planes[i]), c) + planes[i].w < -radius) return false;
  }
  return true;
}

}  // namespace engine
