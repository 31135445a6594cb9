// An image widget: a named sprite (Sprites.h) tinted by a colour, drawn simple, 9-sliced, or
// filled for bars and gauges. Horizontal and vertical fills crop the image (a sliced bar shrinks
// and keeps its rounded ends); a radial fill sweeps round from an edge, drawn from a private copy
// of the sprite that is re-masked only when the fill changes.
#pragma once

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/ui/Sprites.h"
#include "platform/ui/Widget.h"

namespace engine::ui {

enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };
// Where a fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.

class Sprite : public Widget {
 public:
  Sprite();
  explicit Sprite(std::string spriteName, glm::vec4 tint = glm::vec4(1));
  ~Sprite() override;

  glm::vec4 color{1};
  float borderScale = 1;  // 9-slice borders × this (smaller corners on small widgets)
  float shadow = 0;       // UI units of soft drop shadow drawn under the sprite (0: none)
  bool preserveAspect = false;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;   // 0…1
  int fillOrigin = 0;
  bool fillClockwise = true;

  void SetSprite(std::string_view name);
  const std::string& SpriteName() const { return spriteName_; }
  const SpriteDef* Def() const { return def_; }
  // The sprite's own size in UI units (for "make it its natural size").
  glm::vec2 NativeSize() const;
  void SetNativeSize();

  void Draw(DrawContext& ctx) override;

 protected:
  // Draws the sprite (with its fill) over a rectangle of own space, tinted.
  void DrawSprite(DrawContext& ctx, const ui::Rect& r, const glm::vec4& tint);
  void DrawShadow(DrawContext& ctx, const ui::Rect& r) const;

 private:
  void DrawRadial(DrawContext& ctx, const ui::Rect& r, const glm::vec4& tint);

  std::string spriteName_;
  const SpriteDef* def_ = nullptr;
  struct Radial {
    TextureId texture = 0;
    const SpriteDef* source = nullptr;
    int width = 0, height = 0;
    std::vector<float> turn;    // each pixel's angle, turns counter-clockwise from +x
    std::vector<float> radius;  // each pixel's distance from the centre, pixels
    float fill = -1;
    int origin = -1;
    bool clockwise = true;
  } radial_;
};

}  // namespace engine::ui
