/*
 * Puts the scene-wide look back to the values the header initialises, so both lists must be
 * changed together.
 */
#include "platform/render/RenderSettings.h"

#include "platform/render/Light.h"

namespace engine {

void RenderSettings::Reset() {
  ambientLight = {0.45f, 0.47f, 0.52f, 1.f};
  fog = true;
  fogMode = FogMode::Linear;
  fogColor = {0.72f, 0.80f, 0.88f, 1.f};
  fogStartDistance = 40.f;
  fogEndDistance = 400.f;
  fogDensity = 0.01f;
  skybox.reset();
  sun.Reset();
}

}  // namespace engine
