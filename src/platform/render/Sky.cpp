/*
 * Turns a SkyLook, a plain set of colours and strengths, into a sky Material by copying each field
 * into a named shader property. StockSky supplies the looks by name, RegisterSkyMaterial stores
 * the result as a resource, and RegisterStockSkies does both for the built-in list. SkyDomeMesh is
 * separate: it supplies the geometry and knows nothing of the look.
 */
#include "platform/render/Sky.h"

#include "platform/render/MeshBuilder.h"
#include "platform/runtime/Resources.h"

namespace engine {

MaterialPtr MakeSkyMaterial(const std::string& name, const SkyLook& look) {
  auto m = std::make_shared<Material>("SkyboxMat_" + name, ShaderKind::Sky, BlendMode::Opaque);
  // The camera sits inside the dome and sees the inner faces, so culling one side could remove the
  // sky.
  m->doubleSided = true;
  m->depthWrite = false;
  m->instancing = false;
  m->SetColor("_SkyTop", look.top);
  m->SetColor("_SkyHorizon", look.horizon);
  m->SetColor("_SkyBottom", look.bottom);
  m->SetColor("_SunColor", look.sunColor);
  m->SetFloat("_SunSize", look.sunSize);
  m->SetFloat("_Clouds", look.clouds);
  m->SetColor("_CloudColor", look.cloudColor);
  m->SetFloat("_Stars", look.stars);
  m->SetFloat("_HorizonFog", look.horizonFog);
  // With w at 0 the property stays unset rather than being written as a zero direction.
  if (look.sunDirection.w > 0.f) m->SetVector("_SunDirection", look.sunDirection);
  return m;
}

MaterialPtr RegisterSkyMaterial(const std::string& name, const SkyLook& look) {
  MaterialPtr m = MakeSkyMaterial(name, look);
  Resources::Register<Material>("_Skybox/SkyboxMat_" + name, m);
  return m;
}

// Starts from the SkyLook defaults, which are the "Noon" sky, and each branch overrides only what
// differs. "Evening", for example, leaves stars at 0.
SkyLook StockSky(const std::string& name) {
  SkyLook s;
  if (name == "NoonCloudy") {
    s.clouds = 0.6f;
    s.top = {0.30f, 0.48f, 0.80f, 1.f};
  } else if (name == "Overcast") {
    s.top = {0.52f, 0.56f, 0.62f, 1.f};
    s.horizon = {0.70f, 0.73f, 0.77f, 1.f};
    s.bottom = {0.45f, 0.47f, 0.50f, 1.f};
    s.sunColor = {1.f, 1.f, 1.f, 0.15f};
    s.clouds = 0.9f;
    s.cloudColor = {0.80f, 0.82f, 0.86f, 1.f};
  } else if (name == "Evening") {
    s.top = {0.20f, 0.25f, 0.55f, 1.f};
    s.horizon = {0.98f, 0.62f, 0.38f, 1.f};
    s.bottom = {0.40f, 0.28f, 0.30f, 1.f};
    s.sunColor = {1.f, 0.72f, 0.40f, 1.f};
    s.sunSize = 0.05f;
    s.clouds = 0.35f;
    s.cloudColor = {1.f, 0.70f, 0.60f, 1.f};
  } else if (name == "Dusk") {
    s.top = {0.08f, 0.10f, 0.28f, 1.f};
    s.horizon = {0.62f, 0.38f, 0.45f, 1.f};
    s.bottom = {0.15f, 0.12f, 0.18f, 1.f};
    s.sunColor = {1.f, 0.55f, 0.35f, 0.6f};
    s.clouds = 0.25f;
    s.cloudColor = {0.55f, 0.40f, 0.50f, 1.f};
    s.stars = 0.3f;
  } else if (name == "Night" || name == "NightClear") {
    s.top = {0.01f, 0.02f, 0.07f, 1.f};
    s.horizon = {0.10f, 0.13f, 0.24f, 1.f};
    s.bottom = {0.03f, 0.03f, 0.05f, 1.f};
    s.sunColor = {0.85f, 0.90f, 1.f, 0.9f};  // the moon
    s.sunSize = 0.02f;
    // Both night skies share this branch; "NightClear" differs only in having no cloud cover.
    s.clouds = name == "Night" ? 0.25f : 0.f;
    s.cloudColor = {0.16f, 0.18f, 0.26f, 1.f};
    s.stars = 1.f;
  }
  return s;
}

void RegisterStockSkies() {
  for (const char* name : {"Noon", "NoonCloudy", "Overcast", "Evening", "Dusk", "Night", "NightClear"}) {
    RegisterSkyMaterial(name, StockSky(name));
  }
}

MeshPtr SkyDomeMesh() {
  // Built on the first call, then shared by all callers.
  static MeshPtr dome = [] {
    MeshBuilder b;
    b.Sphere({0.f, 0.f, 0.f}, 100.f, 24, 12);
    return b.Build("SkyDome");
  }();
  return dome;
}

}  // namespace engine
