// The on-screen handlebar: a round widget with a thumb that follows the finger. Full steering is a
// quarter of the widget's width from its centre; the widget turns with the bike's steering.
#pragma once

#include <glm/vec2.hpp>

#include "platform/runtime/Runtime.h"

class UIHandlebar : public engine::Component {
 public:
  // Placement in normalised screen coordinates (0 … 1, origin top-left), set by the HUD layout.
  glm::vec2 widgetCenter{0.15f, 0.8f};
  float widgetWidth = 0.2f;       // of the screen width
  engine::GameObject* widget = nullptr;  // turned by −tilt × 15 degrees about the screen axis
  engine::GameObject* thumb = nullptr;   // put under the finger

  float thumbLocalX = 0;  // thumb offset from the widget centre, normalised screen units
  float widgetAngle = 0;  // degrees

  void FixedUpdate() override;
  void OnPress(bool pressed);
  void OnDrag();
  // Puts the thumb at a screen position (pixels, origin top-left) and sets the handlebar steering.
  void UpdateFromScreen(glm::vec2 pixels, glm::ivec2 screenSize);

 private:
  void UpdateFromTouch();
  bool placed_ = false;
};
