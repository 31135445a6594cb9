// The render demo scenes: a four-lane boulevard running to the horizon between lit
// buildings, traffic with head and tail lights, rain, fog and a sky with a sun
// ("renderDemo"), and the same street at night under lamps with the bike's headlight
// ("renderDemoNight"). They show off and exercise the renderer; screenshots and the render
// benchmark use them.
#pragma once

#include <functional>

#include <glm/vec4.hpp>

#include "platform/runtime/Runtime.h"

namespace engine {

void RegisterRenderDemo(Runtime& rt);

// Caption lines the demo shows in its panel, one per language. The text module draws them
// through the hook below (the renderer has no fonts of its own).
inline constexpr const char* kRenderDemoCaptions[3] = {
    "A shower on the boulevard",
    "Ливень на бульваре",
    "大通りににわか雨",
};

// Called each frame with the caption panel's rectangle (pixels: x, y, w, h, top-left origin)
// and whether the night variant runs; draws the caption lines into Draw2D. Without a hook
// the panel is not shown. Pass an empty function to remove it.
using RenderDemoCaptionHook = std::function<void(const glm::vec4& panel, bool night)>;
void SetRenderDemoCaptionHook(RenderDemoCaptionHook hook);

}  // namespace engine
