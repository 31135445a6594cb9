// Procedural sprite textures the renderer and effects share: soft dots for particles, glows
// for lamps and flares, the blob-shadow patch. Made on first use, kept for the process.
#pragma once

#include "platform/render/Image.h"

namespace engine {

TextureId SoftDotTexture();   // white, alpha falling smoothly from the centre
TextureId GlowTexture();      // white, bright core with a long soft halo
TextureId RingTexture();      // white ring (flare ghosts)
TextureId ShadowTexture();    // black, alpha falling to zero at the rim

// A radial white image; alpha = falloff(r) for r = 0 at the centre … 1 at the edge.
Image RadialImage(int size, float (*falloff)(float r));

}  // namespace engine
