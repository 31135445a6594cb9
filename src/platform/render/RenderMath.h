// Double-precision transforms for camera-relative drawing: world matrices of objects far
// from the origin keep their centimetres when the camera position is subtracted in double.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

class Transform;

glm::dmat4 WorldMatrixD(const Transform& t);
// The six planes (xyz normal pointing in, w offset) of a view-projection matrix.
void FrustumPlanes(const glm::mat4& viewProj, glm::vec4 planes[6]);
bool SphereInFrustum(const glm::vec4 planes[6], const glm::vec3& center, float radius);

}  // namespace engine
