// Sky materials: a vertical gradient (top, horizon, bottom), a sun disc with its glow, and
// procedural clouds or stars, with the horizon melting into the fog colour. Sky materials
// are registered as resources "_Skybox/SkyboxMat_<name>" so the weather picks them by name.
#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace engine {

struct SkyLook {
  glm::vec4 top{0.22f, 0.42f, 0.82f, 1.f};
  glm::vec4 horizon{0.72f, 0.82f, 0.93f, 1.f};
  glm::vec4 bottom{0.50f, 0.55f, 0.60f, 1.f};
  glm::vec4 sunColor{1.f, 0.95f, 0.80f, 1.f};  // alpha: disc strength (0 hides the sun)
  float sunSize = 0.035f;     // disc radius, radians
  float clouds = 0.3f;        // cover 0…1
  glm::vec4 cloudColor{1.f, 1.f, 1.f, 1.f};
  float stars = 0.f;          // density 0…1
  float horizonFog = 1.f;     // 0…1: how far the horizon takes the fog colour
  // Where the disc is drawn (towards it, world) when w > 0; otherwise opposite the sun light.
  // Painted skies may put the sun where the scene reads best, as long as light agrees roughly.
  glm::vec4 sunDirection{0.f};
};

MaterialPtr MakeSkyMaterial(const std::string& name, const SkyLook& look);
// Makes and registers "_Skybox/SkyboxMat_<name>"; returns the material.
MaterialPtr RegisterSkyMaterial(const std::string& name, const SkyLook& look);
// Registers the stock skies: "Noon", "NoonCloudy", "Overcast", "Evening", "Dusk", "Night",
// "NightClear". Safe to call more than once.
void RegisterStockSkies();
SkyLook StockSky(const std::string& name);  // unknown names give "Noon"

// A low-poly dome for a sky object (drawn around the camera whatever its size or position).
MeshPtr SkyDomeMesh();

}  // namespace engine
