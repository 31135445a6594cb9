// The first-person bike: what the rider sees from the saddle, built from the mesh kit. Each family
// has its own bars, tank, fairing and cluster; the paint comes from the model.
#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "bike/BikeCockpit.h"
#include "bike/BikePrefab.h"
#include "bike/MotorMover.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Resources.h"

namespace {

using engine::GameObject;
using engine::MaterialPtr;
using engine::MeshBuilder;
using glm::vec2;
using glm::vec3;
using glm::vec4;

constexpr float kPi = 3.14159265f;

// Where a family's parts sit, in the bike's frame (metres; x right, y up, z forward).
struct Layout {
  float barY = 0.98f, barZ = 0.45f;        // top of the steering head
  float gripX = 0.37f, gripY = 0, gripZ = 0;  // grip centre relative to the steering head
  float riser = 0.04f;
  bool clusterOnBars = true;
  vec3 cluster{0.f, 1.04f, 0.52f};         // cluster centre (relative to the steering head when on the bars)
  float clusterTilt = 35;                  // degrees back from upright
  float tankTop = 0.9f, tankFront = 0.38f, tankBack = -0.05f, tankWidth = 0.4f;
  bool fairing = false;
  float screenTop = 0, screenZ = 0.75f;
  bool roundLamp = false;
  bool apron = false;
  bool handguards = false;
  vec3 mirror{0.32f, 0.2f, 0.02f};  // relative to the steering head (bar mirrors) or absolute (fairing)
  bool mirrorsOnBars = true;
};

Layout LayoutFor(BikeFamily f) {
  Layout l;
  switch (f) {
    case BikeFamily::Scooter:
      l.barY = 1.0f; l.gripX = 0.33f; l.gripZ = -0.02f; l.riser = 0.06f;
      l.cluster = {0.f, 0.13f, 0.03f}; l.clusterTilt = 50;
      l.tankTop = 0.55f; l.tankFront = 0.3f; l.tankBack = -0.2f; l.tankWidth = 0.3f;
      l.apron = true;
      l.mirror = {0.27f, 0.25f, 0.02f};
      break;
    case BikeFamily::Classic:
      l.barY = 1.02f; l.barZ = 0.44f; l.gripX = 0.36f; l.gripZ = -0.07f; l.gripY = 0.02f;
      l.cluster = {0.f, 0.09f, 0.06f}; l.clusterTilt = 30;
      l.tankTop = 0.88f; l.tankWidth = 0.36f;
      l.roundLamp = true;
      break;
    case BikeFamily::Naked:
      l.gripX = 0.38f; l.gripZ = -0.03f;
      l.cluster = {0.f, 0.08f, 0.06f};
      l.tankTop = 0.92f; l.tankWidth = 0.44f;
      break;
    case BikeFamily::Sport:
      l.barY = 0.9f; l.barZ = 0.48f; l.gripX = 0.31f; l.gripY = -0.03f; l.gripZ = -0.04f; l.riser = 0;
      l.clusterOnBars = false; l.cluster = {0.f, 1.0f, 0.64f}; l.clusterTilt = 55;
      l.tankTop = 0.91f; l.tankFront = 0.42f; l.tankWidth = 0.42f;
      l.fairing = true; l.screenTop = 1.14f; l.screenZ = 0.82f;
      l.mirror = {0.36f, 1.02f, 0.72f}; l.mirrorsOnBars = false;
      break;
    case BikeFamily::Superbike:
      l.barY = 0.86f; l.barZ = 0.5f; l.gripX = 0.3f; l.gripY = -0.04f; l.gripZ = -0.05f; l.riser = 0;
      l.clusterOnBars = false; l.cluster = {0.f, 0.98f, 0.66f}; l.clusterTilt = 60;
      l.tankTop = 0.9f; l.tankFront = 0.44f; l.tankWidth = 0.44f;
      l.fairing = true; l.screenTop = 1.1f; l.screenZ = 0.85f;
      l.mirror = {0.35f, 0.99f, 0.74f}; l.mirrorsOnBars = false;
      break;
    case BikeFamily::Cruiser:
      l.barY = 0.95f; l.barZ = 0.5f; l.gripX = 0.42f; l.gripY = 0.f; l.gripZ = -0.14f; l.riser = 0.08f;
      l.clusterOnBars = false; l.cluster = {0.f, 0.9f, 0.2f}; l.clusterTilt = 70;
      l.tankTop = 0.87f; l.tankFront = 0.4f; l.tankBack = -0.1f; l.tankWidth = 0.46f;
      l.roundLamp = true;
      l.mirror = {0.36f, 0.3f, -0.08f};
      break;
    case BikeFamily::Adventure:
      l.barY = 1.05f; l.barZ = 0.42f; l.gripX = 0.41f; l.gripZ = -0.03f;
      l.clusterOnBars = false; l.cluster = {0.f, 1.12f, 0.6f}; l.clusterTilt = 25;
      l.tankTop = 0.98f; l.tankWidth = 0.48f;
      l.fairing = true; l.screenTop = 1.42f; l.screenZ = 0.72f;
      l.handguards = true;
      l.mirror = {0.36f, 0.22f, 0.04f};
      break;
  }
  return l;
}

MaterialPtr LitMaterial(const std::string& name, float specular = 0) {
  auto m = std::make_shared<engine::Material>(name, engine::ShaderKind::Lit);
  if (specular > 0) m->SetFloat("_Specular", specular);
  return m;
}

struct Materials {
  MaterialPtr body = LitMaterial("BikeBody", 0.35f);
  MaterialPtr chrome = LitMaterial("BikeChrome", 0.9f);
  MaterialPtr mirror = [] {
    auto m = LitMaterial("Bike_Mirror", 0.8f);
    m->SetFloat("_FresnelPower", 3);
    m->SetColor("_FresnelColor", {0.75f, 0.85f, 1.f, 1.f});
    return m;
  }();
  MaterialPtr screen = [] {
    auto m = std::make_shared<engine::Material>("BikeScreen", engine::ShaderKind::Lit, engine::BlendMode::Transparent);
    m->SetColor({0.55f, 0.65f, 0.75f, 0.3f});
    m->doubleSided = true;
    return m;
  }();
  MaterialPtr glow = [] {
    auto m = std::make_shared<engine::Material>("BikeGlow", engine::ShaderKind::Unlit);
    m->fog = false;
    return m;
  }();
};

const Materials& Shared() {
  static const Materials m;
  return m;
}

// The glove of the rider's chosen design, as the resource the garage also shows.
MaterialPtr GloveMaterial() {
  RegisterGloveMaterials();
  const std::string path = "_GloveMats/GloveMat" + std::to_string(Globals::selectedGloveIndex + 1);
  if (auto m = engine::Resources::Load<engine::Material>(path)) return m;
  engine::Log::Warn("no glove material at \"{}\"; using the first glove", path);
  return engine::Resources::Load<engine::Material>("_GloveMats/GloveMat1");
}

glm::mat4 Place(const vec3& pos, const vec3& eulerDegrees = vec3(0.f), const vec3& scale = vec3(1.f)) {
  glm::mat4 m = glm::translate(glm::mat4(1.f), pos);
  m = glm::rotate(m, glm::radians(eulerDegrees.y), {0, 1, 0});
  m = glm::rotate(m, glm::radians(eulerDegrees.x), {1, 0, 0});
  m = glm::rotate(m, glm::radians(eulerDegrees.z), {0, 0, 1});
  return glm::scale(m, scale);
}

std::vector<vec2> Circle(float r, int sides) {
  std::vector<vec2> p;
  for (int i = 0; i < sides; ++i) {
    const float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

void Tube(MeshBuilder& b, const std::vector<vec3>& path, float r, int sides = 8) { b.Extrude(Circle(r, sides), path, true); }

GameObject* Part(const char* name, GameObject& parent, const engine::MeshPtr& mesh, const MaterialPtr& material,
                 const vec3& pos = vec3(0.f), const vec3& euler = vec3(0.f)) {
  GameObject* o = engine::CreateObject(name, &parent);
  o->transform.localPosition = pos;
  o->transform.SetLocalEulerAngles(euler);
  o->AddComponent<engine::MeshRenderer>(mesh, material);
  return o;
}

vec4 Shade(const vec3& c, float k) { return vec4(glm::clamp(c * k, vec3(0.f), vec3(1.f)), 1.f); }

// Bars, grips, levers and (on naked bikes) the mirrors, around the steering head at the origin.
engine::MeshPtr BarsMesh(const Layout& l, BikeFamily f, const vec3& paint) {
  MeshBuilder b;
  const vec4 black{0.06f, 0.06f, 0.07f, 1.f}, metal{0.55f, 0.56f, 0.6f, 1.f}, rubber{0.1f, 0.1f, 0.11f, 1.f};
  const bool chrome = f == BikeFamily::Classic || f == BikeFamily::Cruiser;
  const vec4 barColor = chrome ? vec4(0.85f, 0.86f, 0.9f, 1.f) : black;
  for (float s : {-1.f, 1.f}) {
    b.SetColor(barColor);
    const vec3 grip{s * l.gripX, l.gripY + l.riser, l.gripZ};
    if (l.riser > 0) {
      // Risers up from the clamp, then the bar out and back to the grip.
      Tube(b, {{s * 0.06f, 0, 0}, {s * 0.06f, l.riser, 0.f}}, 0.016f);
      Tube(b, {{0, l.riser, 0}, {s * 0.12f, l.riser, 0.f}, {s * (l.gripX - 0.12f), l.riser + l.gripY * 0.6f, l.gripZ * 0.6f},
               {s * (l.gripX - 0.06f), grip.y, grip.z}},
           0.012f);
    } else {
      // Clip-ons: a short bar from the fork top outward and a little down.
      Tube(b, {{s * 0.1f, 0, 0.02f}, {s * (l.gripX - 0.06f), grip.y, grip.z}}, 0.012f);
      b.SetColor(metal);
      b.Cylinder({s * 0.1f, -0.06f, 0.02f}, 0.028f, 0.09f, 10);
    }
    // The grip, the bar-end and the lever in front of it.
    b.SetColor(rubber);
    Tube(b, {{s * (l.gripX - 0.07f), grip.y, grip.z}, {s * (l.gripX + 0.06f), grip.y, grip.z}}, 0.017f, 10);
    b.SetColor(metal);
    Tube(b, {{s * (l.gripX + 0.06f), grip.y, grip.z}, {s * (l.gripX + 0.075f), grip.y, grip.z}}, 0.02f, 10);
    Tube(b, {{s * (l.gripX - 0.08f), grip.y + 0.01f, grip.z + 0.03f}, {s * (l.gripX - 0.02f), grip.y + 0.01f, grip.z + 0.07f},
             {s * (l.gripX + 0.05f), grip.y, grip.z + 0.065f}},
         0.006f, 6);
    b.SetColor(black);
    b.Box({s * (l.gripX - 0.1f), grip.y + 0.005f, grip.z + 0.005f}, {0.05f, 0.045f, 0.05f});  // switch block
    if (l.handguards) {
      b.SetColor(Shade(paint, 0.9f));
      b.Quad({s * (l.gripX - 0.02f), grip.y - 0.04f, grip.z + 0.09f}, {s * (l.gripX + 0.09f), grip.y - 0.04f, grip.z + 0.07f},
             {s * (l.gripX + 0.09f), grip.y + 0.06f, grip.z + 0.05f}, {s * (l.gripX - 0.02f), grip.y + 0.06f, grip.z + 0.08f},
             {0, 0, 1});
    }
  }
  // The top clamp between the forks.
  b.SetColor(vec4(0.16f, 0.16f, 0.18f, 1.f));
  b.Box({0, -0.01f, 0.01f}, {0.24f, 0.02f, 0.06f});
  if (f == BikeFamily::Scooter) {
    // The bars are enclosed in a cover in the body colour.
    b.SetColor(Shade(paint, 1.f));
    b.Box({0, l.riser + 0.02f, 0.02f}, {0.44f, 0.05f, 0.12f});
    b.Box({0, l.riser + 0.06f, 0.04f}, {0.16f, 0.05f, 0.09f});
  }
  return b.Build("Bars");
}

engine::MeshPtr MirrorMesh(const Layout& l, bool glass) {
  MeshBuilder b;
  for (float s : {-1.f, 1.f}) {
    const vec3 m{s * l.mirror.x, l.mirror.y, l.mirror.z};
    if (!glass) {
      b.SetColor(vec4(0.06f, 0.06f, 0.07f, 1.f));
      if (l.mirrorsOnBars) Tube(b, {{s * (l.mirror.x - 0.1f), 0.04f, -0.01f}, {m.x, m.y - 0.03f, m.z}}, 0.006f, 6);
      b.SetTransform(Place(m + vec3(0, 0, 0.012f), {0, 0, 0}, {1, 0.62f, 0.3f}));
      b.Sphere({0, 0, 0}, 0.06f, 10, 6);
      b.ResetTransform();
    } else {
      b.SetColor(vec4(0.55f, 0.62f, 0.72f, 1.f));
      b.SetTransform(Place(m - vec3(0, 0, 0.008f), {0, 0, 0}, {1, 0.6f, 1}));
      std::vector<vec3> rim;
      const auto c = Circle(0.055f, 14);
      for (size_t i = 0; i < c.size(); ++i) {
        const vec2 p0 = c[i], p1 = c[(i + 1) % c.size()];
        b.Triangle({0, 0, 0}, {p1.x, p1.y, 0}, {p0.x, p0.y, 0});
      }
      b.ResetTransform();
    }
  }
  return b.Build(glass ? "MirrorGlass" : "MirrorShells");
}

// The gloved right hand closed round its grip: a rounded fist, knuckles, thumb and cuff.
engine::MeshPtr HandMesh(const Layout& l, bool left) {
  MeshBuilder b;
  const glm::mat4 side = left ? glm::scale(glm::mat4(1.f), {-1, 1, 1}) : glm::mat4(1.f);
  const vec3 grip{l.gripX, l.gripY + l.riser, l.gripZ};
  b.SetColor(vec4(1.f));
  b.SetTransform(side * Place(grip + vec3(-0.005f, 0.012f, -0.004f), {12, 0, 0}, {1.25f, 0.85f, 1.f}));
  b.Sphere({0, 0, 0}, 0.045f, 12, 8);
  b.SetColor(vec4(0.55f, 0.55f, 0.58f, 1.f));  // a knuckle guard
  b.SetTransform(side * Place(grip + vec3(-0.005f, 0.045f, 0.012f), {25, 0, 0}));
  b.Box({0, 0, 0}, {0.075f, 0.012f, 0.035f});
  b.SetColor(vec4(1.f));
  b.SetTransform(side);
  Tube(b, {{grip.x - 0.045f, grip.y + 0.02f, grip.z - 0.03f}, {grip.x - 0.065f, grip.y + 0.018f, grip.z + 0.005f},
           {grip.x - 0.06f, grip.y + 0.005f, grip.z + 0.028f}},
       0.012f, 6);
  b.SetColor(vec4(0.3f, 0.3f, 0.33f, 1.f));
  Tube(b, {{grip.x - 0.005f, grip.y + 0.018f, grip.z - 0.045f}, {grip.x - 0.015f, grip.y + 0.02f, grip.z - 0.1f}}, 0.036f,
       10);
  return b.Build(left ? "LeftHand" : "RightHand");
}

engine::MeshPtr SleeveMesh(const Layout& l, bool left) {
  MeshBuilder b;
  if (left) b.SetTransform(glm::scale(glm::mat4(1.f), {-1, 1, 1}));
  const vec3 grip{l.gripX, l.gripY + l.riser, l.gripZ};
  b.SetColor(vec4(0.2f, 0.23f, 0.3f, 1.f));
  Tube(b, {{grip.x - 0.015f, grip.y + 0.02f, grip.z - 0.095f}, {grip.x - 0.02f, grip.y - 0.01f, grip.z - 0.25f},
           {grip.x, grip.y - 0.06f, grip.z - 0.36f}},
       0.038f, 10);
  return b.Build(left ? "LeftSleeve" : "RightSleeve");
}

// The fixed body: tank, fork tops, headlamp, fairing and screen frame, scooter apron.
engine::MeshPtr BodyMesh(const Layout& l, BikeFamily f, const vec3& paint) {
  MeshBuilder b;
  const vec4 body = Shade(paint, 1.f), dark{0.07f, 0.07f, 0.08f, 1.f}, metal{0.6f, 0.61f, 0.65f, 1.f};
  // Tank: a tapered shell from the seat forward to the steering head.
  if (f != BikeFamily::Scooter) {
    const float w = l.tankWidth * 0.5f;
    const std::vector<vec2> section = {{-w, -0.16f}, {w, -0.16f}, {w * 0.95f, -0.05f}, {w * 0.72f, 0.02f},
                                       {w * 0.3f, 0.045f}, {-w * 0.3f, 0.045f}, {-w * 0.72f, 0.02f}, {-w * 0.95f, -0.05f}};
    b.SetColor(body);
    std::vector<vec3> path;
    for (int i = 0; i <= 6; ++i) {
      const float t = static_cast<float>(i) / 6.f;
      const float z = l.tankBack + (l.tankFront - l.tankBack) * t;
      const float rise = 0.03f * std::sin(t * kPi);  // a gentle hump
      path.push_back({0, l.tankTop - 0.045f + rise - 0.05f * t * t, z});
    }
    b.Extrude(section, path, true);
    // The filler cap and a knee-pad stripe.
    b.SetColor(metal);
    const float capZ = l.clusterOnBars || l.fairing ? (l.tankBack + l.tankFront) * 0.45f : l.tankBack + 0.12f;
    b.Cylinder({0, l.tankTop + 0.02f, capZ}, 0.035f, 0.012f, 14);
    b.SetColor(Shade(paint, 0.55f));
    b.Box({0, l.tankTop + 0.03f, l.tankBack + 0.06f}, {0.05f, 0.01f, 0.12f});
  } else {
    // Scooter: a floorboard and the apron behind the front wheel.
    b.SetColor(dark);
    b.Box({0, 0.36f, 0.05f}, {0.36f, 0.03f, 0.5f});
    b.SetColor(body);
    b.Quad({-0.26f, 0.38f, 0.42f}, {0.26f, 0.38f, 0.42f}, {0.2f, 0.9f, 0.5f}, {-0.2f, 0.9f, 0.5f}, {0, 0.2f, -1});
    b.SetColor(Shade(paint, 0.8f));
    b.Box({0, 0.9f, 0.52f}, {0.4f, 0.03f, 0.06f});  // the shield's top edge
  }
  if (f != BikeFamily::Scooter) {
    // Fork tops below the steering head.
    b.SetColor(vec4(0.22f, 0.22f, 0.24f, 1.f));
    for (float s : {-1.f, 1.f}) b.Cylinder({s * 0.1f, l.barY - 0.25f, l.barZ + 0.04f}, 0.022f, 0.22f, 10);
  }
  if (l.roundLamp) {
    // A chrome headlamp shell ahead of the bars.
    b.SetColor(vec4(0.85f, 0.86f, 0.9f, 1.f));
    b.SetTransform(Place({0, l.barY - 0.1f, l.barZ + 0.22f}, {0, 0, 0}, {1, 1, 0.8f}));
    b.Sphere({0, 0, 0}, 0.11f, 14, 8);
    b.ResetTransform();
  }
  if (l.fairing) {
    // The upper fairing: two side panels and a nose, the screen's frame.
    b.SetColor(body);
    const float top = l.screenTop - 0.18f;
    for (float s : {-1.f, 1.f}) {
      b.Quad({s * 0.36f, l.barY - 0.15f, l.barZ + 0.05f}, {s * 0.3f, top - 0.02f, l.screenZ - 0.1f},
             {s * 0.12f, top, l.screenZ}, {s * 0.16f, l.barY - 0.2f, l.screenZ + 0.05f}, {s, 0.3f, 0.2f});
      b.Quad({s * 0.36f, l.barY - 0.15f, l.barZ + 0.05f}, {s * 0.3f, top - 0.02f, l.screenZ - 0.1f},
             {s * 0.12f, top, l.screenZ}, {s * 0.16f, l.barY - 0.2f, l.screenZ + 0.05f}, {-s, -0.3f, -0.2f});
    }
    b.SetColor(dark);
    b.Quad({-0.3f, top - 0.02f, l.screenZ - 0.1f}, {0.3f, top - 0.02f, l.screenZ - 0.1f},
           {0.16f, l.barY - 0.2f, l.screenZ + 0.05f}, {-0.16f, l.barY - 0.2f, l.screenZ + 0.05f}, {0, 0.5f, -1});
  }
  return b.Build("Body");
}

engine::MeshPtr ScreenMesh(const Layout& l) {
  MeshBuilder b;
  b.SetColor(vec4(1.f));
  const float bottom = l.screenTop - 0.2f;
  b.Quad({-0.28f, bottom, l.screenZ - 0.1f}, {0.28f, bottom, l.screenZ - 0.1f}, {0.14f, l.screenTop, l.screenZ + 0.02f},
         {-0.14f, l.screenTop, l.screenZ + 0.02f}, {0, 0.4f, -1});
  return b.Build("Screen");
}

// A dial face (radius r) with ticks from the zero angle to the max angle, in the cluster's frame
// (x to the rider's right, y up, facing −z).
void Dial(MeshBuilder& b, const vec3& centre, float r, float angleAtZero, float angleAtMax, int ticks, const vec4& face,
          const vec4& tick) {
  b.SetColor(vec4(0.05f, 0.05f, 0.06f, 1.f));
  b.SetTransform(Place(centre + vec3(0, 0, 0.012f), {90, 0, 0}));
  b.Cylinder({0, 0, 0}, r * 1.12f, 0.02f, 20);
  b.ResetTransform();
  b.SetColor(face);
  const auto c = Circle(r, 24);
  for (size_t i = 0; i < c.size(); ++i) {
    const vec2 p0 = c[i], p1 = c[(i + 1) % c.size()];
    b.Triangle(centre, centre + vec3(p1, 0), centre + vec3(p0, 0));
  }
  b.SetColor(tick);
  for (int i = 0; i <= ticks; ++i) {
    const float a = glm::radians(angleAtZero + (angleAtMax - angleAtZero) * static_cast<float>(i) / static_cast<float>(ticks));
    const vec2 dir{-std::sin(a), std::cos(a)};
    const float len = i % 2 == 0 ? 0.22f : 0.12f;
    const vec3 mid = centre + vec3(dir * r * (1.f - len * 0.5f - 0.04f), -0.002f);
    b.SetTransform(Place(mid, {0, 0, glm::degrees(std::atan2(dir.y, dir.x)) - 90.f}));
    b.Box({0, 0, 0}, {r * 0.04f, r * len, 0.002f});
    b.ResetTransform();
  }
}

GameObject* Needle(GameObject& cluster, const vec3& centre, float r, const char* name) {
  MeshBuilder b;
  b.SetColor(vec4(1.f, 0.35f, 0.1f, 1.f));
  b.Box({0, r * 0.35f, 0}, {r * 0.06f, r * 0.9f, 0.003f});
  b.SetColor(vec4(0.1f, 0.1f, 0.1f, 1.f));
  b.Cylinder({0, 0, -0.004f}, r * 0.1f, 0.006f, 10);
  static const MaterialPtr needleMaterial = [] {
    auto m = std::make_shared<engine::Material>("Needle", engine::ShaderKind::Unlit);
    return m;
  }();
  GameObject* pivot = engine::CreateObject(name, &cluster);
  pivot->transform.localPosition = centre - vec3(0, 0, 0.006f);
  GameObject* mesh = engine::CreateObject("NeedleMesh", pivot);
  mesh->transform.SetLocalEulerAngles({0, 180, 0});  // the needle's own frame faces the rider
  mesh->AddComponent<engine::MeshRenderer>(b.Build(name), needleMaterial);
  return pivot;
}

BikeCockpit::Readout Digits(GameObject& cluster, const vec3& rightmostCentre, float height, int count,
                            const MaterialPtr& material) {
  BikeCockpit::Readout r;
  for (int i = 0; i < count; ++i) {
    GameObject* d = engine::CreateObject("Digit", &cluster);
    d->transform.localPosition = rightmostCentre - vec3(height * 0.75f * static_cast<float>(count - 1 - i), 0, 0.004f);
    d->transform.localScale = vec3(height, height, 1.f);
    r.digits.push_back(d->AddComponent<engine::MeshRenderer>(BikeCockpit::DigitMeshes()[10], material));
  }
  return r;
}

void BuildCluster(const BikeModel& model, GameObject& cluster, BikeCockpit& cockpit) {
  const InstrumentCluster& c = model.cluster;
  const bool night = GameStateManager::timeOfDay != TimeOfDay::Noon;  // a backlit panel after dusk
  auto display = std::make_shared<engine::Material>("Display", engine::ShaderKind::Unlit);
  display->fog = false;
  cockpit.displayMaterial = display;
  const vec4 face{0.92f, 0.92f, 0.88f, 1.f}, tick{0.08f, 0.08f, 0.08f, 1.f};

  MeshBuilder b;
  // The housing and an LCD panel behind the digital read-outs.
  b.SetColor(vec4(0.07f, 0.07f, 0.08f, 1.f));
  const float width = c.style == ClusterStyle::AnalogSpeed ? 0.13f : 0.24f;
  b.Box({0, 0, 0.03f}, {width + 0.03f, 0.13f, 0.05f});
  if (c.style == ClusterStyle::Digital) {
    b.SetColor(night ? vec4(0.03f, 0.05f, 0.08f, 1.f) : vec4(0.55f, 0.62f, 0.55f, 1.f));
    b.Quad({-0.11f, -0.055f, 0.004f}, {0.11f, -0.055f, 0.004f}, {0.11f, 0.055f, 0.004f}, {-0.11f, 0.055f, 0.004f},
           {0, 0, -1});
  }
  const float r = 0.052f;
  switch (c.style) {
    case ClusterStyle::AnalogBoth:
      Dial(b, {-0.06f, 0, 0}, r, c.analogSpeedIndicatorAngleAtZero, c.analogSpeedIndicatorAngleAtMax, 12, face, tick);
      Dial(b, {0.06f, 0, 0}, r, c.analogRpmIndicatorAngleAtZero, c.analogRpmIndicatorAngleAtMax, 14, face, tick);
      cockpit.speedNeedle = Needle(cluster, {-0.06f, 0, 0}, r, "SpeedNeedle");
      cockpit.rpmNeedle = Needle(cluster, {0.06f, 0, 0}, r, "RpmNeedle");
      cockpit.gearDigit = Digits(cluster, {0, -0.045f, 0}, 0.02f, 1, display);
      break;
    case ClusterStyle::AnalogRpm:
      Dial(b, {-0.04f, 0, 0}, r * 1.1f, c.analogRpmIndicatorAngleAtZero, c.analogRpmIndicatorAngleAtMax, 14, face, tick);
      cockpit.rpmNeedle = Needle(cluster, {-0.04f, 0, 0}, r * 1.1f, "RpmNeedle");
      b.SetColor(night ? vec4(0.03f, 0.05f, 0.08f, 1.f) : vec4(0.55f, 0.62f, 0.55f, 1.f));
      b.Quad({0.03f, -0.045f, 0.004f}, {0.11f, -0.045f, 0.004f}, {0.11f, 0.045f, 0.004f}, {0.03f, 0.045f, 0.004f},
             {0, 0, -1});
      cockpit.speedDigits = Digits(cluster, {0.095f, 0.015f, 0}, 0.026f, 3, display);
      cockpit.gearDigit = Digits(cluster, {0.095f, -0.025f, 0}, 0.018f, 1, display);
      break;
    case ClusterStyle::Digital: {
      cockpit.speedDigits = Digits(cluster, {0.03f, 0.0f, 0}, 0.04f, 3, display);
      cockpit.gearDigit = Digits(cluster, {0.09f, 0.0f, 0}, 0.035f, 1, display);
      cockpit.rpmDigits = Digits(cluster, {0.085f, -0.04f, 0}, 0.012f, 5, display);
      MeshBuilder seg;
      seg.SetColor(vec4(1.f));
      seg.Box({0, 0, 0}, {0.008f, 0.012f, 0.002f});
      const engine::MeshPtr segment = seg.Build("RpmSegment");
      for (int i = 0; i < 20; ++i) {
        GameObject* s = engine::CreateObject("RpmBar", &cluster);
        const float t = static_cast<float>(i) / 19.f;
        s->transform.localPosition = {-0.1f + 0.2f * t, 0.04f + 0.004f * t, -0.002f};
        auto* mr = s->AddComponent<engine::MeshRenderer>(segment, display);
        if (i >= 16) mr->tint = vec4(1.f, 0.25f, 0.15f, 1.f);  // the red zone
        cockpit.rpmBar.push_back(mr);
      }
      break;
    }
    case ClusterStyle::AnalogSpeed:
      Dial(b, {0, 0.005f, 0}, r * 1.05f, c.analogSpeedIndicatorAngleAtZero, c.analogSpeedIndicatorAngleAtMax, 12, face,
           tick);
      cockpit.speedNeedle = Needle(cluster, {0, 0.005f, 0}, r * 1.05f, "SpeedNeedle");
      cockpit.gearDigit = Digits(cluster, {0, -0.03f, 0}, 0.016f, 1, display);
      break;
  }
  // Warning lights along the top: indicators, neutral, beam.
  b.SetColor(vec4(0.1f, 0.5f, 0.15f, 1.f));
  b.Box({-width * 0.5f + 0.01f, 0.058f, -0.001f}, {0.01f, 0.008f, 0.002f});
  b.Box({width * 0.5f - 0.01f, 0.058f, -0.001f}, {0.01f, 0.008f, 0.002f});
  b.SetColor(vec4(0.15f, 0.3f, 0.8f, 1.f));
  b.Box({0, 0.058f, -0.001f}, {0.01f, 0.008f, 0.002f});
  cluster.AddComponent<engine::MeshRenderer>(b.Build("Cluster"), Shared().body);
}

}  // namespace

void RegisterGloveMaterials() {
  if (engine::Resources::Load<engine::Material>("_GloveMats/GloveMat10")) return;
  static const vec4 kGloves[10] = {{0.24f, 0.24f, 0.27f, 1}, {0.7f, 0.1f, 0.08f, 1}, {0.1f, 0.25f, 0.7f, 1},
                                   {0.95f, 0.95f, 0.95f, 1}, {0.1f, 0.5f, 0.2f, 1}, {0.95f, 0.6f, 0.05f, 1},
                                   {0.45f, 0.3f, 0.18f, 1},  {0.55f, 0.1f, 0.6f, 1}, {0.9f, 0.85f, 0.1f, 1},
                                   {0.2f, 0.75f, 0.8f, 1}};
  for (int i = 0; i < 10; ++i) {
    const std::string path = "_GloveMats/GloveMat" + std::to_string(i + 1);
    if (engine::Resources::Load<engine::Material>(path)) continue;
    auto m = std::make_shared<engine::Material>("GloveMat" + std::to_string(i + 1), engine::ShaderKind::Lit);
    m->SetColor(kGloves[i]);
    m->SetFloat("_Specular", 0.15f);
    engine::Resources::Register<engine::Material>(path, m);
  }
}

void BuildBikeArt(const BikeModel& model, GameObject& modelRoot, GameObject& handlebar) {
  const Layout l = LayoutFor(model.family);
  const Materials& mats = Shared();
  handlebar.transform.localPosition = {0, l.barY, l.barZ};

  Part("Body", modelRoot, BodyMesh(l, model.family, model.paint), mats.body);
  if (l.fairing) Part("Screen", modelRoot, ScreenMesh(l), mats.screen);
  Part("Bars", handlebar, BarsMesh(l, model.family, model.paint), mats.body);

  GameObject& mirrorParent = l.mirrorsOnBars ? handlebar : modelRoot;
  Part("Mirrors", mirrorParent, MirrorMesh(l, false), mats.body);
  Part("MirrorGlass", mirrorParent, MirrorMesh(l, true), mats.mirror);

  const MaterialPtr glove = GloveMaterial();
  Part("RightHand", handlebar, HandMesh(l, false), glove);
  Part("LeftHand", handlebar, HandMesh(l, true), glove);
  Part("RightSleeve", handlebar, SleeveMesh(l, false), mats.body);
  Part("LeftSleeve", handlebar, SleeveMesh(l, true), mats.body);

  // The cockpit lives on the bike's root so it keeps reading while the model blinks.
  GameObject* root = modelRoot.Root();
  auto* cockpit = root->AddComponent<BikeCockpit>();
  GameObject* cluster = engine::CreateObject("Cluster", l.clusterOnBars ? &handlebar : &modelRoot);
  cluster->transform.localPosition = l.cluster;
  cluster->transform.SetLocalEulerAngles({l.clusterTilt, 0, 0});  // face tipped up toward the eye
  BuildCluster(model, *cluster, *cockpit);

  if (l.roundLamp || l.fairing || model.family == BikeFamily::Naked || model.family == BikeFamily::Scooter) {
    GameObject* lamp = engine::CreateObject("Headlight", &modelRoot);
    lamp->transform.localPosition = {0, 0.85f, 1.0f};
    lamp->transform.SetLocalEulerAngles({6, 0, 0});
    auto* light = lamp->AddComponent<engine::Light>();
    light->type = engine::LightType::Spot;
    light->color = {1.f, 0.95f, 0.85f, 1.f};
    light->intensity = 2.2f;
    light->range = 70;
    light->spotAngle = 55;
    if (auto* mover = root->GetComponent<MotorMover>()) {
      mover->spotLight = lamp;
      mover->spotLightScript = light;
    }
  }
}

void BuildHeadArt(GameObject& center) {
  MeshBuilder b;
  b.SetColor(vec4(0.85f, 0.12f, 0.1f, 1.f));
  b.Sphere({0, 0, 0}, 0.15f, 12, 8);
  b.SetColor(vec4(0.05f, 0.05f, 0.08f, 1.f));
  b.SetTransform(Place({0, 0.01f, 0.1f}, {0, 0, 0}, {1, 0.55f, 0.6f}));
  b.Sphere({0, 0, 0}, 0.11f, 10, 6);
  b.ResetTransform();
  center.AddComponent<engine::MeshRenderer>(b.Build("Helmet"), Shared().body);
}
