/*
 * Lays text out in the caller's scratch, then sends each visible glyph to Draw2D as a textured
 * rectangle. Only the fill glyphs are drawn; outline glyphs in the layout are ignored.
 */
#include "platform/ui/TextDraw.h"

#include <glm/common.hpp>

#include "platform/render/Draw2D.h"

namespace engine::ui {

glm::vec2 DrawText(std::string_view text, const glm::vec2& topLeftPx, const LayoutParams& params,
                   const glm::vec4& color, TextLayout& scratch) {
  scratch.Build(text, params);
  for (const PlacedGlyph& pg : scratch.Glyphs()) {
    const Glyph& g = *pg.glyph;
    if (!g.visible) continue;
    const glm::vec2 p = glm::round(topLeftPx + pg.pen + g.offset);  // whole pixels keep glyphs crisp
    Draw2D::Rect({p.x, p.y, g.size.x, g.size.y}, color, g.texture, g.uv);
  }
  return scratch.Size();
}

}  // namespace engine::ui
