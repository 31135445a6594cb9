/*
 * Stores only values relative to the parent and derives world values on each call by walking up
 * the parent chain, so nothing is cached and a moved parent shows at once. World setters go the
 * other way: they convert the value into the parent's space and store the result locally. Points
 * pass through full matrices, while rotations and directions use the quaternions alone and ignore
 * scale.
 */
#include "platform/runtime/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/runtime/GameObject.h"

namespace engine {

Transform* Transform::Parent() const {
  GameObject* p = owner_.Parent();
  return p ? &p->transform : nullptr;
}

glm::mat4 Transform::LocalMatrix() const {
  // Scale acts first on a point, then rotation, then translation.
  glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition) * glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

glm::mat4 Transform::LocalToWorld() const {
  glm::mat4 m = LocalMatrix();
  // Each ancestor multiplies from the left, so the root's matrix is applied last.
  for (const Transform* p = Parent(); p; p = p->Parent()) m = p->LocalMatrix() * m;
  return m;
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 Transform::Position() const {
  const Transform* p = Parent();
  return p ? glm::vec3(p->LocalToWorld() * glm::vec4(localPosition, 1.f)) : localPosition;
}

// Needs nonzero scales on all ancestors, since the parent's matrix is inverted.
void Transform::SetPosition(const glm::vec3& world) {
  const Transform* p = Parent();
  localPosition = p ? glm::vec3(p->WorldToLocal() * glm::vec4(world, 1.f)) : world;
}

glm::quat Transform::Rotation() const {
  glm::quat q = localRotation;
  for (const Transform* p = Parent(); p; p = p->Parent()) q = p->localRotation * q;
  return q;
}

void Transform::SetRotation(const glm::quat& world) {
  const Transform* p = Parent();
  // Takes the parent's turn out: under a parent yawed 30°, a world yaw of 90° is stored as 60°.
  // Normalizing stops rounding errors from building up.
  localRotation = p ? glm::normalize(glm::inverse(p->Rotation()) * world) : world;
}

// Multiplies the scales axis by axis and leaves out rotations between levels, so it matches the
// matrix only when those don't mix unequal axes.
glm::vec3 Transform::LossyScale() const {
  glm::vec3 s = localScale;
  for (const Transform* p = Parent(); p; p = p->Parent()) s *= p->localScale;
  return s;
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorld() * glm::vec4(local, 1.f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToLocal() * glm::vec4(world, 1.f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return Rotation() * local; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
  return glm::inverse(Rotation()) * world;
}

void Transform::Translate(const glm::vec3& delta, Space space) {
  if (space == Space::Self) {
    // The delta is turned but not scaled, so it is in world units along the object's own axes.
    SetPosition(Position() + Rotation() * delta);
  } else {
    SetPosition(Position() + delta);
  }
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
  const glm::quat q = FromEuler(eulerDegrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world case multiplies on the
    // left.
    localRotation = glm::normalize(localRotation * q);
  } else {
    SetRotation(glm::normalize(q * Rotation()));
  }
}

void Transform::Rotate(const glm::vec3& axis, float degrees, Space space) {
  // The axis may have any length except zero, which cannot be normalized.
  const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  if (space == Space::Self) {
    localRotation = glm::normalize(localRotation * q);
  } else {
    SetRotation(glm::normalize(q * Rotation()));
  }
}

glm::quat Transform::FromEuler(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor acts first, which gives the Z, X, Y order. ToEuler relies on this same
  // product.
  return qy * qx * qz;
}

glm::vec3 Transform::ToEuler(const glm::quat& qIn) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m = Ry * Rx * Rz; column-major: m[col][row].
  const float sx = -m[2][1];
  float x, y, z;
  // Within about 0.26° of straight up or down, cos x is too small for the two atan2 calls to
  // separate y from z.
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(std::clamp(sx, -1.f, 1.f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold z into y
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    // Only y - z (looking along +90°) or y + z (-90°) can be recovered here, so y takes it all.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float rad) {
    float d = glm::degrees(rad);
    d = std::fmod(d, 360.f);
    if (d < 0) d += 360.f;
    // A tiny negative angle plus 360 can round to exactly 360, which has to become 0.
    if (d >= 360.f) d -= 360.f;
    return d;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

}  // namespace engine
