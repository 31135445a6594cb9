/*
 * Places the UI canvas on the screen and keeps the list of enabled canvases. GeometryFor does the
 * arithmetic; GetGeometry feeds it the current screen and safe area, and SafeRect and the
 * coordinate maps build on the result. Geometry is not cached, so a new screen size or safe area
 * counts from the next call. The list and the safe-area override are shared by all canvases.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/render/Draw2D.h"

namespace engine::ui {
namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> list;
  return list;
}
std::optional<glm::vec4>& SafeOverride() {
  static std::optional<glm::vec4> value;
  return value;
}
void Unregister(Canvas* c) {
  auto& list = Registry();
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
}
}  // namespace

Canvas::Canvas() { raycastTarget = false; }
Canvas::~Canvas() { Unregister(this); }

void Canvas::OnEnable() {
  auto& list = Registry();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}
void Canvas::OnDisable() { Unregister(this); }
void Canvas::OnDestroy() { Unregister(this); }

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

void Canvas::SetSafeAreaOverride(std::optional<glm::vec4> safeAreaPixels) { SafeOverride() = safeAreaPixels; }

Canvas::Geometry Canvas::GeometryFor(glm::vec2 screen, glm::vec4 safe) {
  Geometry g;
  // Keeps a zero-sized screen from dividing by zero below.
  screen = glm::max(screen, glm::vec2(1));
  g.screen = screen;
  const float aspect = screen.x / screen.y;
  const float a = std::clamp(aspect, kMinAspect, kMaxAspect);
  g.size = {kReferenceHeight * a, kReferenceHeight};
  // A screen that is too narrow is fitted by width, any other by height. For 1024x1280 the canvas
  // is 960x720 units, the scale 1024/960 = 1.067, the drawn height 768 pixels and the offset (0,
  // 256).
  g.scale = aspect < kMinAspect ? screen.x / g.size.x : screen.y / g.size.y;
  g.offset = (screen - g.size * g.scale) * 0.5f;
  // Safe insets: how far the unsafe margins reach into the canvas rectangle.
  if (safe.z > 0 && safe.w > 0) {
    // Margins that lie wholly in the boxed border cost nothing: with a 256-pixel bar on top, a
    // 100-pixel notch gives max(0, 100 - 256) = 0.
    const float left = std::max(0.f, safe.x - g.offset.x);
    const float top = std::max(0.f, safe.y - g.offset.y);
    const float right = std::max(0.f, (g.offset.x + g.size.x * g.scale) - (safe.x + safe.z));
    const float bottom = std::max(0.f, (g.offset.y + g.size.y * g.scale) - (safe.y + safe.w));
    g.safeInsets = glm::vec4(left, bottom, right, top) / g.scale;
  }
  return g;
}

Canvas::Geometry Canvas::GetGeometry() const {
  const glm::vec2 screen = Draw2D::ScreenSize();
  glm::vec4 safe = SafeOverride() ? *SafeOverride() : Input::SafeArea();
  // A back-end that reports nothing, or a stale size from another screen, means "all safe".
  if (!SafeOverride() && (safe.z <= 0 || safe.w <= 0 || safe.x + safe.z > screen.x + 0.5f ||
                          safe.y + safe.w > screen.y + 0.5f)) {
    safe = glm::vec4(0, 0, screen.x, screen.y);
  }
  return GeometryFor(screen, safe);
}

ui::Rect Canvas::SafeRect() const {
  const Geometry g = GetGeometry();
  const glm::vec2 half = g.size * 0.5f;
  return ui::Rect{{-half.x + g.safeInsets.x, -half.y + g.safeInsets.y}, {half.x - g.safeInsets.z, half.y - g.safeInsets.w}};
}

Affine2 Canvas::CanvasToScreenMap() const {
  const Geometry g = GetGeometry();
  Affine2 m;
  m.c0 = {g.scale, 0};
  // The negative scale turns y-up units into y-down pixels. At 1280x720, (0, 0) maps to (640, 360)
  // and (0, 360) to the top edge.
  m.c1 = {0, -g.scale};
  m.t = g.offset + g.size * 0.5f * g.scale;
  return m;
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 units) const { return CanvasToScreenMap().Apply(units); }

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 pixels) const { return CanvasToScreenMap().Inverse().Apply(pixels); }

}  // namespace engine::ui
