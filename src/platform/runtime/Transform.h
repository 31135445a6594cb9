// Position, rotation and scale of an object relative to its parent. World coordinates are
// +X right, +Y up, +Z forward (along the road). Euler angles are degrees, applied Z, then X,
// then Y, as the game's authored rotations expect.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  glm::vec3 localPosition{0.f};
  glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 localScale{1.f};  // negative x mirrors (the left hand is the right one mirrored)

  GameObject& Owner() const { return owner_; }
  Transform* Parent() const;

  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorld() const;
  glm::mat4 WorldToLocal() const;

  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& world);
  glm::vec3 LossyScale() const;

  glm::vec3 LocalEulerAngles() const { return ToEuler(localRotation); }
  void SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = FromEuler(degrees); }
  glm::vec3 EulerAngles() const { return ToEuler(Rotation()); }
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }

  glm::vec3 Forward() const;  // world +Z of this object
  glm::vec3 Up() const;
  glm::vec3 Right() const;

  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

  void Translate(const glm::vec3& delta, Space space = Space::Self);
  void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
  void Rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);

  // Euler helpers (degrees, Z-X-Y order). ToEuler returns angles in [0, 360).
  static glm::quat FromEuler(const glm::vec3& degrees);
  static glm::vec3 ToEuler(const glm::quat& q);

 private:
  GameObject& owner_;
};

}  // namespace engine
