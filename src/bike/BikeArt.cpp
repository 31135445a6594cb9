// The first-person bike: what the rider sees from the saddle, built from the mesh kit. Each family
// has its own bars, tank, fairing or cowl, lamp and cluster; the paint comes from the model. The
// whole cockpit is placed so that it fills about the lower third of the view from the model's head
// anchor, leaving the road and the traffic ahead in sight.
//
// Frames: the bike's (x right, y up, z forward, metres). The cluster's frame has x to the rider's
// right, y up, and its face toward −z (the rider), tipped back toward the eye.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "bike/BikeCockpit.h"
#include "bike/BikePrefab.h"
#include "bike/MotorMover.h"
#include "bike/RiderRig.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Animator.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Resources.h"

namespace {

using engine::GameObject;
using engine::MaterialPtr;
using engine::MeshBuilder;
using engine::MeshPtr;
using glm::vec2;
using glm::vec3;
using glm::vec4;

constexpr float kPi = 3.14159265f;
// Where the grips sit on screen, as a fraction of the view's half-height below its centre (−1 is
// the bottom edge): low in the corners, with the hands in view.
constexpr float kGripNdc = -0.7f;
constexpr float kRideFov = 62.7f;  // degrees: the view at about 200 km/h

// ---------------------------------------------------------------- colours and materials

vec4 Rgb(float r, float g, float b) { return {r, g, b, 1.f}; }
vec4 Shade(const vec3& c, float k) { return vec4(glm::clamp(c * k, vec3(0.f), vec3(1.f)), 1.f); }
vec4 Mix(const vec4& a, const vec4& b, float t) { return a + (b - a) * t; }
float Luma(const vec3& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

const vec4 kBlack = Rgb(0.045f, 0.045f, 0.05f);
const vec4 kSatin = Rgb(0.13f, 0.13f, 0.145f);
const vec4 kRubber = Rgb(0.08f, 0.08f, 0.085f);
const vec4 kAlloy = Rgb(0.62f, 0.63f, 0.66f);
const vec4 kChrome = Rgb(0.74f, 0.76f, 0.8f);
const vec4 kGold = Rgb(0.85f, 0.62f, 0.2f);

MaterialPtr Lit(const std::string& name, float specular = 0.f) {
  auto m = std::make_shared<engine::Material>(name, engine::ShaderKind::Lit);
  if (specular > 0) m->SetFloat("_Specular", specular);
  return m;
}

MaterialPtr Unlit(const std::string& name, const vec4& color = vec4(1.f)) {
  auto m = std::make_shared<engine::Material>(name, engine::ShaderKind::Unlit);
  m->SetColor(color);
  m->fog = false;
  return m;
}

// One bike's materials: its own instances, because the night swaps and the tunnel fades edit
// some of them while riding.
struct Materials {
  MaterialPtr paint, trim, chrome, glove, jacket;
  MaterialPtr screen;
  MaterialPtr mirror, mirrorNight;          // "_Mirror": tinted by the weather, dimmed in tunnels
  MaterialPtr dialFace, dialFaceLit;        // dial faces with ticks and numerals
  MaterialPtr lcd, lcdLit;                  // panels behind the digital read-outs
  MaterialPtr lampLens, lampLensLit;        // the headlamp glass
  MaterialPtr needle, display;
};

Materials MakeMaterials(const BikeModel& model) {
  Materials m;
  m.paint = Lit("BikePaint", 0.6f);
  // A soft sheen where the paint turns away from the eye, the clear coat's highlight.
  m.paint->SetFloat("_FresnelPower", 3.5f);
  m.paint->SetColor("_FresnelColor", {0.32f, 0.32f, 0.34f, 1.f});
  m.trim = Lit("BikeTrim", 0.3f);
  m.chrome = Lit("BikeChrome", 0.9f);
  m.chrome->SetFloat("_FresnelPower", 2.f);
  m.chrome->SetColor("_FresnelColor", {0.45f, 0.5f, 0.58f, 1.f});
  m.jacket = Lit("RiderJacket", 0.15f);
  m.screen = std::make_shared<engine::Material>("BikeScreen", engine::ShaderKind::Lit, engine::BlendMode::Transparent);
  m.screen->SetColor({0.42f, 0.5f, 0.58f, 0.32f});
  m.screen->SetFloat("_FresnelPower", 2.5f);
  m.screen->SetColor("_FresnelColor", {0.35f, 0.4f, 0.45f, 1.f});
  m.screen->doubleSided = true;

  // The glass shows a haze gradient (vertex colours) tinted by the weather's fog colour.
  m.mirror = Unlit("Bike_Mirror");
  m.mirror->SetFloat("_FresnelPower", 2.5f);
  m.mirror->SetColor("_FresnelColor", {0.35f, 0.38f, 0.42f, 1.f});
  m.mirror->SetColor("_EmissionColor", {0.1f, 0.1f, 0.12f, 1.f});
  m.mirror->SetFloat("_EmissionFactor", 1.f);
  m.mirrorNight = Unlit("Bike_MirrorNight");
  m.mirrorNight->SetFloat("_FresnelPower", 3.f);
  m.mirrorNight->SetColor("_FresnelColor", {0.12f, 0.13f, 0.16f, 1.f});
  m.mirrorNight->SetColor("_EmissionColor", {0.05f, 0.05f, 0.07f, 1.f});
  m.mirrorNight->SetFloat("_EmissionFactor", 1.f);

  // By day the faces are printed card under the glass; after dark they are backlit.
  m.dialFace = Unlit("DialFace", Rgb(0.86f, 0.86f, 0.86f));
  m.dialFaceLit = Unlit("DialFaceLit", Rgb(1.f, 0.97f, 0.92f));
  m.lcd = Unlit("Lcd", Rgb(0.62f, 0.68f, 0.6f));
  m.lcdLit = Unlit("LcdLit", Rgb(0.08f, 0.09f, 0.12f));
  m.lampLens = Lit("LampLens", 0.9f);
  m.lampLensLit = Lit("LampLensLit", 0.9f);
  m.lampLensLit->SetColor("_EmissionColor", {1.f, 0.95f, 0.82f, 1.f});
  m.lampLensLit->SetFloat("_EmissionFactor", 1.f);
  m.needle = Unlit("Needle");
  m.display = Unlit("Display", model.cluster.digitalIndicatorColorDay);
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

// The paint's companions: a darker shade, a lighter highlight and a stripe colour that shows on it.
struct Palette {
  vec3 paint;
  vec4 base, dark, light, stripe, jacket, jacketStripe;
};

Palette PaletteFor(const BikeModel& model) {
  Palette p;
  p.paint = glm::clamp(model.paint, vec3(0.f), vec3(1.f));
  p.base = vec4(p.paint, 1.f);
  p.dark = Shade(p.paint, 0.55f);
  p.light = Mix(p.base, vec4(1.f), 0.35f);
  const float l = Luma(p.paint);
  p.stripe = l > 0.6f ? Rgb(0.08f, 0.08f, 0.1f) : (l < 0.12f ? Rgb(0.85f, 0.12f, 0.1f) : Rgb(0.96f, 0.96f, 0.96f));
  p.jacket = Rgb(0.14f, 0.15f, 0.19f);
  p.jacketStripe = Mix(p.jacket, l < 0.12f ? Rgb(0.85f, 0.12f, 0.1f) : p.base, 0.6f);
  return p;
}

// ---------------------------------------------------------------- geometry helpers

glm::mat4 Place(const vec3& pos, const vec3& eulerDegrees = vec3(0.f), const vec3& scale = vec3(1.f)) {
  glm::mat4 m = glm::translate(glm::mat4(1.f), pos);
  m = glm::rotate(m, glm::radians(eulerDegrees.y), {0, 1, 0});
  m = glm::rotate(m, glm::radians(eulerDegrees.x), {1, 0, 0});
  m = glm::rotate(m, glm::radians(eulerDegrees.z), {0, 0, 1});
  return glm::scale(m, scale);
}

std::vector<vec2> Circle(float r, int sides, float phase = 0.f) {
  std::vector<vec2> p;
  for (int i = 0; i < sides; ++i) {
    const float a = phase + 2.f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

void Tube(MeshBuilder& b, const std::vector<vec3>& path, float r, int sides = 8) { b.Extrude(Circle(r, sides), path, true); }

// A triangle that faces `outward` whatever the order of its corners.
void Tri(MeshBuilder& b, const vec3& p, const vec3& q, const vec3& r, const vec3& outward) {
  if (glm::dot(glm::cross(q - p, r - p), outward) >= 0.f) {
    b.Triangle(p, q, r);
  } else {
    b.Triangle(p, r, q);
  }
}

// A flat disc in the XY plane at z, facing −z (the rider).
void Disc(MeshBuilder& b, const vec3& centre, float r, int sides) {
  const auto c = Circle(r, sides);
  for (size_t i = 0; i < c.size(); ++i) {
    Tri(b, centre, centre + vec3(c[i], 0), centre + vec3(c[(i + 1) % c.size()], 0), {0, 0, -1});
  }
}

// A flat ring in the XY plane at z, facing −z.
void Ring(MeshBuilder& b, const vec3& centre, float r0, float r1, int sides, float from = 0.f, float to = 2.f * kPi) {
  for (int i = 0; i < sides; ++i) {
    const float a0 = from + (to - from) * static_cast<float>(i) / static_cast<float>(sides);
    const float a1 = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(sides);
    const vec3 d0{std::cos(a0), std::sin(a0), 0}, d1{std::cos(a1), std::sin(a1), 0};
    b.Quad(centre + d0 * r0, centre + d0 * r1, centre + d1 * r1, centre + d1 * r0, {0, 0, -1});
  }
}

// Joins rings of equal size (each listed the same way round) with quads facing away from the
// rings' centre line, closing both ends; each quad is coloured by how much it faces up, so the
// paint shows a lit top, darker flanks and a highlight along the crown.
void Loft(MeshBuilder& b, const std::vector<std::vector<vec3>>& rings, const vec4& base, const vec4& dark,
          const vec4& light, bool caps = true) {
  if (rings.size() < 2) return;
  const size_t n = rings.front().size();
  auto centre = [&](size_t i) {
    vec3 c(0.f);
    for (const vec3& p : rings[i]) c += p;
    return c / static_cast<float>(n);
  };
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    const vec3 mid = (centre(i) + centre(i + 1)) * 0.5f;
    for (size_t j = 0; j < n; ++j) {
      const vec3 a = rings[i][j], bb = rings[i + 1][j], c = rings[i + 1][(j + 1) % n], d = rings[i][(j + 1) % n];
      const vec3 q = (a + bb + c + d) * 0.25f;
      vec3 nrm = glm::cross(c - a, d - bb);
      if (glm::dot(nrm, q - mid) < 0.f) nrm = -nrm;
      const float up = glm::length(nrm) > 1e-9f ? glm::normalize(nrm).y : 0.f;
      vec4 col = up > 0.f ? Mix(base, light, std::pow(up, 6.f)) : Mix(base, dark, -up);
      b.SetColor(col);
      b.Quad(a, bb, c, d, q - mid);
    }
  }
  if (!caps) return;
  for (size_t end : {size_t{0}, rings.size() - 1}) {
    const vec3 c = centre(end);
    const vec3 out = end == 0 ? centre(0) - centre(1) : centre(end) - centre(end - 1);
    b.SetColor(dark);
    for (size_t j = 0; j < n; ++j) Tri(b, c, rings[end][j], rings[end][(j + 1) % n], out);
  }
}

// A rounded cross-section: half-width w, from y = bottom to y = top, squarer with a higher power.
std::vector<vec3> Section(float z, float w, float bottom, float top, float power = 2.6f, int sides = 18) {
  std::vector<vec3> ring;
  const float cy = bottom, h = top - bottom;
  for (int i = 0; i < sides; ++i) {
    const float a = kPi * static_cast<float>(i) / static_cast<float>(sides - 1);  // 0 … π over the top
    const float c = std::cos(a), s = std::max(std::sin(a), 0.f);  // sin π comes out a hair below 0
    const float x = w * (c >= 0 ? 1.f : -1.f) * std::pow(std::fabs(c), 2.f / power);
    const float y = cy + h * std::pow(s, 2.f / power);
    ring.push_back({x, y, z});
  }
  return ring;
}

GameObject* Part(const char* name, GameObject& parent, const MeshPtr& mesh, std::vector<MaterialPtr> materials,
                 const vec3& pos = vec3(0.f), const vec3& euler = vec3(0.f)) {
  GameObject* o = engine::CreateObject(name, &parent);
  o->transform.localPosition = pos;
  o->transform.SetLocalEulerAngles(euler);
  o->AddComponent<engine::MeshRenderer>(mesh, std::move(materials));
  return o;
}

GameObject* Pivot(const char* name, GameObject& parent, const vec3& pos, const vec3& euler = vec3(0.f)) {
  GameObject* o = engine::CreateObject(name, &parent);
  o->transform.localPosition = pos;
  o->transform.SetLocalEulerAngles(euler);
  return o;
}

// ---------------------------------------------------------------- layout

enum class Bars { ClipOn, Tubular, Pullback, Enclosed };
enum class Front { Fairing, Cowl, RoundLamp, Cruiser, Adventure, Scooter };

struct Layout {
  Front front = Front::Cowl;
  Bars bars = Bars::Tubular;
  vec3 head{0.f, 0.86f, 0.45f};   // top of the steering head: the bars turn about it
  vec3 grip{0.38f, 0.f, -0.04f};  // right grip centre from the steering head (riser not included)
  float riser = 0.03f;
  bool chromeBars = false;
  bool clusterOnBars = true;
  vec3 cluster{0.f, 0.07f, 0.1f};  // centre: from the steering head when on the bars
  float clusterScale = 1.f;
  float tankTop = 0.92f, tankFront = 0.42f, tankBack = -0.12f, tankWidth = 0.44f;
  // Fairing screens: the foot (where it meets the fairing) and the top edge, centre line.
  vec2 screenBase{0.85f, 0.69f}, screenTip{0.93f, 0.8f};  // (y, z)
  float screenBaseWidth = 0.42f, screenWidth = 0.28f;
  vec3 lamp{0.f, 0.78f, 0.68f};
  float lampRadius = 0.09f;
  vec3 mirror{0.46f, 0.2f, -0.03f};  // centre: from the steering head on the bars, else absolute
  bool mirrorsOnBars = true;
  float mirrorWidth = 0.13f;
  bool handguards = false;
};

// Each family laid out round the view from its usual head anchor: grips low in the corners, the
// cluster's top about a third of the way up the view, the tank's crown along the bottom edge and
// the mirrors out at the sides of the road.
Layout LayoutFor(BikeFamily f) {
  Layout l;
  switch (f) {
    case BikeFamily::Scooter:
      l.front = Front::Scooter; l.bars = Bars::Enclosed;
      l.head = {0.f, 0.8f, 0.46f}; l.grip = {0.34f, 0.f, -0.03f}; l.riser = 0.f;
      l.cluster = {0.f, 0.055f, -0.075f}; l.clusterScale = 0.95f;
      l.tankTop = 0.5f; l.tankFront = 0.3f; l.tankBack = -0.2f; l.tankWidth = 0.3f;
      l.mirror = {0.37f, 0.19f, -0.02f}; l.mirrorWidth = 0.12f;
      break;
    case BikeFamily::Classic:
      l.front = Front::RoundLamp; l.chromeBars = true;
      l.head = {0.f, 0.86f, 0.44f}; l.grip = {0.37f, 0.005f, -0.07f}; l.riser = 0.035f;
      l.cluster = {0.f, 0.075f, 0.08f}; l.clusterScale = 0.95f;
      l.tankTop = 0.93f; l.tankFront = 0.4f; l.tankWidth = 0.4f;
      l.lamp = {0.f, 0.79f, 0.66f}; l.lampRadius = 0.1f;
      l.mirror = {0.46f, 0.22f, -0.06f};
      break;
    case BikeFamily::Naked:
      l.front = Front::Cowl;
      l.head = {0.f, 0.86f, 0.45f}; l.grip = {0.38f, -0.005f, -0.04f}; l.riser = 0.03f;
      l.cluster = {0.f, 0.075f, 0.1f};
      l.tankTop = 0.93f; l.tankWidth = 0.46f;
      l.lamp = {0.f, 0.76f, 0.7f}; l.lampRadius = 0.085f;
      l.mirror = {0.46f, 0.2f, -0.03f};
      break;
    case BikeFamily::Sport:
      l.front = Front::Fairing; l.bars = Bars::ClipOn;
      l.head = {0.f, 0.76f, 0.48f}; l.grip = {0.31f, -0.015f, -0.05f}; l.riser = 0.f;
      l.clusterOnBars = false; l.cluster = {0.f, 0.8f, 0.62f};
      l.tankTop = 0.83f; l.tankFront = 0.44f; l.tankWidth = 0.43f;
      l.screenBase = {0.85f, 0.69f}; l.screenTip = {0.93f, 0.81f};
      l.mirror = {0.42f, 0.9f, 0.53f}; l.mirrorsOnBars = false;
      break;
    case BikeFamily::Superbike:
      l.front = Front::Fairing; l.bars = Bars::ClipOn;
      l.head = {0.f, 0.73f, 0.5f}; l.grip = {0.3f, -0.015f, -0.05f}; l.riser = 0.f;
      l.clusterOnBars = false; l.cluster = {0.f, 0.765f, 0.64f};
      l.tankTop = 0.8f; l.tankFront = 0.46f; l.tankWidth = 0.44f;
      l.screenBase = {0.815f, 0.71f}; l.screenTip = {0.885f, 0.84f}; l.screenWidth = 0.25f;
      l.mirror = {0.41f, 0.865f, 0.55f}; l.mirrorsOnBars = false; l.mirrorWidth = 0.12f;
      break;
    case BikeFamily::Cruiser:
      l.front = Front::Cruiser; l.bars = Bars::Pullback; l.chromeBars = true;
      l.head = {0.f, 0.78f, 0.52f}; l.grip = {0.43f, 0.f, -0.27f}; l.riser = 0.06f;
      l.clusterOnBars = false; l.cluster = {0.f, 0.855f, 0.3f}; l.clusterScale = 0.95f;
      l.tankTop = 0.82f; l.tankFront = 0.46f; l.tankBack = -0.14f; l.tankWidth = 0.5f;
      l.lamp = {0.f, 0.75f, 0.82f}; l.lampRadius = 0.12f;
      l.mirror = {0.47f, 0.2f, -0.22f};
      break;
    case BikeFamily::Adventure:
      l.front = Front::Adventure;
      l.head = {0.f, 0.95f, 0.42f}; l.grip = {0.42f, 0.f, -0.04f}; l.riser = 0.035f;
      l.clusterOnBars = false; l.cluster = {0.f, 1.04f, 0.6f}; l.clusterScale = 1.05f;
      l.tankTop = 1.0f; l.tankWidth = 0.5f;
      l.screenBase = {1.095f, 0.66f}; l.screenTip = {1.21f, 0.8f}; l.screenBaseWidth = 0.44f; l.screenWidth = 0.32f;
      l.handguards = true;
      l.mirror = {0.46f, 0.2f, -0.02f};
      break;
  }
  return l;
}

// How far to lower (or raise) the art so the grips sit low in the view's corners from this model's
// head anchor (pitched down by headPitch) at riding speed: the layouts are drawn for the usual
// anchors, so this stays near zero unless a model's anchor differs.
float ArtDrop(const BikeModel& model, const Layout& l) {
  const vec3 eye = model.headAnchor + vec3(0.f, -0.05f, (kRideFov - 60.f) / 120.f);
  const vec3 grip = l.head + vec3(l.grip.x, l.grip.y + l.riser, l.grip.z);
  const float a = glm::radians(model.headPitch);
  const float k = kGripNdc * std::tan(glm::radians(kRideFov * 0.5f));
  const float rz = grip.z - eye.z;
  if (rz < 0.1f) return 0.f;
  const float ry = rz * (k * std::cos(a) - std::sin(a)) / (std::cos(a) + k * std::sin(a));
  return std::clamp(grip.y - (eye.y + ry), -0.15f, 0.15f);
}

// ---------------------------------------------------------------- body

void Tank(MeshBuilder& b, const Layout& l, const Palette& p) {
  const float w = l.tankWidth * 0.5f;
  // Knee cut-outs at the back, full at the middle, tapering into the steering head.
  struct Station {
    float t, width, top, bottom;
  };
  const Station stations[] = {{0.f, 0.62f, -0.05f, -0.2f}, {0.18f, 0.8f, -0.02f, -0.2f}, {0.42f, 1.f, 0.f, -0.22f},
                              {0.7f, 0.98f, -0.005f, -0.22f}, {0.88f, 0.82f, -0.025f, -0.2f}, {1.f, 0.58f, -0.06f, -0.17f}};
  std::vector<std::vector<vec3>> rings;
  for (const Station& s : stations) {
    const float z = l.tankBack + (l.tankFront - l.tankBack) * s.t;
    rings.push_back(Section(z, w * s.width, l.tankTop + s.bottom, l.tankTop + s.top, 2.4f));
  }
  Loft(b, rings, p.base, p.dark, p.light);
  // Twin stripes along the crown, a flush filler cap and a grippy pad at the knees.
  b.SetColor(p.stripe);
  for (float s : {-1.f, 1.f}) {
    for (size_t i = 1; i + 2 < rings.size(); ++i) {
      const float z0 = rings[i][0].z, z1 = rings[i + 1][0].z;
      const float y0 = l.tankTop + stations[i].top + 0.003f, y1 = l.tankTop + stations[i + 1].top + 0.003f;
      b.Quad({s * 0.035f, y0, z0}, {s * 0.06f, y0 - 0.002f, z0}, {s * 0.06f, y1 - 0.002f, z1}, {s * 0.035f, y1, z1},
             {0, 1, 0});
    }
  }
  const float capZ = l.tankBack + (l.tankFront - l.tankBack) * 0.55f;
  b.SetColor(kBlack);
  b.Cylinder({0, l.tankTop - 0.006f, capZ}, 0.045f, 0.009f, 16);
  b.SetColor(kAlloy);
  b.Cylinder({0, l.tankTop - 0.004f, capZ}, 0.032f, 0.01f, 16);
  b.SetColor(kBlack);
  b.Box({0, l.tankTop + 0.006f, capZ}, {0.03f, 0.004f, 0.008f});
  b.SetColor(kSatin);
  b.Box({0, l.tankTop - 0.045f, l.tankBack + 0.03f}, {w * 1.05f, 0.01f, 0.07f});
}

// The top clamp, fork caps and the dark frame between the tank and the steering head.
void SteeringHead(MeshBuilder& b, const Layout& l, bool sporty) {
  b.SetColor(kSatin);
  b.Box({0, l.head.y - 0.015f, l.head.z + 0.01f}, {0.26f, 0.025f, 0.09f});
  b.SetColor(kBlack);
  b.Cylinder({0, l.head.y - 0.002f, l.head.z + 0.01f}, 0.022f, 0.012f, 12);  // the stem nut
  for (float s : {-1.f, 1.f}) {
    b.SetColor(Rgb(0.2f, 0.2f, 0.22f));
    b.Cylinder({s * 0.1f, l.head.y - 0.3f, l.head.z + 0.035f}, 0.027f, 0.3f, 12);
    b.SetColor(sporty ? kGold : kAlloy);
    b.Cylinder({s * 0.1f, l.head.y - 0.002f, l.head.z + 0.035f}, 0.02f, 0.012f, 12);
  }
  b.SetColor(kBlack);
  b.Box({0, l.head.y - 0.06f, l.head.z - 0.07f}, {0.14f, 0.08f, 0.12f});
}

void RoundLamp(MeshBuilder& b, MeshBuilder& lens, const Layout& l, const vec4& shell) {
  // A bucket facing the road; the rider sees its back and rim, the lens glows at night.
  b.SetColor(shell);
  b.SetTransform(Place(l.lamp, {90.f, 0.f, 0.f}));
  b.Lathe({{0.001f, -0.09f}, {l.lampRadius * 0.6f, -0.08f}, {l.lampRadius * 0.95f, -0.03f}, {l.lampRadius, 0.02f},
           {l.lampRadius * 1.02f, 0.035f}},
          20);
  b.ResetTransform();
  b.SetColor(kChrome);
  b.SetTransform(Place(l.lamp + vec3(0, 0, 0.035f), {0, 180, 0}));
  Ring(b, vec3(0.f), l.lampRadius * 0.92f, l.lampRadius * 1.04f, 20);
  b.ResetTransform();
  lens.SetColor(Rgb(0.85f, 0.85f, 0.8f));
  lens.SetTransform(Place(l.lamp + vec3(0, 0, 0.036f), {0, 180, 0}));
  Disc(lens, vec3(0.f), l.lampRadius * 0.93f, 20);
  lens.ResetTransform();
  // The brackets to the forks.
  b.SetColor(shell);
  for (float s : {-1.f, 1.f}) Tube(b, {{s * 0.1f, l.lamp.y + 0.02f, l.lamp.z - 0.18f}, {s * l.lampRadius, l.lamp.y, l.lamp.z - 0.02f}}, 0.008f, 6);
}

// A naked bike's headlamp cowl in the paint: its flanks frame the cluster, a small smoked
// flyscreen rises over it.
void Cowl(MeshBuilder& b, MeshBuilder& screen, MeshBuilder& lens, const Layout& l, const Palette& p) {
  const vec3 c = l.lamp;
  const vec3 cl = l.head + l.cluster;  // the cluster's centre
  const float w = 0.235f;
  std::vector<std::vector<vec3>> rings;
  // It starts just ahead of the cluster's face and below its read-outs, so it frames them from
  // behind without hiding any.
  const float zs[] = {cl.z + 0.035f, cl.z + 0.09f, c.z - 0.02f, c.z + 0.04f};
  const float ws[] = {0.9f, 1.f, 0.85f, 0.6f};
  const float tops[] = {cl.y - 0.03f, cl.y - 0.02f, cl.y - 0.05f, c.y + 0.05f};
  for (int i = 0; i < 4; ++i) rings.push_back(Section(zs[i], w * ws[i], c.y - 0.1f, tops[i], 5.f, 16));
  Loft(b, rings, p.base, p.dark, p.light);
  b.SetColor(p.stripe);
  for (float s : {-1.f, 1.f}) {
    b.Quad({s * w * 0.86f, cl.y - 0.06f, zs[0] + 0.002f}, {s * w * 0.98f, cl.y - 0.065f, zs[1]}, {s * w * 0.98f, cl.y - 0.08f, zs[1]},
           {s * w * 0.86f, cl.y - 0.075f, zs[0] + 0.002f}, {s, 0.3f, -0.5f});
  }
  screen.SetColor(vec4(1.f));
  const float ft = cl.y + 0.075f, fz = cl.z + 0.06f;
  screen.Quad({-0.13f, ft, fz}, {0.13f, ft, fz}, {0.09f, ft + 0.07f, fz + 0.08f}, {-0.09f, ft + 0.07f, fz + 0.08f}, {0, 0.6f, -1});
  lens.SetColor(Rgb(0.85f, 0.85f, 0.8f));
  for (float s : {-1.f, 1.f}) lens.Box({s * 0.05f, c.y, c.z + 0.045f}, {0.07f, 0.04f, 0.01f});
}

// A sports fairing seen from behind: dark inner panels framing the cluster, painted outer skins
// and the nose showing through the smoked screen.
void Fairing(MeshBuilder& b, MeshBuilder& screen, const Layout& l, const Palette& p) {
  const float by = l.screenBase.x, bz = l.screenBase.y;  // the screen's foot
  const float ty = l.screenTip.x, tz = l.screenTip.y;    // its top edge
  const vec3 a{l.screenBaseWidth * 0.5f, by, bz};                 // foot corner
  const vec3 rear{0.37f, by - 0.045f, l.head.z + 0.05f};          // the fairing's rear upper corner
  const vec3 low{0.34f, l.head.y - 0.09f, l.head.z + 0.01f};      // its rear lower corner, by the fork
  const vec3 bottom{0.12f, l.head.y - 0.11f, bz - 0.02f};
  for (float s : {-1.f, 1.f}) {
    const vec3 m{s, 1.f, 1.f};
    b.SetColor(kSatin);
    b.Quad(a * m, rear * m, low * m, bottom * m, {-s * 0.3f, 0.5f, -1.f});
    // The painted skin wrapping round the panel's outer edge, lit on top and darker below.
    const vec3 aOut = a * m + vec3(s * 0.045f, -0.012f, 0.06f);
    const vec3 rearOut = rear * m + vec3(s * 0.06f, -0.02f, 0.06f);
    const vec3 lowOut = low * m + vec3(s * 0.06f, -0.05f, 0.09f);
    b.SetColor(p.light);
    b.Quad(a * m, rear * m, rearOut, aOut, {s * 0.6f, 1.f, -0.2f});
    b.SetColor(p.base);
    b.Quad(rear * m, low * m, lowOut, rearOut, {s, 0.1f, -0.2f});
    b.SetColor(p.stripe);
    const vec3 lift{0.f, 0.004f, 0.f};
    b.Quad(a * m + lift, rear * m + lift, rear * m + lift + vec3(s * 0.014f, 0.002f, 0.016f),
           a * m + lift + vec3(s * 0.014f, 0.002f, 0.016f), {0, 1, -0.3f});
  }
  // The dark nose under the screen, its painted crown ahead, and the air intake's lip.
  b.SetColor(kSatin);
  b.Quad(a * vec3(-1, 1, 1), a, bottom, bottom * vec3(-1, 1, 1), {0, 0.6f, -1});
  b.SetColor(p.base);
  b.Quad({-a.x + 0.02f, by + 0.004f, bz + 0.03f}, {a.x - 0.02f, by + 0.004f, bz + 0.03f}, {0.1f, by - 0.04f, tz + 0.2f},
         {-0.1f, by - 0.04f, tz + 0.2f}, {0, 1, 0.2f});
  b.SetColor(p.light);
  b.Quad({-0.1f, by - 0.04f, tz + 0.2f}, {0.1f, by - 0.04f, tz + 0.2f}, {0.05f, by - 0.1f, tz + 0.34f},
         {-0.05f, by - 0.1f, tz + 0.34f}, {0, 1, 0.3f});
  b.SetColor(kBlack);
  b.Quad({-0.06f, by - 0.1f, tz + 0.345f}, {0.06f, by - 0.1f, tz + 0.345f}, {0.05f, by - 0.14f, tz + 0.35f},
         {-0.05f, by - 0.14f, tz + 0.35f}, {0, 0.3f, 1});
  // Screen: a bubble in two panels with a black print band at its foot.
  const float w = l.screenWidth;
  const vec3 bl = a * vec3(-1, 1, 1), br = a;
  const vec3 tl{-w * 0.5f, ty, tz}, tr{w * 0.5f, ty, tz};
  const vec3 ml{-l.screenBaseWidth * 0.4f, by + (ty - by) * 0.55f, bz + (tz - bz) * 0.5f}, mr{-ml.x, ml.y, ml.z};
  screen.SetColor(vec4(1.f));
  screen.Quad(ml, mr, tr, tl, {0, 0.5f, -1});
  screen.Quad(bl, br, mr, ml, {0, 0.4f, -1});
  b.SetColor(kBlack);
  b.Quad(bl, br, br + vec3(-0.01f, 0.016f, 0.012f), bl + vec3(0.01f, 0.016f, 0.012f), {0, 0.4f, -1});
}

// The adventure bike: a tall screen on a frame, a painted beak below it and a cockpit surround.
void AdventureFront(MeshBuilder& b, MeshBuilder& screen, const Layout& l, const Palette& p) {
  const float by = l.screenBase.x, bz = l.screenBase.y;
  const float ty = l.screenTip.x, tz = l.screenTip.y;
  const float bw = l.screenBaseWidth * 0.5f;
  screen.SetColor(vec4(1.f));
  screen.Quad({-bw, by, bz}, {bw, by, bz}, {l.screenWidth * 0.5f, ty, tz}, {-l.screenWidth * 0.5f, ty, tz}, {0, 0.35f, -1});
  b.SetColor(kBlack);
  for (float s : {-1.f, 1.f}) Tube(b, {{s * (bw - 0.03f), by - 0.02f, bz - 0.01f}, {s * 0.14f, ty - 0.05f, tz - 0.01f}}, 0.007f, 6);
  b.Quad({-bw, by, bz}, {bw, by, bz}, {bw - 0.01f, by + 0.018f, bz + 0.015f}, {-bw + 0.01f, by + 0.018f, bz + 0.015f}, {0, 0.4f, -1});
  // The cockpit surround: painted side panels and a dark tray under the cluster.
  const vec3 rear{0.36f, l.head.y + 0.03f, l.head.z + 0.08f};
  const vec3 low{0.33f, l.head.y - 0.13f, l.head.z + 0.05f};
  const vec3 tray{0.16f, l.head.y - 0.14f, bz + 0.04f};
  for (float s : {-1.f, 1.f}) {
    const vec3 m{s, 1.f, 1.f};
    b.SetColor(kSatin);
    b.Quad(vec3(s * bw, by, bz), rear * m, low * m, tray * m, {-s * 0.3f, 0.5f, -1.f});
    b.SetColor(p.stripe);
    b.Quad(vec3(s * bw, by - 0.03f, bz), rear * m + vec3(0, -0.03f, 0), rear * m + vec3(0, -0.045f, 0.002f),
           vec3(s * bw, by - 0.045f, bz + 0.002f), {-s * 0.3f, 0.5f, -1.f});
    b.SetColor(p.light);
    b.Quad(vec3(s * bw, by, bz), rear * m, rear * m + vec3(s * 0.05f, -0.01f, 0.1f), vec3(s * (bw + 0.04f), by - 0.01f, bz + 0.06f),
           {s * 0.5f, 1.f, -0.2f});
    b.SetColor(p.dark);
    b.Quad(rear * m, low * m, low * m + vec3(s * 0.05f, -0.04f, 0.1f), rear * m + vec3(s * 0.05f, -0.01f, 0.1f), {s, 0.f, -0.3f});
  }
  b.SetColor(kSatin);
  b.Quad({-bw, by, bz}, {bw, by, bz}, tray, tray * vec3(-1, 1, 1), {0, 0.4f, -1});
  // The beak, seen through the screen's foot.
  b.SetColor(p.base);
  b.Quad({-0.12f, by - 0.02f, bz + 0.12f}, {0.12f, by - 0.02f, bz + 0.12f}, {0.05f, by - 0.13f, bz + 0.42f},
         {-0.05f, by - 0.13f, bz + 0.42f}, {0, 1, 0.2f});
}

// The scooter: the legshield's inner face and the floorboard, and the headset cover round the bars.
void ScooterFront(MeshBuilder& b, const Layout& l, const Palette& p) {
  b.SetColor(kSatin);
  b.Box({0, 0.36f, 0.05f}, {0.36f, 0.03f, 0.5f});
  const float shieldTop = l.head.y - 0.14f;
  std::vector<std::vector<vec3>> rings;
  for (int i = 0; i < 3; ++i) {
    const float z = 0.38f + 0.06f * static_cast<float>(i);
    rings.push_back(Section(z, 0.27f - 0.02f * static_cast<float>(i), 0.38f, shieldTop - 0.02f * static_cast<float>(i), 5.f, 14));
  }
  Loft(b, rings, p.base, p.dark, p.light);
  b.SetColor(p.light);
  b.Box({0, shieldTop + 0.005f, 0.42f}, {0.46f, 0.018f, 0.08f});  // the shield's rolled top edge
  b.SetColor(kSatin);
  b.Box({0, shieldTop - 0.12f, 0.375f}, {0.12f, 0.09f, 0.02f});  // the glovebox lid
}

void CruiserFront(MeshBuilder& b, MeshBuilder& lens, const Layout& l, const Palette& p) {
  RoundLamp(b, lens, l, kChrome);
  // The tank console that carries the speedometer.
  b.SetColor(kBlack);
  b.SetTransform(Place({0.f, l.tankTop - 0.01f, l.cluster.z - 0.06f}, {0, 0, 0}, {1.f, 1.f, 2.4f}));
  b.Cylinder({0, 0, 0}, 0.075f, 0.03f, 20);
  b.SetColor(kChrome);
  b.Cylinder({0, -0.004f, 0}, 0.079f, 0.012f, 20);
  b.ResetTransform();
  b.SetColor(p.dark);
  b.Box({0, l.tankTop + 0.01f, l.cluster.z - 0.24f}, {0.05f, 0.012f, 0.12f});
  // Chrome headlight ears and a wide fork crown.
  b.SetColor(kChrome);
  b.Box({0, l.head.y - 0.05f, l.head.z + 0.04f}, {0.3f, 0.03f, 0.08f});
}

// ---------------------------------------------------------------- bars, grips, levers

struct BarParts {
  MeshPtr bars;
  MeshPtr brakeLever, clutchLever;  // pivots at their perches
  vec3 brakePivot, clutchPivot;
  vec3 grip;  // right grip centre, in the bars' frame
};

MeshPtr LeverMesh(float length, float side, const vec4& color) {
  MeshBuilder b;
  b.SetColor(color);
  Tube(b, {{0, 0, 0}, {side * 0.03f, 0.005f, 0.02f}, {side * length * 0.6f, 0.004f, 0.028f}, {side * length, -0.004f, 0.022f}},
       0.006f, 6);
  b.Box({side * length, -0.004f, 0.022f}, {0.014f, 0.012f, 0.012f});  // the ball end
  return b.Build(side > 0 ? "BrakeLever" : "ClutchLever");
}

BarParts BuildBars(const Layout& l, BikeFamily f, const Palette& p) {
  BarParts parts;
  MeshBuilder b;
  const vec4 barColor = l.chromeBars ? kChrome : kBlack;
  const vec3 grip{l.grip.x, l.grip.y + l.riser, l.grip.z};
  parts.grip = grip;
  for (float s : {-1.f, 1.f}) {
    const vec3 g{s * grip.x, grip.y, grip.z};
    b.SetColor(barColor);
    switch (l.bars) {
      case Bars::ClipOn:
        Tube(b, {{s * 0.1f, 0.f, 0.03f}, {s * 0.16f, grip.y * 0.4f, grip.z * 0.3f}, {g.x - s * 0.07f, g.y, g.z}}, 0.0125f, 10);
        b.SetColor(kAlloy);
        b.Cylinder({s * 0.1f, -0.07f, 0.035f}, 0.03f, 0.085f, 12);  // the clamp round the fork leg
        b.SetColor(kBlack);
        b.Box({s * 0.1f, 0.004f, 0.035f}, {0.05f, 0.012f, 0.04f});
        break;
      case Bars::Tubular:
      case Bars::Pullback: {
        b.SetColor(kSatin);
        b.Box({s * 0.045f, l.riser * 0.5f, 0.f}, {0.035f, l.riser + 0.02f, 0.04f});  // risers
        b.SetColor(barColor);
        const float out = l.bars == Bars::Pullback ? 0.55f : 0.75f;
        Tube(b, {{0, l.riser, 0}, {s * 0.12f, l.riser, 0.f}, {s * grip.x * out, l.riser + (grip.y - l.riser) * 0.5f, grip.z * 0.45f},
                 {g.x - s * 0.07f, g.y, g.z}},
             0.0125f, 10);
        break;
      }
      case Bars::Enclosed:
        Tube(b, {{s * 0.15f, grip.y, grip.z}, {g.x - s * 0.07f, g.y, g.z}}, 0.0125f, 10);
        break;
    }
    // Grip: ribbed rubber, a flange at the inner end, and the bar-end weight.
    for (int i = 0; i < 5; ++i) {
      const float x0 = g.x - s * 0.065f + s * 0.026f * static_cast<float>(i);
      b.SetColor(i % 2 == 0 ? kRubber : Rgb(0.14f, 0.14f, 0.15f));
      Tube(b, {{x0, g.y, g.z}, {x0 + s * 0.026f, g.y, g.z}}, i % 2 == 0 ? 0.0175f : 0.0165f, 12);
    }
    b.SetColor(kRubber);
    Tube(b, {{g.x - s * 0.068f, g.y, g.z}, {g.x - s * 0.062f, g.y, g.z}}, 0.022f, 12);
    b.SetColor(l.chromeBars ? kChrome : kAlloy);
    Tube(b, {{g.x + s * 0.065f, g.y, g.z}, {g.x + s * 0.085f, g.y, g.z}}, 0.02f, 12);
    b.SetColor(kBlack);
    Tube(b, {{g.x + s * 0.085f, g.y, g.z}, {g.x + s * 0.088f, g.y, g.z}}, 0.012f, 12);
    // Switch block with its buttons: the kill switch red on the right, indicators on the left.
    const vec3 sw{g.x - s * 0.1f, g.y + 0.004f, g.z + 0.004f};
    b.SetColor(kSatin);
    b.Box(sw, {0.05f, 0.048f, 0.052f});
    b.SetColor(s > 0 ? Rgb(0.8f, 0.1f, 0.08f) : Rgb(0.9f, 0.75f, 0.1f));
    b.Box(sw + vec3(0, 0.026f, -0.005f), {0.02f, 0.008f, 0.016f});
    b.SetColor(Rgb(0.35f, 0.36f, 0.4f));
    b.Box(sw + vec3(s * 0.012f, 0.01f, -0.027f), {0.014f, 0.01f, 0.006f});
    // The lever perch, and on the right the brake fluid reservoir.
    b.SetColor(kAlloy);
    b.Box({g.x - s * 0.13f, g.y + 0.003f, g.z + 0.028f}, {0.035f, 0.03f, 0.03f});
    if (s > 0) {
      b.SetColor(kBlack);
      b.Cylinder({g.x - 0.15f, g.y + 0.02f, g.z + 0.02f}, 0.018f, 0.035f, 10);
      b.SetColor(Rgb(0.75f, 0.7f, 0.45f));
      b.Cylinder({g.x - 0.15f, g.y + 0.055f, g.z + 0.02f}, 0.014f, 0.003f, 10);
    }
    if (l.handguards) {
      b.SetColor(p.base);
      b.Quad({g.x - s * 0.02f, g.y - 0.045f, g.z + 0.1f}, {g.x + s * 0.1f, g.y - 0.04f, g.z + 0.07f},
             {g.x + s * 0.1f, g.y + 0.065f, g.z + 0.05f}, {g.x - s * 0.02f, g.y + 0.07f, g.z + 0.085f}, {0, 0, 1});
      b.Quad({g.x - s * 0.02f, g.y - 0.045f, g.z + 0.1f}, {g.x + s * 0.1f, g.y - 0.04f, g.z + 0.07f},
             {g.x + s * 0.1f, g.y + 0.065f, g.z + 0.05f}, {g.x - s * 0.02f, g.y + 0.07f, g.z + 0.085f}, {0, 0, -1});
      b.SetColor(kBlack);
      Tube(b, {{g.x + s * 0.085f, g.y, g.z}, {g.x + s * 0.1f, g.y - 0.04f, g.z + 0.07f}}, 0.006f, 6);
    }
  }
  if (f == BikeFamily::Scooter) {
    // The headset cover: bars and cluster under one painted shell; the dial sits in its back.
    struct Ring {
      float z, w, top;
    };
    const Ring kRings[] = {{-0.07f, 0.16f, 0.1f}, {0.f, 0.21f, 0.11f}, {0.08f, 0.2f, 0.085f}, {0.15f, 0.12f, 0.04f}};
    std::vector<std::vector<vec3>> rings;
    for (const Ring& r : kRings) rings.push_back(Section(r.z, r.w, grip.y - 0.05f, grip.y + r.top, 3.5f, 16));
    Loft(b, rings, p.base, p.dark, p.light);
    b.SetColor(kChrome);
    b.Box({0, grip.y + 0.06f, 0.16f}, {0.09f, 0.02f, 0.02f});  // the badge
  }
  parts.bars = b.Build("Bars");
  parts.brakePivot = {grip.x - 0.13f, grip.y + 0.003f, grip.z + 0.045f};
  parts.clutchPivot = {-(grip.x - 0.13f), grip.y + 0.003f, grip.z + 0.045f};
  const vec4 leverColor = l.chromeBars ? kChrome : kAlloy;
  parts.brakeLever = LeverMesh(0.15f, 1.f, leverColor);
  parts.clutchLever = LeverMesh(0.15f, -1.f, leverColor);
  return parts;
}

// ---------------------------------------------------------------- hands

// A gloved hand closed round its grip, in the frame of the grip's centre (bar along x, the
// little finger outward). The palm and knuckles turn with the throttle; the fingers hinge on the
// bar to reach for a lever.
struct HandMeshes {
  MeshPtr hand, fingers, sleeve;
};

HandMeshes BuildHandMeshes(float side, const Palette& p, const vec3& elbow) {
  HandMeshes h;
  const glm::mat4 m = glm::scale(glm::mat4(1.f), {side, 1.f, 1.f});
  {
    MeshBuilder b;
    b.SetTransform(m);
    // Back of the hand over the top of the grip, wrist toward the rider.
    b.SetColor(vec4(1.f));
    b.SetTransform(m * Place({-0.005f, 0.028f, -0.012f}, {18, 0, 0}, {1.f, 0.5f, 1.f}));
    b.Sphere({0, 0, 0}, 0.05f, 12, 8);
    b.SetTransform(m);
    // Knuckle armour in the glove's trim.
    b.SetColor(Rgb(0.18f, 0.18f, 0.2f));
    b.SetTransform(m * Place({-0.004f, 0.05f, 0.006f}, {30, 0, 0}));
    b.Box({0, 0, 0}, {0.07f, 0.014f, 0.03f});
    b.SetTransform(m);
    // The thumb round the inner end of the grip.
    b.SetColor(vec4(0.92f, 0.92f, 0.92f, 1.f));
    Tube(b, {{-0.04f, 0.02f, -0.03f}, {-0.058f, 0.012f, 0.002f}, {-0.055f, -0.004f, 0.024f}}, 0.012f, 8);
    // The cuff.
    b.SetColor(Rgb(0.16f, 0.16f, 0.18f));
    Tube(b, {{0.f, 0.016f, -0.045f}, {-0.004f, 0.012f, -0.1f}}, 0.037f, 12);
    h.hand = b.Build(side > 0 ? "RightHand" : "LeftHand");
  }
  {
    MeshBuilder b;
    b.SetTransform(m);
    // Four fingers wrapped over the front of the grip.
    b.SetColor(vec4(1.f));
    for (int i = 0; i < 4; ++i) {
      const float x = -0.03f + 0.02f * static_cast<float>(i);
      Tube(b, {{x, 0.03f, 0.012f}, {x, 0.024f, 0.03f}, {x, 0.004f, 0.036f}, {x, -0.016f, 0.026f}}, 0.0095f, 6);
    }
    h.fingers = b.Build(side > 0 ? "RightFingers" : "LeftFingers");
  }
  {
    MeshBuilder b;
    b.SetTransform(m);
    // The forearm in the jacket sleeve, tapering out of view toward the elbow.
    const vec3 e{elbow.x * side, elbow.y, elbow.z};
    const vec3 cuff{0.f, 0.014f, -0.09f};
    b.SetColor(p.jacket);
    std::vector<vec3> path = {cuff, glm::mix(cuff, e * vec3(side, 1, 1), 0.5f), e * vec3(side, 1, 1)};
    b.Extrude(Circle(0.046f, 12), {path[0], path[1]}, true);
    b.Extrude(Circle(0.054f, 12), {path[1], path[2]}, true);
    b.SetColor(p.jacketStripe);
    b.Extrude({{-0.007f, 0.046f}, {0.007f, 0.046f}, {0.007f, 0.05f}, {-0.007f, 0.05f}}, {path[0], path[1]}, true);
    h.sleeve = b.Build(side > 0 ? "RightSleeve" : "LeftSleeve");
  }
  return h;
}

struct Hand {
  GameObject* grip = nullptr;     // at the grip centre
  GameObject* wrist = nullptr;    // turns for the throttle
  GameObject* fingers = nullptr;  // hinge on the bar
  engine::Animator* animator = nullptr;
};

Hand BuildHand(GameObject& bars, const vec3& gripCentre, float side, const Palette& p, const MaterialPtr& glove,
               const MaterialPtr& jacket) {
  Hand hand;
  // The elbow, out of view: back, down and a little out from the grip.
  const HandMeshes meshes = BuildHandMeshes(side, p, {0.08f, -0.08f, -0.36f});
  hand.grip = Pivot(side > 0 ? "RightGrip" : "LeftGrip", bars, gripCentre);
  Part(side > 0 ? "RightSleeve" : "LeftSleeve", *hand.grip, meshes.sleeve, {jacket});
  hand.wrist = Part(side > 0 ? "RightHand" : "LeftHand", *hand.grip, meshes.hand, {glove});
  hand.fingers = Part(side > 0 ? "RightFingers" : "LeftFingers", *hand.wrist, meshes.fingers, {glove});
  hand.animator = hand.wrist->AddComponent<engine::Animator>();
  return hand;
}

// ---------------------------------------------------------------- mirrors

// The glass shows the world behind: light haze above a dark band of road, tinted by the material.
MeshPtr MirrorGlassMesh(float w, float h) {
  MeshBuilder b;
  constexpr int rows = 6;
  for (int i = 0; i < rows; ++i) {
    const float t0 = static_cast<float>(i) / rows, t1 = static_cast<float>(i + 1) / rows;
    const float y0 = -h * 0.5f + h * t0, y1 = -h * 0.5f + h * t1;
    // Road, the haze of the horizon, then sky.
    static const float kRows[rows] = {0.18f, 0.24f, 0.3f, 0.62f, 0.86f, 1.f};
    const float k = kRows[i];
    b.SetColor(vec4(k, k, k, 1.f));
    // A rounded rectangle: narrower at the top and bottom rows.
    auto inset = [&](int edge) { return (edge == 0 || edge == rows ? 0.16f : (edge == 1 || edge == rows - 1 ? 0.05f : 0.f)) * w; };
    const float inset0 = inset(i), inset1 = inset(i + 1);
    b.Quad({-w * 0.5f + inset0, y0, 0}, {w * 0.5f - inset0, y0, 0}, {w * 0.5f - inset1, y1, 0}, {-w * 0.5f + inset1, y1, 0},
           {0, 0, -1});
  }
  return b.Build("MirrorGlass");
}

// A housing round the glass (its back toward the road) on a stalk from `root` (mirror frame).
MeshPtr MirrorShellMesh(float w, float h, const vec3& stalkRoot, const vec4& shell) {
  MeshBuilder b;
  b.SetColor(shell);
  b.SetTransform(Place({0, 0, 0.03f}, {0, 0, 0}, {w * 0.5f / 0.05f, h * 0.5f / 0.05f, 0.45f}));
  b.Sphere({0, 0, 0}, 0.05f, 14, 7);
  b.ResetTransform();
  b.SetColor(kBlack);
  b.Box({0, 0, 0.006f}, {w * 1.02f, h * 0.92f, 0.008f});  // the rim around the glass
  Tube(b, {{0, -h * 0.35f, 0.03f}, stalkRoot}, 0.0075f, 8);
  return b.Build("MirrorShell");
}

struct Mirrors {
  std::vector<GameObject*> glass;
};

Mirrors BuildMirrors(const Layout& l, GameObject& bars, GameObject& art, const Palette& p, const Materials& mats,
                     const vec3& eye) {
  Mirrors out;
  const float w = l.mirrorWidth, h = l.mirrorWidth * 0.55f;
  GameObject& parent = l.mirrorsOnBars ? bars : art;
  for (float s : {-1.f, 1.f}) {
    const vec3 centre{s * l.mirror.x, l.mirror.y, l.mirror.z};
    // Face the glass back past the rider's head, as a rider sets a mirror.
    const vec3 headInFrame = l.mirrorsOnBars ? eye - l.head : eye;
    const vec3 toHead = headInFrame - centre;
    const float yaw = glm::degrees(std::atan2(-toHead.x, -toHead.z)) * 0.6f;
    const float pitch = glm::degrees(std::atan2(toHead.y, -toHead.z)) * 0.5f;
    GameObject* mirror = Pivot(s > 0 ? "RightMirror" : "LeftMirror", parent, centre, {pitch, yaw, 0});
    // The stalk runs to the bar next to the lever perch, or to the fairing's edge.
    const vec3 root = l.mirrorsOnBars ? vec3(s * (l.grip.x - 0.15f), l.grip.y + l.riser + 0.02f, l.grip.z + 0.03f)
                                      : vec3(s * (l.mirror.x - 0.07f), l.mirror.y - 0.05f, l.mirror.z + 0.03f);
    const vec3 rootLocal = glm::vec3(glm::inverse(mirror->transform.LocalMatrix()) * glm::vec4(root, 1.f));
    Part("Shell", *mirror, MirrorShellMesh(w, h, rootLocal, l.front == Front::Fairing ? p.base : kBlack), {mats.trim});
    out.glass.push_back(Part("MirrorGlass", *mirror, MirrorGlassMesh(w * 0.92f, h * 0.84f), {mats.mirror}, {0, 0, -0.004f}));
  }
  return out;
}

// ---------------------------------------------------------------- cluster

// A dial face in the cluster frame: black card, white ticks and numerals from 0 to maxValue,
// the last part of the sweep in red; `label` numerals are value ÷ labelDivisor.
MeshPtr DialFaceMesh(float r, float angleAtZero, float angleAtMax, float maxValue, float majorStep, float redFrom,
                     float labelDivisor) {
  MeshBuilder b;
  b.SetColor(Rgb(0.06f, 0.065f, 0.075f));
  Disc(b, vec3(0.f), r, 28);
  const auto dirAt = [&](float value) {
    const float a = glm::radians(angleAtZero + (angleAtMax - angleAtZero) * value / maxValue);
    return vec2(-std::sin(a), std::cos(a));
  };
  // The red zone as a band inside the rim.
  if (redFrom < maxValue) {
    b.SetColor(Rgb(0.85f, 0.1f, 0.06f));
    const int steps = 8;
    for (int i = 0; i < steps; ++i) {
      const float v0 = redFrom + (maxValue - redFrom) * static_cast<float>(i) / steps;
      const float v1 = redFrom + (maxValue - redFrom) * static_cast<float>(i + 1) / steps;
      const vec2 d0 = dirAt(v0), d1 = dirAt(v1);
      b.Quad(vec3(d0 * r * 0.82f, -0.0005f), vec3(d0 * r * 0.96f, -0.0005f), vec3(d1 * r * 0.96f, -0.0005f),
             vec3(d1 * r * 0.82f, -0.0005f), {0, 0, -1});
    }
  }
  const int majors = static_cast<int>(std::floor(maxValue / majorStep + 0.5f));
  const auto& digits = BikeCockpit::DigitMeshes();
  for (int i = 0; i <= majors * 2; ++i) {
    const float value = majorStep * 0.5f * static_cast<float>(i);
    if (value > maxValue + 1e-3f) break;
    const bool major = i % 2 == 0;
    const vec2 d = dirAt(value);
    const float len = major ? 0.16f : 0.08f;
    b.SetColor(value >= redFrom ? Rgb(1.f, 0.3f, 0.2f) : Rgb(0.96f, 0.96f, 0.96f));
    const vec2 mid = d * r * (0.95f - len * 0.5f);
    b.SetTransform(Place(vec3(mid, -0.001f), {0, 0, glm::degrees(std::atan2(d.y, d.x)) - 90.f}));
    b.Box({0, 0, 0}, {r * (major ? 0.045f : 0.025f), r * len, 0.001f});
    b.ResetTransform();
    if (!major) continue;
    // The numeral, upright, inside the ticks.
    const int label = static_cast<int>(std::floor(value / labelDivisor + 0.5f));
    const std::string text = std::to_string(label);
    const float size = r * 0.17f;
    const float width = size * 0.75f * static_cast<float>(text.size());
    const vec2 at = d * r * 0.6f;
    for (size_t c = 0; c < text.size(); ++c) {
      const float x = at.x - width * 0.5f + size * 0.75f * (static_cast<float>(c) + 0.5f);
      b.Merge(*digits[static_cast<size_t>(text[c] - '0')], Place({x, at.y, -0.0015f}, {0, 0, 0}, {size, size, 1.f}));
    }
  }
  return b.Build("DialFace");
}

GameObject* Needle(GameObject& cluster, const vec3& centre, float r, const char* name, const MaterialPtr& material) {
  MeshBuilder b;
  b.SetColor(Rgb(1.f, 0.32f, 0.08f));
  b.Box({0, r * 0.36f, 0}, {r * 0.05f, r * 1.02f, 0.002f});
  b.Box({0, r * 0.8f, 0}, {r * 0.03f, r * 0.2f, 0.0025f});
  b.SetColor(Rgb(0.12f, 0.12f, 0.13f));
  b.Cylinder({0, 0, -0.004f}, r * 0.11f, 0.006f, 12);
  b.SetColor(kAlloy);
  b.Cylinder({0, 0, 0.0015f}, r * 0.05f, 0.001f, 10);
  GameObject* pivot = engine::CreateObject(name, &cluster);
  pivot->transform.localPosition = centre - vec3(0, 0, 0.004f);
  pivot->AddComponent<engine::MeshRenderer>(b.Build(name), material);
  return pivot;
}

BikeCockpit::Readout Digits(GameObject& cluster, const vec3& rightmostCentre, float height, int count,
                            const MaterialPtr& material) {
  BikeCockpit::Readout r;
  for (int i = 0; i < count; ++i) {
    GameObject* d = engine::CreateObject("Digit", &cluster);
    d->transform.localPosition = rightmostCentre - vec3(height * 0.75f * static_cast<float>(count - 1 - i), 0, 0.002f);
    d->transform.localScale = vec3(height, height, 1.f);
    r.digits.push_back(d->AddComponent<engine::MeshRenderer>(BikeCockpit::DigitMeshes()[10], material));
  }
  return r;
}

// A chrome or black bezel ring with a glass sheen, at a dial.
void Bezel(MeshBuilder& b, const vec3& centre, float r, bool chrome) {
  b.SetColor(chrome ? kChrome : kSatin);
  b.SetTransform(Place(centre + vec3(0, 0, 0.004f)));
  Ring(b, vec3(0.f), r, r * 1.12f, 28);
  b.ResetTransform();
  b.SetColor(kBlack);
  b.SetTransform(Place(centre + vec3(0, 0, 0.024f), {90, 0, 0}));
  b.Cylinder({0, 0, 0}, r * 1.13f, 0.02f, 28);
  b.ResetTransform();
}

// A rounded housing behind the instruments, with a hood over the top.
void Housing(MeshBuilder& b, float w, float h, bool hood) {
  b.SetColor(kBlack);
  b.Box({0, 0, 0.025f}, {w, h, 0.04f});
  b.SetColor(kSatin);
  b.Box({0, 0, 0.05f}, {w * 0.9f, h * 0.85f, 0.02f});
  if (hood) {
    b.SetColor(kBlack);
    b.Quad({-w * 0.5f, h * 0.5f, 0.005f}, {w * 0.5f, h * 0.5f, 0.005f}, {w * 0.46f, h * 0.5f + 0.01f, -0.03f},
           {-w * 0.46f, h * 0.5f + 0.01f, -0.03f}, {0, 1, 0});
  }
}

// Rectangle in the cluster frame facing the rider.
void Panel(MeshBuilder& b, const vec2& centre, const vec2& size, float z) {
  b.Quad({centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, z}, {centre.x + size.x * 0.5f, centre.y - size.y * 0.5f, z},
         {centre.x + size.x * 0.5f, centre.y + size.y * 0.5f, z}, {centre.x - size.x * 0.5f, centre.y + size.y * 0.5f, z},
         {0, 0, -1});
}

struct ClusterParts {
  std::vector<GameObject*> faces;  // take DialFace / DialFaceLit
  std::vector<GameObject*> lcds;   // take Lcd / LcdLit
};

ClusterParts BuildCluster(const BikeModel& model, const Layout& l, GameObject& cluster, BikeCockpit& cockpit,
                          const Materials& mats) {
  ClusterParts parts;
  const InstrumentCluster& c = model.cluster;
  cockpit.displayMaterial = mats.display;
  const bool chrome = model.family == BikeFamily::Classic || model.family == BikeFamily::Cruiser;
  const float s = l.clusterScale;
  MeshBuilder housing;
  MeshBuilder lcd;
  auto face = [&](const vec3& centre, float r, bool speed) {
    const float maxValue = speed ? c.maxAnalogSpeedIndicatorValue : c.maxAnalogRpmIndicatorValue;
    const float step = speed ? (maxValue > 200.f ? 40.f : 20.f) : 2000.f;
    const float red = speed ? maxValue * 2.f : std::min(model.maxEngineRPM, maxValue) - 1000.f;
    const MeshPtr mesh = DialFaceMesh(r, speed ? c.analogSpeedIndicatorAngleAtZero : c.analogRpmIndicatorAngleAtZero,
                                      speed ? c.analogSpeedIndicatorAngleAtMax : c.analogRpmIndicatorAngleAtMax, maxValue, step,
                                      red, speed ? 1.f : 1000.f);
    parts.faces.push_back(Part(speed ? "SpeedDial" : "RpmDial", cluster, mesh, {mats.dialFace}, centre));
    Bezel(housing, centre, r, chrome);
  };
  auto lcdPanel = [&](const vec2& centre, const vec2& size) {
    lcd.SetColor(vec4(1.f));
    Panel(lcd, centre, size, 0.001f);
    housing.SetColor(kBlack);
    Panel(housing, centre, size + vec2(0.012f), 0.003f);
  };
  switch (c.style) {
    case ClusterStyle::AnalogBoth: {
      const float r = 0.06f * s;
      Housing(housing, 0.3f * s, 0.15f * s, true);
      face({-0.068f * s, 0.005f, 0}, r, true);
      face({0.068f * s, 0.005f, 0}, r, false);
      cockpit.speedNeedle = Needle(cluster, {-0.068f * s, 0.005f, 0}, r, "SpeedNeedle", mats.needle);
      cockpit.rpmNeedle = Needle(cluster, {0.068f * s, 0.005f, 0}, r, "RpmNeedle", mats.needle);
      lcdPanel({0, -0.052f * s}, {0.032f * s, 0.034f * s});
      cockpit.gearDigit = Digits(cluster, {0, -0.052f * s, 0}, 0.026f * s, 1, mats.display);
      break;
    }
    case ClusterStyle::AnalogRpm: {
      const float r = 0.066f * s;
      Housing(housing, 0.3f * s, 0.15f * s, true);
      face({-0.062f * s, 0.f, 0}, r, false);
      cockpit.rpmNeedle = Needle(cluster, {-0.062f * s, 0.f, 0}, r, "RpmNeedle", mats.needle);
      lcdPanel({0.072f * s, 0.f}, {0.13f * s, 0.1f * s});
      cockpit.speedDigits = Digits(cluster, {0.098f * s, 0.016f * s, 0}, 0.04f * s, 3, mats.display);
      cockpit.gearDigit = Digits(cluster, {0.12f * s, -0.03f * s, 0}, 0.026f * s, 1, mats.display);
      break;
    }
    case ClusterStyle::Digital: {
      // A wide display: the rpm bar sweeping over the top, big speed, the gear in its own box.
      Housing(housing, 0.3f * s, 0.14f * s, true);
      lcdPanel({0, 0}, {0.26f * s, 0.11f * s});
      cockpit.speedDigits = Digits(cluster, {0.035f * s, -0.008f * s, 0}, 0.05f * s, 3, mats.display);
      cockpit.gearDigit = Digits(cluster, {0.1f * s, -0.008f * s, 0}, 0.045f * s, 1, mats.display);
      cockpit.rpmDigits = Digits(cluster, {0.038f * s, -0.044f * s, 0}, 0.012f * s, 5, mats.display);
      // A frame round the gear.
      lcd.SetColor(Rgb(0.2f, 0.22f, 0.22f));
      const vec2 g{0.1f * s, -0.008f * s}, gs{0.05f * s, 0.068f * s};
      Panel(lcd, {g.x, g.y + gs.y * 0.5f}, {gs.x, 0.003f}, 0.0005f);
      Panel(lcd, {g.x, g.y - gs.y * 0.5f}, {gs.x, 0.003f}, 0.0005f);
      Panel(lcd, {g.x - gs.x * 0.5f, g.y}, {0.003f, gs.y}, 0.0005f);
      MeshBuilder seg;
      seg.SetColor(vec4(1.f));
      seg.Box({0, 0, 0}, {0.008f, 0.014f, 0.001f});
      const MeshPtr segment = seg.Build("RpmSegment");
      const int count = 24;
      for (int i = 0; i < count; ++i) {
        GameObject* o = engine::CreateObject("RpmBar", &cluster);
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        o->transform.localPosition = {(-0.115f + 0.23f * t) * s, (0.032f + 0.012f * std::sin(t * kPi * 0.9f)) * s, -0.001f};
        o->transform.localScale = {s, s * (0.8f + 0.5f * t), 1.f};
        auto* mr = o->AddComponent<engine::MeshRenderer>(segment, mats.display);
        if (t > 0.8f) mr->tint = Rgb(1.f, 0.22f, 0.12f);  // the red zone
        else if (t > 0.62f) mr->tint = Rgb(1.f, 0.8f, 0.2f);
        cockpit.rpmBar.push_back(mr);
      }
      break;
    }
    case ClusterStyle::AnalogSpeed: {
      const float r = 0.064f * s;
      Housing(housing, 0.17f * s, 0.16f * s, false);
      face({0, 0.006f * s, 0}, r, true);
      cockpit.speedNeedle = Needle(cluster, {0, 0.006f * s, 0}, r, "SpeedNeedle", mats.needle);
      lcdPanel({0, -0.036f * s}, {0.03f * s, 0.024f * s});
      cockpit.gearDigit = Digits(cluster, {0, -0.036f * s, 0}, 0.018f * s, 1, mats.display);
      break;
    }
  }
  // Warning lights along the top: indicators, neutral, beam, oil.
  const float top = (c.style == ClusterStyle::AnalogSpeed ? 0.065f : 0.062f) * s;
  const float span = (c.style == ClusterStyle::AnalogSpeed ? 0.06f : 0.11f) * s;
  const vec4 lamps[] = {Rgb(0.1f, 0.55f, 0.15f), Rgb(0.1f, 0.5f, 0.2f), Rgb(0.15f, 0.3f, 0.85f), Rgb(0.7f, 0.15f, 0.1f),
                        Rgb(0.1f, 0.55f, 0.15f)};
  for (int i = 0; i < 5; ++i) {
    housing.SetColor(lamps[i]);
    housing.Box({-span + span * 0.5f * static_cast<float>(i), top, -0.0015f}, {0.009f * s, 0.006f * s, 0.001f});
  }
  cluster.AddComponent<engine::MeshRenderer>(housing.Build("ClusterHousing"), mats.trim);
  if (lcd.TriangleCount() > 0) parts.lcds.push_back(Part("Lcd", cluster, lcd.Build("Lcd"), {mats.lcd}));
  return parts;
}

// ---------------------------------------------------------------- helmet

MeshPtr HelmetMesh() {
  MeshBuilder b;
  b.SetColor(Rgb(0.85f, 0.12f, 0.1f));
  b.Sphere({0, 0, 0}, 0.15f, 12, 8);
  b.SetColor(Rgb(0.05f, 0.05f, 0.08f));
  b.SetTransform(Place({0, 0.01f, 0.1f}, {0, 0, 0}, {1, 0.55f, 0.6f}));
  b.Sphere({0, 0, 0}, 0.11f, 10, 6);
  b.ResetTransform();
  return b.Build("Helmet");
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
  const Palette p = PaletteFor(model);
  Materials mats = MakeMaterials(model);
  mats.glove = GloveMaterial();
  GameObject* root = modelRoot.Root();
  MotorMover* mover = root->GetComponent<MotorMover>();

  // The rider rolls the art about a point under the saddle; the art sits lowered so the
  // cockpit fills the lower part of the view.
  constexpr float kLeanPivotY = 0.75f;
  GameObject* lean = Pivot("Lean", modelRoot, {0.f, kLeanPivotY, 0.f});
  GameObject* art = Pivot("Art", *lean, {0.f, -kLeanPivotY - ArtDrop(model, l), 0.f});
  handlebar.SetParent(art, false);
  handlebar.transform.localPosition = l.head;
  handlebar.transform.localRotation = glm::quat(1.f, 0.f, 0.f, 0.f);

  // --- fixed body
  MeshBuilder body, screen, lens;
  const bool sporty = l.front == Front::Fairing;
  if (l.front != Front::Scooter) {
    Tank(body, l, p);
    SteeringHead(body, l, sporty);
  }
  switch (l.front) {
    case Front::Fairing: Fairing(body, screen, l, p); break;
    case Front::Cowl: Cowl(body, screen, lens, l, p); break;
    case Front::RoundLamp: RoundLamp(body, lens, l, kChrome); break;
    case Front::Cruiser: CruiserFront(body, lens, l, p); break;
    case Front::Adventure: AdventureFront(body, screen, l, p); break;
    case Front::Scooter: ScooterFront(body, l, p); break;
  }
  Part("Body", *art, body.Build("Body"), {mats.paint});
  if (screen.TriangleCount() > 0) Part("Screen", *art, screen.Build("Screen"), {mats.screen});
  GameObject* lensPart = lens.TriangleCount() > 0 ? Part("LampLens", *art, lens.Build("LampLens"), {mats.lampLens}) : nullptr;

  // --- bars, levers and hands
  const BarParts bars = BuildBars(l, model.family, p);
  Part("Bars", handlebar, bars.bars, {mats.trim});
  GameObject* brakeLever = Part("BrakeLever", handlebar, bars.brakeLever, {mats.trim}, bars.brakePivot);
  GameObject* clutchLever = Part("ClutchLever", handlebar, bars.clutchLever, {mats.trim}, bars.clutchPivot);
  const Hand right = BuildHand(handlebar, bars.grip, 1.f, p, mats.glove, mats.jacket);
  const Hand left = BuildHand(handlebar, bars.grip * vec3(-1.f, 1.f, 1.f), -1.f, p, mats.glove, mats.jacket);
  auto* hands = handlebar.AddComponent<HandRig>();
  hands->rightHand = right.animator;
  hands->leftHand = left.animator;
  hands->bones = {right.wrist, right.fingers, brakeLever, left.fingers, clutchLever};

  // --- mirrors
  const vec3 eye = model.headAnchor + vec3(0.f, -0.05f + ArtDrop(model, l), 0.f);  // in the art's frame
  const Mirrors mirrors = BuildMirrors(l, handlebar, *art, p, mats, eye);

  // --- cluster, facing the eye
  auto* cockpit = root->AddComponent<BikeCockpit>();  // on the root: it keeps reading while the model blinks
  GameObject* clusterParent = l.clusterOnBars ? &handlebar : art;
  const vec3 clusterAt = l.clusterOnBars ? l.head + l.cluster : l.cluster;
  const float sight = glm::degrees(std::atan2(eye.y - clusterAt.y, clusterAt.z - eye.z));
  GameObject* cluster = Pivot("Cluster", *clusterParent, l.cluster, {std::clamp(sight + 4.f, 10.f, 80.f), 0, 0});
  const ClusterParts clusterParts = BuildCluster(model, l, *cluster, *cockpit, mats);
  if (GameStateManager::timeOfDay != TimeOfDay::Noon) {
    // The instruments' glow on the bars and hands after dark.
    GameObject* glowAt = Pivot("ClusterGlow", *cluster, {0.f, 0.f, -0.12f});
    auto* glow = glowAt->AddComponent<engine::Light>();
    glow->type = engine::LightType::Point;
    glow->color = Mix(model.cluster.digitalIndicatorColorNight, vec4(1.f), 0.5f);
    glow->intensity = 0.8f;
    glow->range = 1.1f;
  }

  // --- headlight
  GameObject* lamp = Pivot("Headlight", *art, {0.f, std::max(l.lamp.y, 0.8f), 0.9f}, {7.f, 0.f, 0.f});
  auto* light = lamp->AddComponent<engine::Light>();
  light->type = engine::LightType::Spot;
  // A warm beam; the bike sets its strength by state, so its colour keeps that from glaring.
  light->color = {0.62f, 0.59f, 0.53f, 1.f};
  light->SetEnabled(false);

  // --- the rider's body for the chase's kicks and punches (rest points in the bike's frame)
  RiderBones rider;
  const float drop = ArtDrop(model, l);
  const vec3 headEye = model.headAnchor + vec3(0.f, -0.05f, 0.f);
  rider.leftGripHand = left.grip;
  rider.rightGripHand = right.grip;
  rider.grip = (l.head + bars.grip) * vec3(-1.f, 1.f, 1.f) - vec3(0.f, drop, 0.f);
  rider.shoulder = headEye + vec3(-0.2f, -0.16f, 0.04f);
  rider.hip = {-0.17f, headEye.y - 0.48f, headEye.z - 0.08f};
  BuildPlayerRider(*root, *lean, rider, mats.glove, mats.jacket);

  if (!mover) return;
  mover->spotLight = lamp;
  mover->spotLightScript = light;
  mover->leftHandAnimator = left.animator;
  mover->rightHandAnimator = right.animator;
  mover->leftHandMesh = left.wrist;
  mover->rightHandMesh = right.wrist;
  // Night (and tunnel at noon): backlit dials and display, the headlamp glass alight.
  auto change = [](GameObject* part, const MaterialPtr& from, const MaterialPtr& to) {
    return MaterialChange{part, from, to};
  };
  for (GameObject* f : clusterParts.faces) mover->materialsToBeChanged.push_back(change(f, mats.dialFace, mats.dialFaceLit));
  for (GameObject* f : clusterParts.lcds) mover->materialsToBeChanged.push_back(change(f, mats.lcd, mats.lcdLit));
  if (lensPart) mover->materialsToBeChanged.push_back(change(lensPart, mats.lampLens, mats.lampLensLit));
  // Night only: the mirrors darken (they are also where the tunnel fade finds the mirror).
  for (GameObject* g : mirrors.glass) {
    mover->materialsToBeChangedOnlyAtNight.push_back(change(g, mats.mirror, mats.mirrorNight));
  }
}

void BuildHeadArt(GameObject& center) {
  static const MaterialPtr helmet = Lit("Helmet", 0.4f);
  center.AddComponent<engine::MeshRenderer>(HelmetMesh(), helmet);
}
