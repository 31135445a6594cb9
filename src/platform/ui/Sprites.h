// Named sprites: rectangles of textures that images, buttons and panels draw by name. The game's
// own art is made in code: the built-in set (rounded panels, pills, circles, rings, soft shadows,
// gradients and a family of flat icons, all white so a colour tints them) is drawn into one atlas
// the first time a sprite is asked for. Other code registers more with Register/RegisterImage.
//
// Built-in names: white, panel, panel_sm, panel_lg, panel_outline, pill, pill_outline, shadow, shadow_pill,
// circle, ring, ring_thin, glow, gradient_v, gradient_h, and icon_<name> for check, close, plus,
// minus, arrow_left, arrow_right, arrow_up, arrow_down, caret_down, play, pause, star, lock, coin,
// gem, key, gear, home, cart, trophy, clock, flag, video, cloud, speed, bike, info, globe, sound,
// music, trash, save, load, heart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Image.h"

namespace engine::ui {

struct SpriteDef {
  TextureId texture = 0;
  glm::vec4 uv{0, 0, 1, 1};   // u0, v0, u1, v1
  glm::vec2 pixelSize{1, 1};  // size of the region in texture pixels
  glm::vec4 border{0};        // 9-slice borders in texture pixels: left, bottom, right, top
  float pixelsPerUnit = 2;    // texture pixels per UI unit (built-ins are drawn at twice the UI size)
  bool Sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
  glm::vec2 NativeSize() const { return pixelSize / pixelsPerUnit; }  // UI units
};

class Sprites {
 public:
  // nullptr for an unknown name (the caller draws nothing).
  static const SpriteDef* Find(std::string_view name);
  static void Register(const std::string& name, const SpriteDef& sprite);
  // Uploads an image as its own texture and registers it.
  static const SpriteDef* RegisterImage(const std::string& name, Image image, const glm::vec4& border = glm::vec4(0),
                                        float pixelsPerUnit = 2, bool filter = true);
  static std::vector<std::string> Names();
  // A white texel region for plain rectangles drawn together with sprites.
  static const SpriteDef& White();
  // The built-in atlas image as it was drawn (for tools and tests).
  static const Image* BuiltinAtlas();
};

}  // namespace engine::ui
