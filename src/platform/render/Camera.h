// A camera component: perspective (or orthographic) projection from its object's pose. Every
// enabled camera draws each frame, lowest depth first (sky, then the world, then overlays).
//
// The world is left-handed (+X right, +Y up, +Z forward); view matrices follow OpenGL's
// convention (the camera looks down −Z), so the default view is Scale(1, 1, −1) · worldToLocal.
// The game may replace that leading Scale(1, 1, −1) with its own TRS(−p, q, (1, 1, −1))
// (SetViewPrefix): the renderer still composes it with the camera pose in double precision,
// so a camera 200 km down the road is as steady as one at the origin.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Registered.h"
#include "platform/runtime/Component.h"

namespace engine {

enum class CameraClear : uint8_t {
  Skybox,      // RenderSettings::skybox, or the background colour when there is none
  SolidColor,  // backgroundColor
  DepthOnly,   // keeps the colour of cameras drawn before
  Nothing,
};

class Camera : public Component, public Registered<Camera> {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClip = 0.3f;     // metres
  float farClip = 1000.f;    // metres
  float depth = 0.f;         // draw order: lower first
  CameraClear clearFlags = CameraClear::Skybox;
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
  uint32_t cullingMask = 0xFFFFFFFFu;  // bit per GameObject::layer
  glm::vec4 viewport{0.f, 0.f, 1.f, 1.f};  // x, y, w, h as fractions of the screen, origin bottom-left
  bool orthographic = false;
  float orthographicSize = 5.f;  // half the view height, metres

  // View matrix = prefix · (camera rotation)⁻¹ · T(−camera position). Default prefix Scale(1,1,−1).
  void SetViewPrefix(const glm::mat4& prefix);
  // A full world→view matrix; its position is recovered for camera-relative drawing.
  void SetViewMatrix(const glm::mat4& view);
  void ResetViewMatrix();
  glm::mat4 ViewMatrix() const;  // world → view, as drawn
  glm::mat4 ProjectionMatrix(float aspect) const;
  float Aspect() const;  // of its viewport on the current screen

  // Camera position (double) and the view matrix without its translation: what is drawn with.
  void RelativeView(glm::dvec3& eye, glm::mat4& viewRotation) const;

  // Pixels of the screen (origin top-left, y down, as Draw2D) and distance in front (metres);
  // z < 0 means behind the camera.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // 0…1 across the viewport, origin bottom-left; z as above.
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  // Direction (world) through a screen pixel.
  glm::vec3 ScreenPointToDirection(const glm::vec2& pixel) const;

  // The enabled camera tagged "MainCamera", else the enabled camera with the highest depth
  // that draws layer 0; null when there is none.
  static Camera* Main();

  void OnEnable() override { Register(this); }
  void OnDisable() override { Unregister(); }
  void OnDestroy() override { Unregister(); }

 private:
  glm::mat4 prefix_{1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, -1.f, 0.f, 0.f, 0.f, 0.f, 1.f};
  std::optional<glm::mat4> fullView_;
};

}  // namespace engine
