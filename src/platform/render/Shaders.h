// GLSL sources of the one shader family. Bodies are written once in the common subset of
// GLSL 3.30 core and GLSL ES 3.00; the back-end puts the window's version line and the
// variant's #defines in front (LIT, UNLIT, SKY, SKY_FULLSCREEN, UI).
#pragma once

namespace engine::shaders {

extern const char* const kSceneVertex;    // meshes, particles and sky domes
extern const char* const kSceneFragment;
extern const char* const kSkyFullscreenVertex;
extern const char* const kUiVertex;       // 2D quads and lens flares (pixels)
extern const char* const kUiFragment;

}  // namespace engine::shaders
