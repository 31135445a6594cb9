// The 2D draw list: the UI toolkit fills it each frame, the renderer draws it after the 3D
// pass, in order. Coordinates are pixels of the window's drawable area, origin top-left,
// y down. The list is cleared by the renderer after drawing (Draw2D::Clear) and keeps its
// capacity, so filling it allocates nothing in steady state.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Image.h"

namespace engine {

struct Quad2D {
  TextureId texture = 0;        // 0: plain colour
  glm::vec2 corners[4];         // top-left, top-right, bottom-right, bottom-left (pixels)
  glm::vec4 uv{0, 0, 1, 1};     // u0, v0, u1, v1 (v0 = top row of the image)
  glm::vec4 color{1, 1, 1, 1};  // multiplied with the texture; straight (not premultiplied) alpha
  glm::vec4 clip{0, 0, 0, 0};   // x, y, w, h in pixels; w <= 0 means no clipping
  bool additive = false;
};

class Draw2D {
 public:
  // An axis-aligned quad.
  static void Rect(const glm::vec4& rectXYWH, const glm::vec4& color, TextureId texture = 0,
                   const glm::vec4& uv = {0, 0, 1, 1});
  // A quad rotated by `radians` about `pivot` (pixels).
  static void RotatedRect(const glm::vec4& rectXYWH, float radians, const glm::vec2& pivot, const glm::vec4& color,
                          TextureId texture = 0, const glm::vec4& uv = {0, 0, 1, 1});
  static void Add(const Quad2D& quad);

  // Clipping rectangles nest; each new one is intersected with the one around it.
  static void PushClip(const glm::vec4& rectXYWH);
  static void PopClip();
  static glm::vec4 CurrentClip();

  static const std::vector<Quad2D>& Quads();
  static void Clear();

  // Size of the drawable area in pixels (set by the renderer each frame; tests may set it).
  static glm::vec2 ScreenSize();
  static void SetScreenSize(const glm::vec2& size);
};

}  // namespace engine
