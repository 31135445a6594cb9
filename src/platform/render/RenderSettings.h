// Scene-wide look: ambient light, fog and the sky material. Plain process-wide values that
// the weather and the tunnels write; Reset() restores the defaults (scene loads, tests).
#pragma once

#include <cstdint>

#include <glm/vec4.hpp>

#include "platform/render/Material.h"
#include "platform/runtime/Component.h"

namespace engine {

class Light;

enum class FogMode : uint8_t { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  static inline glm::vec4 ambientLight{0.45f, 0.47f, 0.52f, 1.f};
  static inline bool fog = true;
  static inline FogMode fogMode = FogMode::Linear;
  static inline glm::vec4 fogColor{0.72f, 0.80f, 0.88f, 1.f};
  static inline float fogStartDistance = 40.f;  // metres (linear)
  static inline float fogEndDistance = 400.f;   // metres (linear)
  static inline float fogDensity = 0.01f;       // per metre (exponential modes)
  // Drawn by cameras that clear with CameraClear::Skybox; null: their background colour.
  static inline MaterialPtr skybox;
  // The sun; null: the first enabled directional light.
  static inline Ref<Light> sun;

  static void Reset();
};

}  // namespace engine
