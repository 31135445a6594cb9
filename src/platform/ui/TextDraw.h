// Immediate-mode text: lays a string out and adds its glyphs to the 2D draw list at a pixel
// position. For overlays drawn by engine code (demo captions, debug read-outs); screens use
// Label widgets, which cache their layout.
#pragma once

#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/TextLayout.h"

namespace engine::ui {

// Draws `text` with its block's top-left at `topLeftPx` (window pixels, y down). `scratch`
// keeps the layout's buffers between calls so steady use allocates nothing. Returns the
// block's size in pixels.
glm::vec2 DrawText(std::string_view text, const glm::vec2& topLeftPx, const LayoutParams& params,
                   const glm::vec4& color, TextLayout& scratch);

}  // namespace engine::ui
