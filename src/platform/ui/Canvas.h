// The root of a UI tree: maps UI units to screen pixels. The canvas is 720 units high and as wide
// as the screen's aspect ratio allows between 4:3 and 21:9; a screen outside that range shows the
// canvas centred, letter- or pillar-boxed. The safe area (notches, rounded corners) comes from the
// input back-end (Input::SafeArea) and can be overridden to preview a notched phone.
//
// UI units have their origin at the canvas centre with y up; screen pixels have theirs at the
// top-left with y down.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/Widget.h"

namespace engine::ui {

class Canvas : public Widget {
 public:
  static constexpr float kReferenceHeight = 720.f;
  static constexpr float kMinAspect = 4.f / 3.f;
  static constexpr float kMaxAspect = 21.f / 9.f;

  int sortOrder = 0;        // canvases draw in this order, higher on top
  bool navigation = true;   // keyboard and gamepad focus may land on its widgets

  Canvas();
  ~Canvas() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  struct Geometry {
    glm::vec2 screen{0};       // pixels
    float scale = 1;           // pixels per UI unit
    glm::vec2 size{0};         // UI units
    glm::vec2 offset{0};       // pixels from the screen's top-left to the canvas's top-left
    glm::vec4 safeInsets{0};   // UI units: left, bottom, right, top
  };
  // For the renderer's current screen size (Draw2D::ScreenSize), or for a given one.
  Geometry GetGeometry() const;
  static Geometry GeometryFor(glm::vec2 screenPixels, glm::vec4 safeAreaPixels);

  float Scale() const { return GetGeometry().scale; }
  glm::vec2 Size() const { return GetGeometry().size; }
  ui::Rect SafeRect() const;  // UI units, inside the canvas rectangle
  glm::vec2 ScreenToCanvas(glm::vec2 pixels) const;
  glm::vec2 CanvasToScreen(glm::vec2 units) const;
  Affine2 CanvasToScreenMap() const;

  // Every enabled canvas, in no particular order.
  static const std::vector<Canvas*>& All();
  // Pretend the screen has this safe area (pixels x, y, w, h); nullopt goes back to the back-end's.
  static void SetSafeAreaOverride(std::optional<glm::vec4> safeAreaPixels);
};

}  // namespace engine::ui
