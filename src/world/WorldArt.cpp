/*
 * Builds the run's models in code: traffic vehicles, road pieces, tunnels, the train and the
 * finish line. The public builders create an object tree, fetch meshes and materials from
 * process-wide caches by key or name, and attach the behaviours and trigger boxes that the game
 * logic needs. Road art starts from MakeRoadArtStyle, which turns lane positions into edges and
 * markings; PieceBuilder then draws a piece's surface and its seeded scenery from that style. A
 * cached mesh is built the first time its key is asked for, so whatever changes its shape or
 * colours has to be part of the key.
 */
#include "world/WorldArt.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/physics/TriggerVolume.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "world/CrossroadDetector.h"
#include "world/FinishLinePar.h"
#include "world/TerrainManager.h"
#include "world/TrafficMover.h"

using engine::BlendMode;
using engine::GameObject;
using engine::Material;
using engine::MaterialPtr;
using engine::MeshBuilder;
using engine::MeshPtr;
using engine::MeshRenderer;
using engine::ShaderKind;

namespace {

constexpr float kPi = glm::pi<float>();
constexpr float kSceneryReach = 140.f;  // m either side of the road where the ground ends

glm::vec4 Rgb(float r, float g, float b) { return {r, g, b, 1.f}; }
// Scales the colour and keeps its alpha. Nothing is clamped, so a factor above 1 brightens and may
// push a channel past 1.
glm::vec4 Shade(const glm::vec4& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// --- shared meshes and materials (built once per process, reused by every copy)

MeshPtr CachedMesh(const std::string& key, const std::function<void(MeshBuilder&)>& build) {
  // The builder runs for the first request of a key alone; later requests get that same mesh even
  // if their builder would draw something else.
  static std::unordered_map<std::string, MeshPtr> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  MeshBuilder b;
  build(b);
  // An empty build is cached as null too, so a piece without glowing parts is not rebuilt at each
  // request. AddMesh accepts the null.
  MeshPtr mesh = b.TriangleCount() > 0 ? b.Build(key) : nullptr;
  cache.emplace(key, mesh);
  return mesh;
}

MaterialPtr SharedMaterial(const std::string& name, ShaderKind shader, BlendMode blend, const glm::vec4& color,
                           bool doubleSided = false) {
  // The name is the whole key: shader, blend, colour and sidedness count for the first caller
  // alone. A later change to the returned material shows on every object that uses it, so anything
  // that needs its own values must take a Clone.
  static std::unordered_map<std::string, MaterialPtr> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  auto m = std::make_shared<Material>(name, shader, blend);
  m->SetColor(color);
  m->doubleSided = doubleSided;
  // Blended surfaces leave the depth buffer alone, so a halo or shadow does not cut out what is
  // drawn behind it afterwards.
  if (blend != BlendMode::Opaque) m->depthWrite = false;
  cache.emplace(name, m);
  return m;
}

MaterialPtr LitMat() { return SharedMaterial("World_Lit", ShaderKind::Lit, BlendMode::Opaque, Rgb(1, 1, 1)); }
MaterialPtr GlowMat() { return SharedMaterial("World_Glow", ShaderKind::Unlit, BlendMode::Opaque, Rgb(1, 1, 1)); }
MaterialPtr WetMat() {
  // The static initialiser sets the specular value once. Setting it on each call would overwrite a
  // value that other code has since put on the shared road material.
  static MaterialPtr m = [] {
    MaterialPtr mat = SharedMaterial("World_Road", ShaderKind::Lit, BlendMode::Opaque, Rgb(1, 1, 1));
    mat->SetFloat("_Specular", 0.25f);
    return mat;
  }();
  return m;
}

GameObject* AddMesh(GameObject* parent, const std::string& name, const MeshPtr& mesh, const MaterialPtr& material) {
  GameObject* obj = engine::CreateObject(name, parent);
  // Without a mesh the object is still made but has no renderer, which is why callers test
  // GetComponent before they use one.
  if (mesh) obj->AddComponent<MeshRenderer>(mesh, material);
  return obj;
}

// A box from min to max corner.
void Slab(MeshBuilder& b, const glm::vec3& lo, const glm::vec3& hi) { b.Box((lo + hi) * 0.5f, hi - lo); }

// A flat quad on the ground (facing up) from (x0, z0) to (x1, z1) at height y.
void Ground(MeshBuilder& b, float x0, float z0, float x1, float z1, float y) {
  b.Quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {0.f, 1.f, 0.f});
}

// ------------------------------------------------------------------ traffic vehicles

void BuildPaint(MeshBuilder& b, const TrafficModel& m) {
  const float hw = m.halfWidth, fl = m.frontLength, h = m.height;
  // The paint mesh is plain white: BuildTrafficVehicle puts the pool entry's paint in the
  // renderer's tint, so one cached mesh serves all the colours of a model.
  b.SetColor(Rgb(1, 1, 1));
  switch (m.kind) {
    case VehicleKind::Car: {
      // Height of the line between the lower body and the cabin; a 1.5 m high car gets 0.93 m.
      // BuildTrim repeats this formula to place the windows, so change both together.
      const float waist = 0.3f + 0.42f * h;
      Slab(b, {-hw, 0.3f, -fl}, {hw, waist, fl});
      Slab(b, {-hw + 0.1f, waist, -0.55f * fl}, {hw - 0.1f, h, 0.3f * fl});
      break;
    }
    case VehicleKind::Van:
      Slab(b, {-hw, 0.35f, -fl}, {hw, 0.45f * h, fl});
      Slab(b, {-hw + 0.02f, 0.45f * h, -fl}, {hw - 0.02f, h, 0.55f * fl});
      break;
    case VehicleKind::Bus:
      Slab(b, {-hw, 0.4f, -fl}, {hw, h, fl});
      break;
    case VehicleKind::Truck: {
      // The cab is the front 2.3 m and the only painted part of a truck. With a front length of 5
      // it runs from z = 2.7 to 5; BuildTrim adds the cargo box behind it and has to use the same
      // cabBack.
      const float cabBack = fl - 2.3f;
      Slab(b, {-hw, 0.55f, cabBack}, {hw, 0.86f * h, fl});
      break;
    }
  }
}

// Draws a dark tyre with a lighter hub inside it. Given a centre at the origin it makes a wheel
// that can turn as its own object; given an axle position it bakes the wheel into a larger mesh.
void Wheel(MeshBuilder& b, const glm::vec3& centre, float r, float width) {
  // A cylinder along X through the centre: the wheel spins about its own X.
  b.SetTransform(glm::translate(glm::mat4(1.f), centre) *
                 glm::rotate(glm::mat4(1.f), glm::half_pi<float>(), glm::vec3(0.f, 0.f, 1.f)));
  b.SetColor(Rgb(0.08f, 0.08f, 0.09f));
  // The cylinder grows from its base, so it starts half a width below the centre.
  b.Cylinder({0.f, -width * 0.5f, 0.f}, r, width, 10);
  b.SetColor(Rgb(0.6f, 0.6f, 0.62f));
  // The hub is 0.01 m longer than the tyre at each end; flush end faces would flicker against each
  // other.
  b.Cylinder({0.f, -width * 0.5f - 0.01f, 0.f}, r * 0.55f, width + 0.02f, 8);
  // Clears the rotation, or the next shape added to the same builder would be turned and moved
  // with this wheel.
  b.ResetTransform();
}

void BuildTrim(MeshBuilder& b, const TrafficModel& m, bool withWheels) {
  const float hw = m.halfWidth, fl = m.frontLength, h = m.height;
  const glm::vec4 glass = m.glassColor;
  const glm::vec4 dark = Rgb(0.07f, 0.07f, 0.08f);
  b.SetColor(dark);
  Slab(b, {-hw + 0.05f, 0.12f, -fl + 0.3f}, {hw - 0.05f, 0.32f, fl - 0.3f});  // underbody
  Slab(b, {-hw - 0.02f, 0.25f, fl - 0.05f}, {hw + 0.02f, 0.48f, fl + 0.06f});  // bumpers
  Slab(b, {-hw - 0.02f, 0.25f, -fl - 0.06f}, {hw + 0.02f, 0.48f, -fl + 0.05f});
  b.SetColor(glass);
  switch (m.kind) {
    case VehicleKind::Car: {
      const float waist = 0.3f + 0.42f * h;
      // The cabin is inset 0.1 m per side and the glass 0.08 m, so the glass stands 0.02 m proud
      // and hides the paint behind it. It stops 0.07 m below the roof, which leaves a painted
      // strip on top.
      Slab(b, {-hw + 0.08f, waist + 0.05f, -0.55f * fl - 0.03f}, {hw - 0.08f, h - 0.07f, 0.3f * fl + 0.04f});
      break;
    }
    case VehicleKind::Van:
      Slab(b, {-hw + 0.01f, 0.55f * h, 0.1f * fl}, {hw - 0.01f, h - 0.12f, 0.55f * fl + 0.03f});
      break;
    case VehicleKind::Bus:
      // The side windows stand 0.015 m outside the full-width body. The next slab is the
      // windscreen, which pokes 0.02 m out of the front.
      Slab(b, {-hw - 0.015f, 0.5f * h, -fl + 0.4f}, {hw + 0.015f, 0.86f * h, fl - 0.6f});
      Slab(b, {-hw + 0.1f, 0.35f * h, fl - 0.3f}, {hw - 0.1f, 0.88f * h, fl + 0.02f});
      break;
    case VehicleKind::Truck: {
      const float cabBack = fl - 2.3f;
      Slab(b, {-hw + 0.1f, 0.55f * h, fl - 0.25f}, {hw - 0.1f, 0.8f * h, fl + 0.02f});
      // Cargo box behind the cab, and the chassis under it.
      b.SetColor(Rgb(0.82f, 0.82f, 0.8f));
      // Leaves a 0.25 m gap behind the cab: with a front length of 5 the box runs from z = -5 to
      // 2.45 and the cab begins at 2.7. The chassis below reaches cabBack and closes the gap at
      // the bottom.
      Slab(b, {-hw, 0.95f, -fl}, {hw, h, cabBack - 0.25f});
      b.SetColor(Rgb(0.55f, 0.56f, 0.58f));
      Slab(b, {-hw + 0.02f, 0.6f, -fl}, {hw - 0.02f, 0.95f, cabBack});
      break;
    }
  }
  // Low detail bakes the wheels into the trim, where they cannot turn. High detail passes false
  // here and gets separate wheel objects from BuildTrafficVehicle.
  if (withWheels) {
    for (float z : m.axles) {
      // At hw - 0.2 with a width of 0.26 the tyre ends 0.07 m inside the body side. A centre at
      // the wheel radius puts its lowest point on the road.
      for (float side : {-1.f, 1.f}) Wheel(b, {side * (hw - 0.2f), m.wheelRadius, z}, m.wheelRadius, 0.26f);
    }
  }
}

MaterialPtr LampMaterial(const std::string& name) {
  // rfind with position 0 is a prefix test, so numbered or sided names of one lamp type share one
  // material. A name that matches no prefix falls through to the fog colour, which the rain lights
  // rely on by passing "fog".
  if (name.rfind("shortlight", 0) == 0) {
    return SharedMaterial("Lamp_Head", ShaderKind::Unlit, BlendMode::Opaque, Rgb(1.f, 0.97f, 0.86f));
  }
  if (name.rfind("backlight", 0) == 0) {
    return SharedMaterial("Lamp_Tail", ShaderKind::Unlit, BlendMode::Opaque, Rgb(0.75f, 0.05f, 0.04f));
  }
  if (name.rfind("stop", 0) == 0) {
    return SharedMaterial("Lamp_Stop", ShaderKind::Unlit, BlendMode::Opaque, Rgb(1.f, 0.12f, 0.08f));
  }
  if (name.rfind("signal", 0) == 0) {
    return SharedMaterial("Lamp_Signal", ShaderKind::Unlit, BlendMode::Opaque, Rgb(1.f, 0.62f, 0.08f));
  }
  return SharedMaterial("Lamp_Fog", ShaderKind::Unlit, BlendMode::Opaque, Rgb(1.f, 0.92f, 0.62f));
}

glm::vec3 LampSize(const std::string& name, VehicleKind kind) {
  const float big = kind == VehicleKind::Bus || kind == VehicleKind::Truck ? 1.25f : 1.f;
  // An exact match with its own flat shape, which is not enlarged for buses and trucks. Other stop
  // lamps take the default size on the last line.
  if (name == "stop_middle") return {0.42f, 0.06f, 0.04f};
  if (name.rfind("signal", 0) == 0) return glm::vec3(0.16f, 0.12f, 0.05f) * big;
  // The size becomes the local scale of a one-metre box, so these are metres. A bus headlight
  // comes out 0.34 × 1.25 = 0.425 m wide.
  if (name.rfind("shortlight", 0) == 0) return glm::vec3(0.34f, 0.16f, 0.05f) * big;
  return glm::vec3(0.28f, 0.12f, 0.05f) * big;
}

MeshPtr UnitBox() {
  return CachedMesh("_World/UnitBox", [](MeshBuilder& b) { b.Box({0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}); });
}

// A soft round glow, bright in the middle and fading to nothing at the rim (radius 0.5): in the
// XY plane for billboards, or lying on the ground. Flat-shaded rings of falling strength: with only
// a few, a large glow such as a headlight's pool on the road shows hard steps.
MeshPtr SoftDisc(bool onGround) {
  return CachedMesh(onGround ? "_World/SoftDiscXZ" : "_World/SoftDiscXY", [onGround](MeshBuilder& b) {
    constexpr int kSegments = 16;
    // Ring i lies between radius i and i + 1 and takes alpha i, so this list must stay one entry
    // longer than kAlpha. The first radius is just above 0 to keep the inner edge of each central
    // quad from collapsing into a point.
    constexpr float kRadius[] = {0.001f, 0.1f, 0.18f, 0.26f, 0.34f, 0.42f, 0.5f};
    constexpr float kAlpha[] = {1.f, 0.8f, 0.58f, 0.38f, 0.22f, 0.09f};
    auto at = [onGround](float a, float r) {
      return onGround ? glm::vec3(std::cos(a) * r, 0.f, std::sin(a) * r) : glm::vec3(std::cos(a) * r, std::sin(a) * r, 0.f);
    };
    const glm::vec3 facing = onGround ? glm::vec3(0.f, 1.f, 0.f) : glm::vec3(0.f, 0.f, -1.f);
    for (int i = 0; i < kSegments; ++i) {
      const float a0 = 2.f * kPi * static_cast<float>(i) / kSegments, a1 = 2.f * kPi * static_cast<float>(i + 1) / kSegments;
      for (size_t ring = 0; ring + 1 < std::size(kRadius); ++ring) {
        b.SetColor(glm::vec4(1.f, 1.f, 1.f, kAlpha[ring]));
        b.Quad(at(a0, kRadius[ring]), at(a0, kRadius[ring + 1]), at(a1, kRadius[ring + 1]), at(a1, kRadius[ring]), facing);
      }
    }
  });
}

MeshPtr ShadowMesh(const TrafficModel& m, bool soft) {
  // The key holds the model's name and not its size, so models of different dimensions must not
  // share a name.
  return CachedMesh("_Traffic/" + m.name + (soft ? "/shadowSoft" : "/shadow"), [&m, soft](MeshBuilder& b) {
    // Skewed towards +X, as if the sun stood on the left; the behaviour mirrors it by its X scale.
    const float hw = m.halfWidth, fl = m.frontLength, lean = 0.25f * m.height;
    auto quad = [&](float grow, float alpha) {
      b.SetColor(glm::vec4(0.f, 0.f, 0.f, alpha));
      Ground(b, -hw - grow, -fl - grow, hw + lean + grow, fl + grow, 0.f);
    };
    if (soft) {
      // The soft version lays a wide faint quad under the dark core and lifts the core by 5 mm to
      // keep the two apart in depth. Where they overlap the road is darkened by 1 - 0.75 × 0.45,
      // about 0.66.
      quad(0.35f, 0.25f);
      b.SetTransform(glm::translate(glm::mat4(1.f), {0.f, 0.005f, 0.f}));
    }
    quad(0.05f, 0.55f);
  });
}

}  // namespace

engine::GameObject* BuildTrafficVehicle(const TrafficModel& m, const TrafficPoolEntry& entry, GameObject* parent,
                                        bool highGfx) {
  GameObject* root = engine::CreateObject(m.name, parent);
  // This function does not switch the root on again, so the vehicle is returned inactive and its
  // user has to activate it.
  root->SetActive(false);  // the behaviour wakes once its values are set
  root->tag = "TrafficVehicle";
  // The trim differs between the two levels because of the baked wheels. The shadow, lamp and
  // wheel meshes have keys of their own and are shared by both.
  const std::string key = "_Traffic/" + m.name + (highGfx ? "/high" : "/low");

  GameObject* body =
      AddMesh(root, "body", CachedMesh(key + "/paint", [&m](MeshBuilder& b) { BuildPaint(b, m); }), LitMat());
  if (auto* r = body->GetComponent<MeshRenderer>()) r->tint = entry.paint;
  AddMesh(root, "trim", CachedMesh(key + "/trim", [&m, highGfx](MeshBuilder& b) { BuildTrim(b, m, !highGfx); }),
          LitMat());

  const MaterialPtr haloMat =
      SharedMaterial("Lamp_Halo", ShaderKind::Unlit, BlendMode::Additive, glm::vec4(0.55f, 0.52f, 0.45f, 1.f), true);
  for (const auto& [name, pos] : m.lights) {
    // This entry is a pool of light on the road and not a lamp box; it is built after the loop.
    if (name == "tr_light_ground") continue;
    GameObject* lamp = engine::CreateObject(name, root);
    lamp->transform.localPosition = pos;
    GameObject* glow = AddMesh(lamp, "glow", UnitBox(), LampMaterial(name));
    glow->transform.localScale = LampSize(name, m.kind);
    if (name.rfind("shortlight", 0) == 0) {
      GameObject* halo = AddMesh(lamp, "halo", SoftDisc(false), haloMat);
      // Puts the halo ahead of the lamp box, whose front is at most about 0.031 m from its centre.
      // The disc has radius 0.5, so a scale of 1.4 makes a glow 0.7 m in radius.
      halo->transform.localPosition = {0.f, 0.f, 0.05f};
      halo->transform.localScale = glm::vec3(1.4f);
      if (auto* r = halo->GetComponent<MeshRenderer>()) r->billboard = true;
    }
  }
  if (auto it = m.lights.find("tr_light_ground"); it != m.lights.end()) {
    // Its own material: the behaviour fades it with the bike's distance.
    auto mat = SharedMaterial("Lamp_Ground", ShaderKind::Unlit, BlendMode::Additive, Rgb(1, 1, 1), true)->Clone();
    GameObject* ground = AddMesh(root, "tr_light_ground", SoftDisc(true), mat);
    ground->transform.localPosition = it->second;
    // The disc is 1 m across, so the scale is its size in metres: a car with a half width of 0.9
    // lights an oval 4.2 m wide and 13 m long.
    ground->transform.localScale = {2.f * m.halfWidth + 2.4f, 1.f, 13.f};
  }

  // White, because the black and the strength of the shadow are in the mesh's vertex colours.
  const MaterialPtr shadowMat =
      SharedMaterial("Traffic_Shadow", ShaderKind::Unlit, BlendMode::Transparent, Rgb(1, 1, 1), true);
  // Both shadows are made at either detail level, under the names "shadow" and "shadowHigh".
  for (bool soft : {false, true}) {
    GameObject* s = AddMesh(root, soft ? "shadowHigh" : "shadow", ShadowMesh(m, soft), shadowMat);
    // The height of 0.03 keeps the shadow above the asphalt at 0 and the road markings at 0.012.
    s->transform.localPosition = {0.12f, 0.03f, 0.1f};
  }

  auto* mover = root->AddComponent<TrafficMover>();
  mover->hornType = m.hornType;
  mover->halfWidth = m.halfWidth;
  mover->frontLength = m.frontLength;
  mover->wheelRadiusForHighGfx = m.wheelRadius;
  mover->lightColor = {0.5f, 0.46f, 0.36f, 1.f};  // added to the road, so kept dim
  if (highGfx) {
    // The wheel mesh depends on the radius alone, so models with equal radii share it. It is built
    // around the origin to let each wheel object turn about its own centre.
    const MeshPtr wheelMesh = CachedMesh("_Traffic/Wheel/" + std::to_string(m.wheelRadius), [&m](MeshBuilder& b) {
      Wheel(b, {0.f, 0.f, 0.f}, m.wheelRadius, 0.26f);
    });
    int i = 0;
    for (float z : m.axles) {
      for (float side : {-1.f, 1.f}) {
        GameObject* w = AddMesh(root, "wheel_" + std::to_string(i++), wheelMesh, LitMat());
        w->transform.localPosition = {side * (m.halfWidth - 0.2f), m.wheelRadius, z};
        // The order is axle by axle, left (-X) before right, the same order as the wheel numbers
        // in the object names.
        mover->wheelsForHighGfx.push_back(w);
      }
    }
    i = 0;
    for (const glm::vec3& pos : m.rainLights) {
      GameObject* lamp = AddMesh(root, "rain_light_" + std::to_string(i++), UnitBox(), LampMaterial("fog"));
      lamp->transform.localPosition = pos;
      lamp->transform.localScale = {0.24f, 0.12f, 0.05f};
      // These lamps start switched off; the mover gets them in lightsForHighGfx.
      lamp->SetActive(false);
      mover->lightsForHighGfx.push_back(lamp);
    }
  }
  // The lengths are doubled because the model stores half sizes, and the centre is half the height
  // up so the box stands on the road. Values of 0.9, 1.5 and 2.2 give 1.8 × 1.5 × 4.4 m centred at
  // y = 0.75.
  root->AddComponent<engine::TriggerVolume>()->SetBox({2.f * m.halfWidth, m.height, 2.f * m.frontLength},
                                                      {0.f, m.height * 0.5f, 0.f});
  return root;
}

// ------------------------------------------------------------------ road pieces

namespace {

// PaletteFor fills this by position, so reordering or inserting a colour means changing all four
// of its lists.
struct Palette {
  glm::vec4 ground, groundFar, asphalt, shoulder, marking, centre, prop, prop2, foliage, trunk, rock;
};

Palette PaletteFor(Location location) {
  switch (location) {
    case Location::Desert:
      return {Rgb(0.86f, 0.71f, 0.46f), Rgb(0.8f, 0.58f, 0.38f), Rgb(0.3f, 0.28f, 0.27f), Rgb(0.7f, 0.6f, 0.45f),
              Rgb(0.95f, 0.95f, 0.92f), Rgb(0.98f, 0.8f, 0.15f), Rgb(0.55f, 0.5f, 0.45f), Rgb(0.62f, 0.4f, 0.26f),
              Rgb(0.3f, 0.52f, 0.26f), Rgb(0.45f, 0.33f, 0.2f), Rgb(0.72f, 0.44f, 0.3f)};
    case Location::City:
      return {Rgb(0.6f, 0.6f, 0.58f), Rgb(0.5f, 0.52f, 0.5f), Rgb(0.2f, 0.2f, 0.22f), Rgb(0.66f, 0.66f, 0.64f),
              Rgb(0.95f, 0.95f, 0.95f), Rgb(0.95f, 0.95f, 0.95f), Rgb(0.35f, 0.36f, 0.38f), Rgb(0.72f, 0.66f, 0.56f),
              Rgb(0.25f, 0.5f, 0.25f), Rgb(0.4f, 0.3f, 0.2f), Rgb(0.5f, 0.5f, 0.5f)};
    case Location::Winter:
      return {Rgb(0.93f, 0.95f, 0.98f), Rgb(0.85f, 0.9f, 0.97f), Rgb(0.26f, 0.27f, 0.31f), Rgb(0.72f, 0.74f, 0.78f),
              Rgb(0.92f, 0.92f, 0.92f), Rgb(0.95f, 0.78f, 0.2f), Rgb(0.45f, 0.45f, 0.48f), Rgb(0.55f, 0.3f, 0.25f),
              Rgb(0.12f, 0.3f, 0.2f), Rgb(0.35f, 0.25f, 0.18f), Rgb(0.55f, 0.56f, 0.6f)};
    // The highway palette is the fallback after the switch, which keeps a return value for any
    // location without a case.
    case Location::Highway:
      break;
  }
  return {Rgb(0.38f, 0.6f, 0.26f), Rgb(0.55f, 0.62f, 0.3f), Rgb(0.23f, 0.24f, 0.26f), Rgb(0.52f, 0.52f, 0.5f),
          Rgb(0.95f, 0.95f, 0.95f), Rgb(0.98f, 0.82f, 0.15f), Rgb(0.72f, 0.74f, 0.76f), Rgb(0.75f, 0.3f, 0.2f),
          Rgb(0.18f, 0.42f, 0.18f), Rgb(0.4f, 0.28f, 0.16f), Rgb(0.5f, 0.5f, 0.48f)};
}

// The train's corridor on the right: kept flat and clear of scenery on every piece.
constexpr float kRailCorridorIn = 23.f, kRailCorridorOut = 38.f;
// The limits are positive X values, so the corridor exists on the right of the road alone.
bool InRailCorridor(float x) { return x > kRailCorridorIn && x < kRailCorridorOut; }

float GroundHeightRaw(Location location, float x, float z, float length, int variant);

// Ground height beside the road. It depends on Z only through a bump that vanishes at both ends of
// a piece, so any two pieces meet without a seam.
float GroundHeight(Location location, float x, float z, float length, int variant) {
  // Fades the raw height to 0 across the rail corridor, with 4 m of slope on either side. At x =
  // 21 inner is 0.5 and outer is 1, so half the height is left; from 23 to 38 both are 1 and the
  // ground is level.
  const float h = GroundHeightRaw(location, x, z, length, variant);
  if (x <= kRailCorridorIn - 4.f || x >= kRailCorridorOut + 4.f) return h;
  const float inner = std::clamp((x - (kRailCorridorIn - 4.f)) / 4.f, 0.f, 1.f);
  const float outer = std::clamp(((kRailCorridorOut + 4.f) - x) / 4.f, 0.f, 1.f);
  return h * (1.f - std::min(inner, outer));
}

float GroundHeightRaw(Location location, float x, float z, float length, int variant) {
  // Distance beyond the 14 m nearest the road on either side. It is 0 in that strip, which keeps
  // bumps away from the shoulders.
  const float d = std::max(0.f, std::abs(x) - 14.f);
  // Two bumps along the piece: 0 at both ends and in the middle, 1 a quarter of the way in from
  // each end. The factor 2 must stay a whole number, or the ends would no longer be 0 and
  // neighbouring pieces would show a step.
  const float bump = 0.5f - 0.5f * std::cos(2.f * kPi * 2.f * (z / length + 0.5f));
  // Varies the bump height across X and between variants. It must only ever scale the bump: added
  // on its own it would make the ends of two variants differ.
  const float wobble = std::sin(x * 0.07f + static_cast<float>(variant) * 1.7f);
  switch (location) {
    case Location::Desert:
      // The first term is a rise that does not depend on Z or variant, so it meets at the seams
      // without the bump. It reaches its 9 m limit at d of about 47, some 61 m from the road's
      // centre.
      return std::min(9.f, 0.004f * d * d) + std::min(1.f, d / 20.f) * bump * (2.f + 1.5f * wobble);
    case Location::Winter:
      // The first term is a bank 0.5 m high between 10 and 16 m from the centre, the same along
      // the whole piece.
      return (std::abs(x) < 16.f && std::abs(x) > 10.f ? 0.5f : 0.f) + std::min(1.f, d / 25.f) * bump * (1.2f + wobble);
    case Location::City:
      return 0.f;
    case Location::Highway:
      break;
  }
  return std::min(1.f, d / 30.f) * bump * (0.8f + 0.5f * wobble);
}

// Draws one road piece in its own space, with the road along Z and the origin in the middle.
// Surface makes the road and ground, Scenery what stands on it; both place things with the same
// GroundHeight and variant, so objects sit on the terrain. It keeps a reference to the style,
// which must outlive it.
struct PieceBuilder {
  const RoadArtStyle& s;
  RoadPieceKind kind;
  int variant;
  Palette pal;
  // Seeded from location, kind and variant, so a piece looks the same each time it is built.
  // Methods share this one stream: an added or removed draw changes everything placed after it.
  engine::Random rng;
  float half;  // half the piece length

  PieceBuilder(const RoadArtStyle& style, RoadPieceKind k, int v)
      : s(style), kind(k), variant(v), pal(PaletteFor(style.location)),
        rng(static_cast<uint64_t>(static_cast<int>(style.location) * 1000 + static_cast<int>(k) * 10 + v + 7)),
        half(style.roadLength * 0.5f) {}

  bool Night() const { return s.timeOfDay == TimeOfDay::Night; }
  bool Crossing() const { return kind == RoadPieceKind::Crossroad; }
  static constexpr float kCrossHalf = 7.f;  // m, half the crossing road's width

  // --- the road itself and the ground
  void Surface(MeshBuilder& b) {
    const float l = s.leftEdge, r = s.rightEdge;
    b.SetColor(pal.asphalt);
    Ground(b, l, -half, r, half, 0.f);
    // The crossing road lies 2 mm lower, so the main road wins where the two overlap instead of
    // flickering.
    if (Crossing()) Ground(b, -kSceneryReach, -kCrossHalf, kSceneryReach, kCrossHalf, -0.002f);
    // Markings: solid edges, dashed lane lines, the centre line of a two-way road.
    b.SetColor(pal.marking);
    auto line = [&](float x, float width, float z0, float z1) { Ground(b, x - width * 0.5f, z0, x + width * 0.5f, z1, 0.012f); };
    auto lineAlong = [&](float x, float width, bool dashed) {
      // A solid line takes a single pass, since its step is the full piece length. A dashed line
      // puts a 3 m dash every 9 m.
      for (float z = -half; z < half; z += dashed ? 9.f : s.roadLength) {
        const float z1 = dashed ? z + 3.f : half;
        // Cuts markings out of the junction. A dash from -8 to -5 keeps its part from -8 to -7,
        // and a solid line becomes one stretch on each side of the crossing road.
        if (Crossing() && z1 > -kCrossHalf && z < kCrossHalf) {
          if (z < -kCrossHalf) line(x, width, z, -kCrossHalf);
          if (z1 > kCrossHalf) line(x, width, kCrossHalf, z1);
          continue;
        }
        line(x, width, z, z1);
      }
    };
    lineAlong(l + 0.35f, 0.15f, false);
    lineAlong(r - 0.35f, 0.15f, false);
    for (float x : s.laneLines) lineAlong(x, 0.13f, true);
    if (s.twoWay) {
      b.SetColor(pal.centre);
      lineAlong(s.centreLineX - 0.12f, 0.1f, false);
      lineAlong(s.centreLineX + 0.12f, 0.1f, false);
    }
    if (Crossing()) {
      b.SetColor(pal.marking);
      // Crosswalk bars 0.6 m wide with gaps of the same width, from z = 4 to 6.5; the next loop
      // mirrors them on the other side.
      for (float x = l + 0.5f; x < r - 0.5f; x += 1.2f) Ground(b, x, kCrossHalf - 3.f, x + 0.6f, kCrossHalf - 0.5f, 0.012f);
      for (float x = l + 0.5f; x < r - 0.5f; x += 1.2f) Ground(b, x, -kCrossHalf + 0.5f, x + 0.6f, -kCrossHalf + 3.f, 0.012f);
    }
    // Shoulders or kerbs.
    if (s.location == Location::City) {
      b.SetColor(pal.shoulder);
      for (float side : {-1.f, 1.f}) {
        const float edge = side < 0 ? l : r;
        const float x0 = side < 0 ? edge - 4.f : edge, x1 = side < 0 ? edge : edge + 4.f;
        for (auto [z0, z1] : ZRanges()) Slab(b, {x0, 0.f, z0}, {x1, 0.18f, z1});
      }
    } else {
      b.SetColor(pal.shoulder);
      for (auto [z0, z1] : ZRanges()) {
        Ground(b, l - 1.6f, z0, l, z1, 0.f);
        Ground(b, r, z0, r + 1.6f, z1, 0.f);
      }
    }
    if (kind == RoadPieceKind::Bridge) {
      // A bridge has its own ground below the deck, so the terrain strips further down must not be
      // drawn for it.
      BridgeGround(b);
      return;
    }
    // The width of the kerb or shoulder just drawn. The terrain starts where that ends, so the two
    // values have to match.
    const float inner = s.location == Location::City ? 4.f : 1.6f;
    for (auto [z0, z1] : ZRanges()) {
      const float len = z1 - z0;
      // Cells are roughly 15 m long, with at least one for a short range: 68 m gives 4 cells.
      const int cellsZ = std::max(1, static_cast<int>(len / 15.f));
      // Takes the whole piece's length and not the range's, so both halves of a crossroad follow
      // the same bumps and still end at 0 at the piece's ends.
      auto height = [this](float x, float z) { return GroundHeight(s.location, x, z, s.roadLength, variant); };
      auto colour = [this](float x, float, float y) {
        // Blends from the near to the far ground colour between 20 and 120 m from the centre; at
        // 70 m it is an even mix. Higher ground is then shaded lighter.
        const float far = std::clamp((std::abs(x) - 20.f) / 100.f, 0.f, 1.f);
        glm::vec4 c = glm::mix(pal.ground, pal.groundFar, far);
        return Shade(c, 0.92f + 0.03f * y);
      };
      b.TerrainStrip(s.rightEdge + inner, z0, kSceneryReach - s.rightEdge - inner, len, 8, cellsZ, height, colour);
      // The left strip begins at the outer limit and its width ends it at leftEdge - inner: with a
      // left edge of -8 and a 1.6 m shoulder it is 130.4 m wide and stops at -9.6.
      b.TerrainStrip(-kSceneryReach, z0, kSceneryReach + s.leftEdge - inner, len, 8, cellsZ, height, colour);
    }
  }

  // Z ranges of a piece's ground: the whole piece, or both sides of the crossing road.
  std::vector<std::pair<float, float>> ZRanges() const {
    if (!Crossing()) return {{-half, half}};
    return {{-half, -kCrossHalf}, {kCrossHalf, half}};
  }

  void BridgeGround(MeshBuilder& b) {
    // Water or a dry gully under the deck, and banks sloping down at both ends.
    const bool water = s.location != Location::Desert;
    b.SetColor(water ? (s.location == Location::Winter ? Rgb(0.72f, 0.84f, 0.94f) : Rgb(0.2f, 0.4f, 0.55f))
                     : Rgb(0.7f, 0.55f, 0.38f));
    // The sheet reaches 2 m further out than the foot of the banks. There the bank is still at
    // about -3.4, above the sheet at -4, so no gap shows between them.
    Ground(b, -kSceneryReach, -half + 12.f, kSceneryReach, half - 12.f, -4.f);
    b.SetColor(pal.ground);
    for (float sign : {-1.f, 1.f}) {
      const float zEdge = sign * half, zLow = sign * (half - 14.f);
      for (float side : {-1.f, 1.f}) {
        const float x0 = side < 0 ? -kSceneryReach : s.rightEdge + 1.6f;
        const float x1 = side < 0 ? s.leftEdge - 1.6f : kSceneryReach;
        b.Quad({x0, 0.f, zEdge}, {x1, 0.f, zEdge}, {x1, -4.f, zLow}, {x0, -4.f, zLow}, {0.f, 1.f, -sign * 0.5f});
      }
    }
    // Deck edges and railings.
    b.SetColor(Rgb(0.62f, 0.62f, 0.6f));
    for (float side : {-1.f, 1.f}) {
      const float x = side < 0 ? s.leftEdge - 1.6f : s.rightEdge + 1.6f;
      Slab(b, {x - 0.3f, -1.2f, -half}, {x + 0.3f, 0.9f, half});
    }
    // The deck's top is 2 cm below the road, so asphalt and shoulders at height 0 stay visible.
    // The piers below reach exactly from the gully floor at -4 to the deck's underside at -1.3.
    Slab(b, {s.leftEdge - 1.6f, -1.3f, -half}, {s.rightEdge + 1.6f, -0.02f, half});
    for (float z = -half + 20.f; z < half - 15.f; z += 25.f) {
      Slab(b, {s.leftEdge, -4.f, z - 1.f}, {s.rightEdge, -1.3f, z + 1.f});
    }
  }

  // --- scenery
  void Tree(MeshBuilder& b, float x, float z, float size) {
    const float y = GroundHeight(s.location, x, z, s.roadLength, variant);
    b.SetColor(pal.trunk);
    b.Cylinder({x, y, z}, 0.18f * size, 1.6f * size, 5, false);
    b.SetColor(Shade(pal.foliage, 0.85f + 0.3f * rng.Value()));
    if (s.location == Location::Winter) {
      for (int i = 0; i < 3; ++i) {
        const float r = (1.6f - 0.4f * static_cast<float>(i)) * size;
        // Three overlapping cones, each narrower and higher than the last. At size 1 they start at
        // 1.2, 2.5 and 3.8 m with radii of 1.6, 1.2 and 0.8.
        b.Cone({x, y + (1.2f + 1.3f * static_cast<float>(i)) * size, z}, r, 2.4f * size, 7);
      }
      b.SetColor(Rgb(0.95f, 0.97f, 1.f));
      b.Cone({x, y + 4.2f * size, z}, 0.55f * size, 0.9f * size, 6, false);
    } else {
      b.Sphere({x, y + 2.6f * size, z}, 1.4f * size, 6, 4);
    }
  }

  void Cactus(MeshBuilder& b, float x, float z, float size) {
    const float y = GroundHeight(s.location, x, z, s.roadLength, variant);
    b.SetColor(pal.foliage);
    b.Cylinder({x, y, z}, 0.25f * size, 3.2f * size, 6);
    b.Cylinder({x + 0.55f * size, y + 1.4f * size, z}, 0.16f * size, 1.2f * size, 5);
    b.Cylinder({x - 0.5f * size, y + 1.9f * size, z}, 0.15f * size, 0.9f * size, 5);
    // The bar that joins both arms to the trunk, spanning exactly from one arm's axis to the
    // other's.
    Slab(b, {x - 0.5f * size, y + 1.8f * size, z - 0.12f}, {x + 0.55f * size, y + 2.0f * size, z + 0.12f});
  }

  void Rock(MeshBuilder& b, float x, float z, float size) {
    const float y = GroundHeight(s.location, x, z, s.roadLength, variant);
    b.SetColor(Shade(pal.rock, 0.8f + 0.3f * rng.Value()));
    b.SetTransform(glm::translate(glm::mat4(1.f), {x, y, z}) *
                   glm::rotate(glm::mat4(1.f), rng.Value() * kPi, glm::vec3(0.3f, 1.f, 0.2f)));
    // The centre is 0.3 of the size up and the box one size high, so before the tilt a fifth of it
    // is below ground and the rock does not seem to float.
    b.Box({0.f, size * 0.3f, 0.f}, {size * 1.6f, size, size * 1.2f});
    b.ResetTransform();
  }

  void Building(MeshBuilder& b, MeshBuilder& glow, float x0, float x1, float z0, float z1, float height) {
    const glm::vec4 colours[4] = {Rgb(0.72f, 0.66f, 0.56f), Rgb(0.52f, 0.56f, 0.62f), Rgb(0.8f, 0.76f, 0.7f),
                                  Rgb(0.46f, 0.42f, 0.4f)};
    b.SetColor(colours[rng.Range(0, 4)]);
    Slab(b, {x0, 0.f, z0}, {x1, height, z1});
    // Windows on the face towards the road, lit at night.
    const bool faceRight = x1 < 0.f;  // a building on the left faces +X
    // Windows stand 2 cm in front of the wall to stay clear of it in depth.
    const float fx = faceRight ? x1 + 0.02f : x0 - 0.02f;
    // At night the windows go to the glow mesh, whose material is unlit; by day they are part of
    // the lit scenery.
    MeshBuilder& target = Night() ? glow : b;
    // Rows start 3 m up and repeat every 3.2 m: a 12 m building gets rows at 3, 6.2 and 9.4.
    for (float y = 3.f; y < height - 1.f; y += 3.2f) {
      for (float z = z0 + 1.5f; z < z1 - 1.5f; z += 3.f) {
        // The random draw happens at night alone, since && stops early by day. After the first
        // building a night street therefore differs from the same piece by day. Dark windows are
        // skipped at night and leave bare wall.
        const bool lit = Night() && rng.Value() < 0.55f;
        target.SetColor(lit ? Rgb(1.f, 0.85f, 0.5f) : Rgb(0.18f, 0.24f, 0.32f));
        if (!lit && Night()) continue;
        target.Quad({fx, y, z}, {fx, y + 1.6f, z}, {fx, y + 1.6f, z + 1.6f}, {fx, y, z + 1.6f},
                    {faceRight ? 1.f : -1.f, 0.f, 0.f});
      }
    }
  }

  void Lamp(MeshBuilder& b, MeshBuilder& glow, float x, float z, float towards) {
    b.SetColor(Rgb(0.3f, 0.3f, 0.32f));
    b.Cylinder({x, 0.f, z}, 0.1f, 7.f, 5, false);
    // towards is 1 or -1, the side the arm points to. Slab needs the lower corner first, so min
    // and max sort the ends for an arm that reaches to the left.
    Slab(b, {std::min(x, x + towards * 1.6f), 6.9f, z - 0.1f}, {std::max(x, x + towards * 1.6f), 7.05f, z + 0.1f});
    MeshBuilder& head = Night() ? glow : b;
    head.SetColor(Night() ? Rgb(1.f, 0.88f, 0.6f) : Rgb(0.85f, 0.85f, 0.8f));
    Slab(head, {x + towards * 1.3f - 0.3f, 6.75f, z - 0.18f}, {x + towards * 1.3f + 0.3f, 6.9f, z + 0.18f});
  }

  void GuardRails(MeshBuilder& b) {
    b.SetColor(Rgb(0.7f, 0.72f, 0.74f));
    for (float side : {-1.f, 1.f}) {
      const float x = side < 0 ? s.leftEdge - 1.f : s.rightEdge + 1.f;
      for (auto [z0, z1] : ZRanges()) {
        Slab(b, {x - 0.05f, 0.45f, z0}, {x + 0.05f, 0.75f, z1});
        for (float z = z0 + 2.f; z < z1; z += 4.f) Slab(b, {x - 0.06f, 0.f, z - 0.06f}, {x + 0.06f, 0.7f, z + 0.06f});
      }
    }
  }

  float SideX(float side, float minDist, float maxDist) {
    // The distance counts from the road's edge, not its centre: with a right edge of 8, a range of
    // 5 to 70 gives x from 13 to 78.
    const float edge = side < 0 ? s.leftEdge : s.rightEdge;
    return edge + side * rng.Range(minDist, maxDist);
  }

  void Scatter(MeshBuilder& b, MeshBuilder& glow, int count, float minDist, float maxDist) {
    for (int i = 0; i < count; ++i) {
      const float side = (i % 2 == 0) ? 1.f : -1.f;
      const float x = SideX(side, minDist, maxDist);
      const float z = rng.Range(-half + 2.f, half - 2.f);
      // A rejected spot is not drawn again, so count is an upper limit. Trees and rocks stay 10 m
      // from the middle of the crossing road.
      if (Crossing() && std::abs(z) < kCrossHalf + 3.f) continue;
      // Outside the city nothing may stand where the train runs.
      if (s.location != Location::City && InRailCorridor(x)) continue;
      const float size = rng.Range(0.8f, 1.4f);
      switch (s.location) {
        case Location::Highway: Tree(b, x, z, size); break;
        case Location::Winter:
          if (rng.Value() < 0.8f) {
            Tree(b, x, z, size);
          } else {
            Rock(b, x, z, size * 1.5f);
          }
          break;
        case Location::Desert:
          if (rng.Value() < 0.5f) {
            Cactus(b, x, z, size);
          } else {
            Rock(b, x, z, size * 1.8f);
          }
          break;
        case Location::City: Tree(b, x, z, size * 0.8f); break;
      }
    }
    (void)glow;
  }

  void CityBlocks(MeshBuilder& b, MeshBuilder& glow, float minHeight, float maxHeight) {
    for (float side : {-1.f, 1.f}) {
      const float edge = side < 0 ? s.leftEdge - 5.f : s.rightEdge + 5.f;
      for (auto [z0, z1] : ZRanges()) {
        // The loop has no step of its own: z moves on by the building's width and a gap of 1 to 3
        // m at the end of the body.
        for (float z = z0 + 1.f; z < z1 - 4.f;) {
          // The width is cut so that the last building ends 1 m before the range does. The loop
          // stops 4 m from the end, so a cut building is still more than 3 m wide.
          const float depth = rng.Range(12.f, 24.f), width = std::min(z1 - 1.f - z, rng.Range(10.f, 22.f));
          // Fronts line up 5 m from the road's edge, behind the 4 m kerb, and the random depth
          // extends away from the road.
          const float x0 = side < 0 ? edge - depth : edge, x1 = side < 0 ? edge : edge + depth;
          Building(b, glow, x0, x1, z, z + width, rng.Range(minHeight, maxHeight));
          z += width + rng.Range(1.f, 3.f);
        }
      }
      for (float z = -half + 10.f; z < half; z += 30.f) {
        if (Crossing() && std::abs(z) < kCrossHalf + 2.f) continue;
        const float x = side < 0 ? s.leftEdge - 0.6f : s.rightEdge + 0.6f;
        // Passing -side points the lamp's arm over the road from either kerb.
        Lamp(b, glow, x, z, -side);
      }
    }
  }

  void Mesas(MeshBuilder& b) {
    for (int i = 0; i < 3; ++i) {
      const float side = i % 2 == 0 ? 1.f : -1.f;
      // At the extremes, x = 125 and w = 25, the cap reaches 125 + 0.6 × 25 = 140 m, exactly where
      // the ground ends. Widening either range would push a mesa over that edge.
      const float x = side * rng.Range(70.f, 125.f), z = rng.Range(-half, half);
      const float w = rng.Range(12.f, 25.f), h = rng.Range(14.f, 28.f);
      b.SetColor(Shade(pal.prop2, 0.9f + 0.2f * rng.Value()));
      Slab(b, {x - w * 0.5f, 0.f, z - w * 0.4f}, {x + w * 0.5f, h, z + w * 0.4f});
      b.SetColor(Shade(pal.prop2, 1.1f));
      Slab(b, {x - w * 0.6f, h - 1.2f, z - w * 0.5f}, {x + w * 0.6f, h, z + w * 0.5f});
    }
  }

  void Overpass(MeshBuilder& b) {
    // Taken from the wider side, so the deck covers both sides equally even where the road is not
    // centred on 0.
    const float reach = std::max(std::abs(s.leftEdge), std::abs(s.rightEdge)) + 14.f;
    b.SetColor(Rgb(0.66f, 0.65f, 0.62f));
    Slab(b, {-reach, 6.2f, -5.f}, {reach, 7.2f, 5.f});
    Slab(b, {-reach, 7.2f, -5.f}, {reach, 8.2f, -4.6f});
    Slab(b, {-reach, 7.2f, 4.6f}, {reach, 8.2f, 5.f});
    for (float x : {s.leftEdge - 3.f, s.rightEdge + 3.f}) Slab(b, {x - 0.7f, 0.f, -3.5f}, {x + 0.7f, 6.2f, 3.5f});
    // A middle pier stands on the centre line of a two-way road. A one-way road has traffic lanes
    // there, so it gets none.
    if (s.twoWay) Slab(b, {s.centreLineX - 0.5f, 0.f, -3.f}, {s.centreLineX + 0.5f, 6.2f, 3.f});
    // Ramps down to the ground on both sides.
    for (float side : {-1.f, 1.f}) {
      const float x0 = side * reach, x1 = side * (reach + 45.f);
      b.Quad({x0, 7.2f, -5.f}, {x0, 7.2f, 5.f}, {x1, 0.f, 5.f}, {x1, 0.f, -5.f}, {side * 0.1f, 1.f, 0.f});
    }
  }

  void Railway(MeshBuilder& b) {
    // Built at the X that TerrainManager names for the train. The layers stack exactly: bed to 0.2
    // m, sleepers to 0.3 m, rails to 0.45 m.
    const float x = TerrainManager::kTrainX;
    b.SetColor(Rgb(0.45f, 0.42f, 0.4f));
    Slab(b, {x - 2.f, -0.2f, -half}, {x + 2.f, 0.2f, half});
    b.SetColor(Rgb(0.35f, 0.25f, 0.18f));
    for (float z = -half; z < half; z += 1.5f) Slab(b, {x - 1.3f, 0.2f, z}, {x + 1.3f, 0.3f, z + 0.3f});
    b.SetColor(Rgb(0.6f, 0.6f, 0.62f));
    for (float dx : {-0.75f, 0.75f}) Slab(b, {x + dx - 0.05f, 0.3f, -half}, {x + dx + 0.05f, 0.45f, half});
    b.SetColor(Rgb(0.35f, 0.3f, 0.25f));
    for (float z = -half + 15.f; z < half; z += 45.f) {
      Slab(b, {x + 3.f, 0.f, z - 0.12f}, {x + 3.24f, 7.f, z + 0.12f});
      Slab(b, {x - 1.f, 6.4f, z - 0.05f}, {x + 3.2f, 6.5f, z + 0.05f});
    }
  }

  void Scenery(MeshBuilder& b, MeshBuilder& glow) {
    const bool city = s.location == Location::City;
    // Comes before the switch, so tunnel pieces get guard rails although they return right after.
    // Bridges have railings of their own.
    if (!city && kind != RoadPieceKind::Bridge) GuardRails(b);
    switch (kind) {
      case RoadPieceKind::Tunnel: return;  // the tunnel brings its own walls
      case RoadPieceKind::Bridge: return;
      // Overpass and rail pieces leave the switch with break and still get the trees and rocks
      // below; tunnels and bridges return without them.
      case RoadPieceKind::Overpass: Overpass(b); break;
      case RoadPieceKind::Rail: Railway(b); break;
      default: break;
    }
    if (city) {
      if (kind == RoadPieceKind::Open) {
        Scatter(b, glow, 16, 8.f, 40.f);  // a park
        CityBlocks(b, glow, 6.f, 12.f);
      } else {
        // Dense blocks are 18 to 48 m high and ordinary ones 8 to 26 m, against 6 to 12 m around
        // the park.
        CityBlocks(b, glow, kind == RoadPieceKind::Dense ? 18.f : 8.f, kind == RoadPieceKind::Dense ? 48.f : 26.f);
      }
      return;
    }
    const int count = kind == RoadPieceKind::Dense ? 34 : kind == RoadPieceKind::Open ? 6 : 16;
    Scatter(b, glow, count, 5.f, kind == RoadPieceKind::Rail ? 24.f : 70.f);
    if (s.location == Location::Desert && kind != RoadPieceKind::Dense) Mesas(b);
    if (kind == RoadPieceKind::Open && s.location == Location::Winter) {
      b.SetColor(Rgb(0.72f, 0.85f, 0.95f));
      Ground(b, s.rightEdge + 20.f, -half + 8.f, s.rightEdge + 90.f, half - 8.f, 0.6f);
    }
    if (kind == RoadPieceKind::Open && s.location == Location::Highway) {
      b.SetColor(Rgb(0.85f, 0.75f, 0.3f));
      Ground(b, s.rightEdge + 25.f, -half + 5.f, s.rightEdge + 80.f, half - 5.f, 0.9f);
      b.SetColor(Rgb(0.8f, 0.78f, 0.72f));
      Slab(b, {-50.f, 0.f, -6.f}, {-38.f, 5.f, 6.f});
      b.SetColor(Rgb(0.6f, 0.2f, 0.15f));
      b.SetTransform(glm::translate(glm::mat4(1.f), {-44.f, 5.f, 0.f}));
      b.Cone({0.f, 0.f, 0.f}, 9.f, 3.5f, 4, false);
      b.ResetTransform();
    }
  }
};

std::string StyleKey(const RoadArtStyle& s) {
  // Styles that agree in these values share their cached road and tunnel meshes. Time of day is
  // included because night moves windows and lamp heads to the glow mesh.
  return std::to_string(static_cast<int>(s.location)) + "/" + std::to_string(static_cast<int>(s.timeOfDay)) + "/" +
         std::to_string(s.leftEdge) + "/" + std::to_string(s.rightEdge) + "/" + std::to_string(s.roadLength);
}

}  // namespace

RoadArtStyle MakeRoadArtStyle(Location location, TimeOfDay timeOfDay, const TrafficSegment& segment, bool twoWay,
                              float roadLength) {
  RoadArtStyle s;
  s.location = location;
  s.timeOfDay = timeOfDay;
  s.roadLength = roadLength;
  const float half = segment.laneWidth * 0.5f;
  // Two-way art needs the caller's wish and a segment that really has opposite lanes; otherwise
  // the road is drawn one-way.
  const bool both = twoWay && segment.hasOppositeLanes && !segment.oppositeLanes.empty();
  s.twoWay = both;
  if (!segment.lanes.empty()) {
    // The lane lists hold lane centres, so an outer edge is half a lane further out. Two-way lists
    // run from the middle outwards: lanes 1.75 and 5.25 with opposite lanes -1.75 and -5.25, each
    // 3.5 wide, give edges of 7 and -7 and a centre line at 0. Without lanes the style keeps its
    // default edges.
    s.rightEdge = segment.lanes.back() + half;
    s.leftEdge = both ? segment.oppositeLanes.back() - half : segment.lanes.front() - half;
    s.centreLineX = both ? (segment.lanes.front() + segment.oppositeLanes.front()) * 0.5f : 0.f;
    // A dashed line lies midway between neighbouring lanes of one direction. The gap between the
    // two directions gets none, because the centre line is there.
    for (size_t i = 1; i < segment.lanes.size(); ++i) s.laneLines.push_back((segment.lanes[i - 1] + segment.lanes[i]) * 0.5f);
    if (both) {
      for (size_t i = 1; i < segment.oppositeLanes.size(); ++i) {
        s.laneLines.push_back((segment.oppositeLanes[i - 1] + segment.oppositeLanes[i]) * 0.5f);
      }
    }
  }
  return s;
}

engine::GameObject* BuildRoadPiece(RoadPieceKind kind, const RoadArtStyle& style, int variant, GameObject* parent) {
  GameObject* piece = engine::CreateObject(std::string("Road_") + ToString(kind) + "_" + std::to_string(variant), parent);
  if (style.withMeshes) {
    // The variant is reduced to three looks, which limits the meshes built per kind and style. The
    // object's name keeps the full number.
    const int look = variant % 3;
    const std::string key = "_Road/" + StyleKey(style) + "/" + ToString(kind) + "/" + std::to_string(look);
    PieceBuilder pb(style, kind, look);
    AddMesh(piece, "surface", CachedMesh(key + "/surface", [&pb](MeshBuilder& b) { pb.Surface(b); }), WetMat());
    MeshBuilder glow;
    PieceBuilder sb(style, kind, look);
    // The scenery must be asked for before the glow mesh, because this builder fills glow as a
    // side effect. When the scenery comes from the cache glow stays empty, but the glow entry was
    // cached by the same earlier call and its builder does not run.
    MeshPtr scenery = CachedMesh(key + "/scenery", [&sb, &glow](MeshBuilder& b) { sb.Scenery(b, glow); });
    AddMesh(piece, "scenery", scenery, LitMat());
    MeshPtr lit = CachedMesh(key + "/glow", [&glow](MeshBuilder& b) { b.Merge(*glow.Build("glow")); });
    if (lit) AddMesh(piece, "glow", lit, GlowMat());
  }
  // Outside the withMeshes test, so a piece without art still reports its crossing. With edges at
  // -7 and 7 the zone is 20 m wide, 4 m high and 14 m long.
  if (kind == RoadPieceKind::Crossroad) {
    GameObject* zone = engine::CreateObject("crossroad", piece);
    zone->AddComponent<engine::TriggerVolume>()->SetBox(
        {style.rightEdge - style.leftEdge + 6.f, 4.f, 2.f * PieceBuilder::kCrossHalf},
        {(style.rightEdge + style.leftEdge) * 0.5f, 2.f, 0.f});
    zone->AddComponent<CrossroadDetector>();
  }
  return piece;
}

engine::GameObject* BuildTunnel(const RoadArtStyle& style, float halfLength, GameObject* parent) {
  GameObject* tunnel = engine::CreateObject("Tunnel", parent);
  if (!style.withMeshes) return tunnel;
  const Palette pal = PaletteFor(style.location);
  const std::string key = "_Tunnel/" + StyleKey(style) + "/" + std::to_string(halfLength);
  // The walls stand 1.8 m outside the road's edges, just clear of the 1.6 m shoulders.
  const float l = style.leftEdge - 1.8f, r = style.rightEdge + 1.8f, top = 6.8f, h = halfLength;
  MeshPtr shell = CachedMesh(key + "/shell", [&](MeshBuilder& b) {
    b.SetColor(Rgb(0.42f, 0.42f, 0.44f));
    b.Quad({l, 0.f, -h}, {l, top, -h}, {l, top, h}, {l, 0.f, h}, {1.f, 0.f, 0.f});
    b.Quad({r, 0.f, -h}, {r, 0.f, h}, {r, top, h}, {r, top, -h}, {-1.f, 0.f, 0.f});
    b.SetColor(Rgb(0.3f, 0.3f, 0.32f));
    b.Quad({l, top, -h}, {r, top, -h}, {r, top, h}, {l, top, h}, {0.f, -1.f, 0.f});
    b.SetColor(Rgb(0.62f, 0.5f, 0.2f));
    for (float x : {l, r}) Slab(b, {x - 0.05f, 0.f, -h}, {x + 0.05f, 0.9f, h});
    // The hill over it, closed at both mouths.
    const glm::vec4 hill = style.location == Location::City ? Rgb(0.5f, 0.5f, 0.5f) : pal.ground;
    // A parabola 16 m high over the road that reaches 0 at about 69.6 m, just inside the strip's
    // edge at 70, so the hill meets the ground at its sides.
    auto hillHeight = [](float x, float) { return std::max(0.f, 16.f - 0.0033f * x * x); };
    b.TerrainStrip(-70.f, -h, 140.f, 2.f * h, 14, std::max(2, static_cast<int>(h / 15.f)), hillHeight,
                   [hill](float, float, float y) { return Shade(hill, 0.85f + 0.01f * y); });
    b.SetColor(style.location == Location::City ? Rgb(0.55f, 0.54f, 0.52f) : Shade(pal.rock, 0.85f));  // rock faces
    // Columns of the hill's end faces, leaving the mouth open under the ceiling.
    std::vector<float> xs{l, r};
    // Steps of 10 m match the hill strip's 14 cells over 140 m, so the tops of the end faces meet
    // the edge of the hill.
    for (float x = -70.f; x <= 70.f; x += 10.f) xs.push_back(x);
    // The walls' positions were put in first and have to be sorted in among the steps, or the
    // columns would overlap.
    std::sort(xs.begin(), xs.end());
    for (float sign : {-1.f, 1.f}) {
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const float x0 = xs[i], x1 = xs[i + 1];
        // Skips the sliver that appears when a wall falls on one of the 10 m steps.
        if (x1 - x0 < 0.01f) continue;
        // A column between the walls starts at the ceiling and leaves the mouth open. With walls
        // at -9.8 and 9.8 the column from -9.8 to 0 starts at 6.8, and the one from -10 to -9.8 at
        // the ground.
        const float bottom = (x0 >= l - 0.01f && x1 <= r + 0.01f) ? top : 0.f;
        const float y0 = hillHeight(x0, 0.f), y1 = hillHeight(x1, 0.f);
        b.Quad({x0, bottom, sign * h}, {x0, y0, sign * h}, {x1, y1, sign * h}, {x1, bottom, sign * h},
               {0.f, 0.f, sign});
      }
      // Portal: a concrete face around the mouth.
      const float z = sign * (h + 0.6f);
      b.SetColor(Rgb(0.68f, 0.67f, 0.64f));
      // The portal is 1.2 m thick and begins at the tunnel's end. At 17 m it stands 1 m above the
      // hill's crest and hides the edge of the hill.
      Slab(b, {l - 28.f, 0.f, z - 0.6f}, {l, 17.f, z + 0.6f});
      Slab(b, {r, 0.f, z - 0.6f}, {r + 28.f, 17.f, z + 0.6f});
      Slab(b, {l, top, z - 0.6f}, {r, 17.f, z + 0.6f});
    }
  });
  AddMesh(tunnel, "shell", shell, LitMat());
  MeshPtr lamps = CachedMesh(key + "/lamps", [&](MeshBuilder& b) {
    b.SetColor(Rgb(1.f, 0.78f, 0.45f));
    for (float z = -h + 6.f; z < h; z += 12.f) {
      for (float x : {l + 0.6f, r - 0.6f}) Slab(b, {x - 0.25f, top - 0.15f, z - 1.f}, {x + 0.25f, top - 0.02f, z + 1.f});
    }
  });
  AddMesh(tunnel, "lamps", lamps, GlowMat());
  return tunnel;
}

engine::GameObject* BuildTrain(const RoadArtStyle& style, GameObject* parent) {
  GameObject* train = engine::CreateObject("Train", parent);
  if (!style.withMeshes) return train;
  const bool night = style.timeOfDay == TimeOfDay::Night;
  MeshPtr body = CachedMesh("_Train/body", [](MeshBuilder& b) {
    // Origin 1.3 m above the rails' ground; the train runs towards +Z.
    const float y0 = -0.8f, y1 = 2.6f, w = 1.5f;
    b.SetColor(Rgb(0.8f, 0.15f, 0.12f));
    Slab(b, {-w, y0, 0.f}, {w, y1, 17.f});
    b.SetColor(Rgb(0.95f, 0.95f, 0.92f));
    Slab(b, {-w - 0.01f, 0.4f, 14.f}, {w + 0.01f, 1.6f, 17.02f});
    for (int car = 0; car < 5; ++car) {
      // Each car is 22 m long in a 23 m pitch. The first runs from -24 to -2 behind the engine at
      // 0 to 17, and the fifth ends at -116.
      const float z0 = -1.f - 23.f * static_cast<float>(car + 1), z1 = z0 + 22.f;
      b.SetColor(car % 2 == 0 ? Rgb(0.55f, 0.58f, 0.62f) : Rgb(0.5f, 0.53f, 0.58f));
      Slab(b, {-w, y0, z0}, {w, y1 - 0.2f, z1});
    }
    b.SetColor(Rgb(0.12f, 0.12f, 0.13f));
    for (int car = -1; car < 5; ++car) {
      const float z0 = car < 0 ? 0.f : -1.f - 23.f * static_cast<float>(car + 1);
      const float len = car < 0 ? 17.f : 22.f;
      // The step of len - 4 gives exactly two wheel blocks per vehicle: the engine's are at 2 to 4
      // m and 15 to 17 m.
      for (float z = z0 + 2.f; z < z0 + len; z += len - 4.f) Slab(b, {-w + 0.1f, -1.f, z}, {w - 0.1f, y0, z + 2.f});
    }
  });
  AddMesh(train, "body", body, LitMat());
  MeshPtr windows = CachedMesh(std::string("_Train/windows") + (night ? "/night" : "/day"), [night](MeshBuilder& b) {
    b.SetColor(night ? Rgb(1.f, 0.86f, 0.55f) : Rgb(0.2f, 0.25f, 0.3f));
    for (int car = 0; car < 5; ++car) {
      const float z0 = -1.f - 23.f * static_cast<float>(car + 1);
      // Eight windows per side, from 1.5 to 19 m along the car, placed 2 cm outside its wall.
      for (float z = z0 + 1.5f; z < z0 + 21.f; z += 2.5f) {
        for (float side : {-1.f, 1.f}) {
          const float x = side * 1.52f;
          b.Quad({x, 0.8f, z}, {x, 1.8f, z}, {x, 1.8f, z + 1.6f}, {x, 0.8f, z + 1.6f}, {side, 0.f, 0.f});
        }
      }
    }
    b.SetColor(Rgb(1.f, 0.95f, 0.8f));
    Slab(b, {-0.4f, 2.f, 17.f}, {0.4f, 2.3f, 17.05f});
  });
  // Night windows are unlit to seem to shine. The headlamp is in the same mesh and so changes
  // material with them.
  AddMesh(train, "windows", windows, night ? GlowMat() : LitMat());
  return train;
}

engine::GameObject* BuildFinishLine(GameObject* parent) {
  GameObject* line = engine::CreateObject("FinishLine", parent);
  line->SetActive(false);  // the bursts wake configured, not playing
  MeshPtr gantry = CachedMesh("_Run/FinishLine", [](MeshBuilder& b) {
    constexpr float kSpan = 11.f;
    b.SetColor(Rgb(0.85f, 0.85f, 0.88f));
    for (float x : {-kSpan, kSpan}) Slab(b, {x - 0.25f, 0.f, -0.25f}, {x + 0.25f, 7.5f, 0.25f});
    for (int i = 0; i < 22; ++i) {
      for (int row = 0; row < 2; ++row) {
        // Adding the row to the column offsets the second row by one square, which makes the
        // chequered pattern.
        b.SetColor((i + row) % 2 == 0 ? Rgb(0.05f, 0.05f, 0.05f) : Rgb(0.97f, 0.97f, 0.97f));
        const float x0 = -kSpan + static_cast<float>(i);
        Slab(b, {x0, 6.f + static_cast<float>(row) * 0.75f, -0.1f}, {x0 + 1.f, 6.75f + static_cast<float>(row) * 0.75f, 0.1f});
      }
    }
    for (int i = 0; i < 24; ++i) {
      b.SetColor(i % 2 == 0 ? Rgb(0.05f, 0.05f, 0.05f) : Rgb(0.97f, 0.97f, 0.97f));
      const float x0 = -12.f + static_cast<float>(i);
      Ground(b, x0, -0.5f, x0 + 1.f, 0.5f, 0.015f - 0.2f);
    }
  });
  AddMesh(line, "gantry", gantry, LitMat());
  auto* par = line->AddComponent<FinishLinePar>();
  for (float x : {-10.5f, 10.5f}) {
    GameObject* burst = engine::CreateObject("confetti", line);
    burst->transform.localPosition = {x, 7.5f, 0.f};
    auto* ps = burst->AddComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    ps->looping = false;
    ps->duration = 0.1f;
    // With no steady emission and playOnAwake off, nothing appears until Play is called, which
    // then releases one burst of 120; the pool of 160 has room for it.
    ps->emissionRate = 0.f;
    ps->burstOnPlay = 120;
    ps->startSpeed = 9.f;
    ps->spread = 50.f;
    // Tilts each burst inwards: the one at x = 10.5 points to -0.525 in X, so the confetti falls
    // over the road.
    ps->direction = {-x * 0.05f, 1.f, 0.f};
    ps->gravity = {0.f, -6.f, 0.f};
    ps->drag = 0.8f;
    ps->startLifetime = 2.5f;
    ps->startSize = 0.18f;
    ps->endSize = 0.14f;
    ps->colorRandom = {0.5f, 0.5f, 0.5f, 0.f};
    ps->startColor = {0.6f, 0.6f, 0.6f, 1.f};
    ps->SetMaxParticles(160);
    par->par.push_back(ps);
  }
  // The trigger is 26 m wide, more than the 22 m between the posts, and only 1 m deep along the
  // road.
  line->AddComponent<engine::TriggerVolume>()->SetBox({26.f, 6.f, 1.f}, {0.f, 3.f, 0.f});
  // Comes last, so the components wake with their values set and the list of bursts filled.
  line->SetActive(true);
  return line;
}
