/*
 * Builds view and projection matrices and maps points between world, viewport and screen.
 * RelativeView is the common base: it splits the view into a double-precision eye and a float
 * matrix, from either the full matrix or the prefix and pose. The projection methods use that
 * split, so large world coordinates are removed before the float matrix work.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "platform/render/Draw2D.h"
#include "platform/render/RenderMath.h"
#include "platform/runtime/GameObject.h"

namespace engine {

void Camera::SetViewPrefix(const glm::mat4& prefix) {
  prefix_ = prefix;
  // A full matrix takes precedence in RelativeView, so it must go for the prefix to have effect.
  fullView_.reset();
}

void Camera::SetViewMatrix(const glm::mat4& view) { fullView_ = view; }

void Camera::ResetViewMatrix() {
  prefix_ = glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f));
  fullView_.reset();
}

void Camera::RelativeView(glm::dvec3& eye, glm::mat4& viewRotation) const {
  if (fullView_) {
    const glm::dmat4 v(*fullView_);
    eye = glm::dvec3(glm::inverse(v)[3]);
    // Translating by the eye cancels the view's own translation and leaves the rest of the matrix.
    viewRotation = glm::mat4(glm::translate(v, eye));
    return;
  }
  eye = glm::dvec3(WorldMatrixD(transform())[3]);
  viewRotation = prefix_ * glm::mat4_cast(glm::inverse(transform().Rotation()));
}

glm::mat4 Camera::ViewMatrix() const {
  glm::dvec3 eye;
  glm::mat4 rot;
  RelativeView(eye, rot);
  return glm::mat4(glm::translate(glm::dmat4(rot), -eye));
}

float Camera::Aspect() const {
  const glm::vec2 screen = Draw2D::ScreenSize();
  const float w = screen.x * viewport.z, h = screen.y * viewport.w;
  return (w > 0.f && h > 0.f) ? w / h : 16.f / 9.f;
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  const float n = nearClip > 1e-4f ? nearClip : 1e-4f;
  // Keeps far beyond near, so the depth range is not zero: near 0.3 with far 0 gives about 1.3.
  const float f = farClip > n * 1.001f ? farClip : n * 1.001f + 1.f;
  if (!(aspect > 0.f) || !std::isfinite(aspect)) aspect = 16.f / 9.f;
  if (orthographic) {
    const float h = orthographicSize;
    return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
  }
  float fov = fieldOfView;
  // The negated range test also sends a NaN angle to the default.
  if (!(fov > 0.5f && fov < 179.f)) fov = 60.f;
  return glm::perspective(glm::radians(fov), aspect, n, f);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  glm::dvec3 eye;
  glm::mat4 rot;
  RelativeView(eye, rot);
  const glm::vec3 rel(glm::dvec3(world) - eye);
  const glm::vec4 viewPos = rot * glm::vec4(rel, 1.f);
  const glm::vec4 clip = ProjectionMatrix(Aspect()) * viewPos;
  // A point in the plane of a perspective camera has w = 0. Negative w is kept, so points behind
  // come out mirrored and callers need the sign of z.
  const float w = std::abs(clip.w) > 1e-9f ? clip.w : 1e-9f;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -viewPos.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec3 vp = WorldToViewportPoint(world);
  const glm::vec2 screen = Draw2D::ScreenSize();
  const float x = (viewport.x + vp.x * viewport.z) * screen.x;
  const float y = screen.y - (viewport.y + vp.y * viewport.w) * screen.y;
  return {x, y, vp.z};
}

glm::vec3 Camera::ScreenPointToDirection(const glm::vec2& pixel) const {
  const glm::vec2 screen = Draw2D::ScreenSize();
  const float vx = (pixel.x / screen.x - viewport.x) / viewport.z;
  const float vy = ((screen.y - pixel.y) / screen.y - viewport.y) / viewport.w;
  glm::dvec3 eye;
  glm::mat4 rot;
  RelativeView(eye, rot);
  // The eye is left out, so the unprojected points are relative to the camera; only their
  // difference is used.
  const glm::mat4 inv = glm::inverse(ProjectionMatrix(Aspect()) * rot);
  const glm::vec4 nearP = inv * glm::vec4(vx * 2.f - 1.f, vy * 2.f - 1.f, -1.f, 1.f);
  const glm::vec4 farP = inv * glm::vec4(vx * 2.f - 1.f, vy * 2.f - 1.f, 1.f, 1.f);
  const glm::vec3 d = glm::vec3(farP) / farP.w - glm::vec3(nearP) / nearP.w;
  return glm::dot(d, d) > 0.f ? glm::normalize(d) : glm::vec3(0.f, 0.f, 1.f);
}

Camera* Camera::Main() {
  Camera* best = nullptr;
  for (Camera* c : All()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (c->Object().tag == "MainCamera") return c;
    // The strict comparison keeps the earlier camera when depths are equal. A tagged camera has
    // already returned above, whatever its depth or mask.
    if ((c->cullingMask & 1u) && (!best || c->depth > best->depth)) best = c;
  }
  return best;
}

}  // namespace engine
