/*
 * Builds an endless ride down a low-poly city street, by day or by night, and registers the two
 * looks as scenes. A DemoDirector creates materials, sky, rider, street and traffic when it wakes;
 * after that each Update advances the ride and calls Place, which poses the camera and moves
 * whatever has fallen behind to somewhere ahead. Meshes are built once and kept in static caches,
 * while materials are made anew for each director. Randomness comes from fixed seeds and time from
 * the director's own clock, so equal frame steps repeat the same ride.
 */
#include "platform/render/RenderDemo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Sky.h"
#include "platform/render/Sprites.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Time.h"

namespace engine {
namespace {

// ------------------------------------------------------------------ layout (metres)
constexpr uint32_t kSkyLayer = 8;
constexpr float kChunkLength = 24.f;   // one road piece; lamps every chunk on each side
constexpr int kChunkCount = 20;        // 480 m of road alive at once
constexpr float kRoadHalf = 8.5f;      // asphalt edge
constexpr float kSidewalk = 4.f;
// 8.5 + 4 + 1 = 13.5 m from the centre line: the nearest a building front may stand, 1 m behind
// the sidewalk.
constexpr float kBuildingLine = kRoadHalf + kSidewalk + 1.f;
constexpr float kRideSpeed = 21.f;     // metres per second (~75 km/h)
constexpr float kRideX = 3.5f;         // between the two lanes of our direction
constexpr float kEyeHeight = 1.35f;
// The order matters: BuildTraffic picks index 0 or 1 for our direction and 2 or 3 for oncoming,
// and Place tells them apart by lane >= 2.
constexpr float kLanes[4] = {1.75f, 5.25f, -1.75f, -5.25f};  // ours (+Z), then oncoming (−Z)
constexpr int kBuildingsPerSide = 24;
// Half ride our way and half come towards us. BuildTraffic's tables of starting distances hold 7
// entries per direction, so a larger count needs longer tables.
constexpr int kVehicles = 14;

// The hook lives in a function-local static, returned by reference so that
// SetRenderDemoCaptionHook can assign it and DrawCaption can read it. It is empty until set.
RenderDemoCaptionHook& CaptionHook() {
  static RenderDemoCaptionHook hook;
  return hook;
}

glm::vec4 Rgb(float r, float g, float b) { return {r, g, b, 1.f}; }
glm::vec4 Shade(const glm::vec4& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// ------------------------------------------------------------------ meshes (shared by both looks)

MeshPtr RoadChunkMesh() {
  // The piece starts at its own z = 0 and runs to kChunkLength. Place relies on that when it adds
  // the length to a chunk's position to find its far end.
  static MeshPtr mesh = [] {
    MeshBuilder b;
    Random rnd(11);
    // Asphalt in patches of slightly different grey: texture without a texture.
    b.TerrainStrip(-kRoadHalf, 0.f, 2.f * kRoadHalf, kChunkLength, 6, 4, nullptr, [&](float, float, float) {
      const float g = 0.30f + rnd.Range(-0.02f, 0.02f);
      return glm::vec4(g, g, g * 1.06f, 1.f);
    });
    const glm::vec4 white = Rgb(0.93f, 0.93f, 0.88f), yellow = Rgb(0.98f, 0.78f, 0.18f);
    // x is the middle of the stripe and w its full width, so a mark at 3.5 with width 0.15 covers
    // 3.425 to 3.575.
    auto mark = [&](float x, float z0, float z1, float w, const glm::vec4& c) {
      b.SetColor(c);
      b.Quad({x - w * 0.5f, 0.03f, z0}, {x - w * 0.5f, 0.03f, z1}, {x + w * 0.5f, 0.03f, z1}, {x + w * 0.5f, 0.03f, z0},
             {0.f, 1.f, 0.f});
    };
    // Multiplying x by side mirrors the shapes and with them the corner order; the upward vector
    // given to Quad keeps both sides facing up.
    for (float side : {-1.f, 1.f}) {
      // Dashes start at 0 and 12 m and are 3.5 m long. The 24 m piece holds two whole periods, so
      // the rhythm carries on across the joints.
      for (float z = 0.f; z < kChunkLength; z += 12.f) mark(side * 3.5f, z, z + 3.5f, 0.15f, white);
      mark(side * 0.14f, 0.f, kChunkLength, 0.12f, yellow);
      mark(side * 8.0f, 0.f, kChunkLength, 0.2f, white);
      // Curb, sidewalk in slabs, then the verge out to the building plots.
      b.SetColor(Rgb(0.78f, 0.77f, 0.73f));
      // The curb covers 8.5 to 8.8 m from the centre and rises to 0.18 m. The slabs begin where it
      // ends and lie 2 cm lower.
      b.Box({side * (kRoadHalf + 0.15f), 0.09f, kChunkLength * 0.5f}, {0.3f, 0.18f, kChunkLength});
      // Six slabs of 4 m fill the 24 m piece exactly, and an even number keeps the two greys
      // alternating over the joint. Changing kChunkLength means changing this count too.
      for (int i = 0; i < 6; ++i) {
        const float z0 = static_cast<float>(i) * 4.f;
        const float g = (i % 2) ? 0.64f : 0.60f;
        b.SetColor(Rgb(g, g * 0.98f, g * 0.94f));
        const float x0 = side * (kRoadHalf + 0.3f), x1 = side * (kRoadHalf + kSidewalk);
        b.Quad({x0, 0.16f, z0}, {x0, 0.16f, z0 + 4.f}, {x1, 0.16f, z0 + 4.f}, {x1, 0.16f, z0}, {0.f, 1.f, 0.f});
      }
      b.SetColor(Rgb(0.30f, 0.42f, 0.26f));
      const float g0 = side * (kRoadHalf + kSidewalk), g1 = side * 80.f;
      b.Quad({g0, 0.02f, 0.f}, {g0, 0.02f, kChunkLength}, {g1, 0.02f, kChunkLength}, {g1, 0.02f, 0.f}, {0.f, 1.f, 0.f});
    }
    return b.Build("DemoRoadChunk");
  }();
  return mesh;
}

// A block with a storefront band, parapet, roof clutter (submesh 0) and windows (submesh 1).
// Length runs along Z (the street), depth along X.
MeshPtr BuildingMesh(int variant) {
  // The first call builds all twelve variants from one random sequence, so an extra draw anywhere
  // in the loop changes every building after it. Later calls just pick from the cache, and the
  // modulo wraps any variant number into range.
  static std::vector<MeshPtr> cache;
  if (cache.empty()) {
    const std::array<glm::vec4, 8> palette = {
        Rgb(0.86f, 0.46f, 0.33f), Rgb(0.22f, 0.62f, 0.64f), Rgb(0.93f, 0.73f, 0.30f), Rgb(0.93f, 0.88f, 0.76f),
        Rgb(0.95f, 0.56f, 0.52f), Rgb(0.42f, 0.52f, 0.76f), Rgb(0.56f, 0.80f, 0.64f), Rgb(0.72f, 0.60f, 0.84f),
    };
    Random rnd(2024);
    for (int v = 0; v < 12; ++v) {
      MeshBuilder b;
      const float len = rnd.Range(11.f, 22.f), depth = rnd.Range(10.f, 16.f);
      // Variants 0, 4 and 8 are towers; the others stay at 22 m or lower.
      const float height = v % 4 == 0 ? rnd.Range(26.f, 40.f) : rnd.Range(8.f, 22.f);
      const glm::vec4 wall = palette[static_cast<size_t>(rnd.Range(0, 8))];
      b.SetColor(wall);
      b.Box({0.f, height * 0.5f, 0.f}, {depth, height, len});
      b.SetColor(Shade(wall, 0.55f));
      // The extra 0.25 m leaves the band standing 12.5 cm proud of each wall, so its faces do not
      // share a plane with the wall and flicker. It ends at 3.6 m, below the first window row at
      // 4.6 m.
      b.Box({0.f, 1.8f, 0.f}, {depth + 0.25f, 3.6f, len + 0.25f});  // storefront band
      b.SetColor(Shade(wall, 0.75f));
      b.Box({0.f, height + 0.35f, 0.f}, {depth + 0.3f, 0.7f, len + 0.3f});  // parapet
      b.SetColor(Rgb(0.55f, 0.56f, 0.6f));
      for (int k = rnd.Range(1, 4); k > 0; --k) {
        const glm::vec3 s(rnd.Range(1.5f, 3.5f), rnd.Range(1.f, 2.5f), rnd.Range(1.5f, 3.5f));
        // Clutter stands on the roof line, inside the solid 0.7 m parapet box, so a unit 1 m high
        // shows its top 0.3 m. Offsets of up to 0.3 of each dimension keep the centres away from
        // the roof edge.
        b.Box({rnd.Range(-depth * 0.3f, depth * 0.3f), height + s.y * 0.5f, rnd.Range(-len * 0.3f, len * 0.3f)}, s);
      }
      if (rnd.Chance(0.4f)) {
        b.SetColor(Rgb(0.45f, 0.35f, 0.3f));
        b.Cylinder({rnd.Range(-depth * 0.25f, depth * 0.25f), height, rnd.Range(-len * 0.25f, len * 0.25f)}, 1.2f,
                   3.2f, 7);
      }
      b.NextSubmesh();
      // Windows on every face, a hair proud of the wall. Vertex colour: lit warm or dark.
      const int floors = std::max(1, static_cast<int>((height - 4.5f) / 3.2f));
      // 45% of windows are lit, and a fifth of those are cool blue instead of warm: about 9% blue,
      // 36% warm and 55% dark. At night the emission is multiplied by this colour, so dark panes
      // stay dark with the same material.
      auto windowColor = [&] {
        if (rnd.Chance(0.45f)) {
          const float k = rnd.Range(0.8f, 1.f);
          return rnd.Chance(0.2f) ? Rgb(0.65f * k, 0.8f * k, 1.f * k) : Rgb(1.f * k, 0.82f * k, 0.52f * k);
        }
        return Rgb(0.07f, 0.08f, 0.11f);
      };
      // Storeys are 3.2 m apart above a 4.5 m base. A 22 m building gets (22 - 4.5) / 3.2 = 5
      // rows, the top one from 17.4 to 19.2 m, which leaves wall under the parapet. The minimum of
      // one row covers low buildings.
      for (int f = 0; f < floors; ++f) {
        const float y0 = 4.6f + static_cast<float>(f) * 3.2f, y1 = y0 + 1.8f;
        for (float sx : {-1.f, 1.f}) {  // long faces, seen from the street
          const float x = sx * (depth * 0.5f + 0.04f);
          // Rounding down and then stretching the step fills the wall evenly: 15 m gives 5 columns
          // 3 m apart, the first centred 1.5 m from the end. Steps are at least 2.8 m here, so the
          // 1.4 m panes cannot touch.
          const int cols = std::max(1, static_cast<int>(len / 2.8f));
          const float step = len / static_cast<float>(cols);
          for (int c = 0; c < cols; ++c) {
            const float z = -len * 0.5f + step * (static_cast<float>(c) + 0.5f);
            b.SetColor(windowColor());
            b.Quad({x, y0, z - 0.7f}, {x, y1, z - 0.7f}, {x, y1, z + 0.7f}, {x, y0, z + 0.7f}, {sx, 0.f, 0.f});
          }
        }
        for (float sz : {-1.f, 1.f}) {  // short faces, seen down the street
          const float z = sz * (len * 0.5f + 0.04f);
          const int cols = std::max(1, static_cast<int>(depth / 2.8f));
          const float step = depth / static_cast<float>(cols);
          for (int c = 0; c < cols; ++c) {
            const float x = -depth * 0.5f + step * (static_cast<float>(c) + 0.5f);
            b.SetColor(windowColor());
            b.Quad({x - 0.7f, y0, z}, {x - 0.7f, y1, z}, {x + 0.7f, y1, z}, {x + 0.7f, y0, z}, {0.f, 0.f, sz});
          }
        }
      }
      cache.push_back(b.Build("DemoBuilding" + std::to_string(v)));
    }
  }
  return cache[static_cast<size_t>(variant) % cache.size()];
}

MeshPtr TreeMesh() {
  // The cones span 1.6 to 4.2 m and 3.0 to 5.2 m. They overlap each other and the top of the 2.2 m
  // trunk, so no gap shows between the parts.
  static MeshPtr mesh = [] {
    MeshBuilder b;
    b.SetColor(Rgb(0.42f, 0.28f, 0.18f));
    b.Cylinder({0.f, 0.f, 0.f}, 0.16f, 2.2f, 6);
    b.SetColor(Rgb(0.22f, 0.55f, 0.25f));
    b.Cone({0.f, 1.6f, 0.f}, 1.6f, 2.6f, 7);
    b.SetColor(Rgb(0.30f, 0.64f, 0.28f));
    b.Cone({0.f, 3.0f, 0.f}, 1.2f, 2.2f, 7);
    return b.Build("DemoTree");
  }();
  return mesh;
}

// Pole and arm (submesh 0), lamp head (submesh 1, emissive). The arm reaches towards −X.
MeshPtr LampMesh() {
  // The submesh order must match the pole and head materials that BuildStreet passes. The glowing
  // plate sits at the underside of the housing, its lower face at about 6.74 m, with the lamp's
  // light placed just below.
  static MeshPtr mesh = [] {
    MeshBuilder b;
    b.SetColor(Rgb(0.25f, 0.27f, 0.3f));
    b.Cylinder({0.f, 0.f, 0.f}, 0.09f, 7.f, 6);
    b.Box({-0.8f, 6.95f, 0.f}, {1.7f, 0.1f, 0.1f});
    b.Box({-1.55f, 6.85f, 0.f}, {0.6f, 0.14f, 0.3f});
    b.NextSubmesh();
    b.SetColor(Rgb(1.f, 0.86f, 0.62f));
    b.Box({-1.55f, 6.76f, 0.f}, {0.5f, 0.05f, 0.24f});
    return b.Build("DemoLamp");
  }();
  return mesh;
}

// The values index the five-slot cache in VehicleMesh. A new kind needs a larger cache, a case in
// that function and a length in VehicleLength.
enum class VehicleKind { Sedan, Hatch, Van, Truck, Bus };
struct VehicleShape {
  VehicleKind kind;
  float length;
};

// Paint (submesh 0), trim, glass and tyres (1), lamps (2: emission × vertex colour, so one
// material serves white head lights and red tail lights). Front is +Z.
MeshPtr VehicleMesh(VehicleKind kind) {
  // Each kind is built the first time it is asked for and then shared. The body is white, which
  // leaves its colour to the paint material, so one mesh serves every paint.
  static std::vector<MeshPtr> cache(5);
  MeshPtr& slot = cache[static_cast<size_t>(kind)];
  if (slot) return slot;
  MeshBuilder b;
  const glm::vec4 paint = Rgb(1.f, 1.f, 1.f), glass = Rgb(0.16f, 0.2f, 0.26f), tyre = Rgb(0.08f, 0.08f, 0.09f),
                  trim = Rgb(0.2f, 0.2f, 0.22f), headC = Rgb(1.f, 0.96f, 0.85f), tailC = Rgb(1.f, 0.08f, 0.05f);
  float w = 1.8f, len = 4.4f, wheelR = 0.33f;
  std::vector<float> axles;
  struct Lamp {
    glm::vec3 pos, size;
    glm::vec4 color;
  };
  std::vector<Lamp> lamps;
  auto paintBox = [&](glm::vec3 c, glm::vec3 s) { b.SetColor(paint); b.Box(c, s); };
  // Glass and trim are gathered here, and lamps above, because the builder fills submeshes one
  // after another: all paint has to be emitted before the first NextSubmesh call.
  std::vector<std::pair<glm::vec3, glm::vec3>> glassBoxes, trimBoxes;
  switch (kind) {
    case VehicleKind::Sedan:
    case VehicleKind::Hatch: {
      const bool hatch = kind == VehicleKind::Hatch;
      len = hatch ? 3.9f : 4.5f;
      // The parts stack in height: body from 0.31 to 0.93 m, glass from there to 1.39 m, and the
      // roof plate from 1.38 m, overlapping the glass slightly.
      paintBox({0.f, 0.62f, 0.f}, {w, 0.62f, len});
      const float cabinLen = hatch ? 2.3f : 2.2f, cabinZ = hatch ? -0.35f : -0.2f;
      glassBoxes.push_back({{0.f, 1.16f, cabinZ}, {w - 0.2f, 0.46f, cabinLen}});
      paintBox({0.f, 1.42f, cabinZ}, {w - 0.24f, 0.08f, cabinLen - 0.3f});
      trimBoxes.push_back({{0.f, 0.38f, len * 0.5f}, {w + 0.04f, 0.2f, 0.12f}});
      trimBoxes.push_back({{0.f, 0.38f, -len * 0.5f}, {w + 0.04f, 0.2f, 0.12f}});
      axles = {len * 0.5f - 0.95f, -len * 0.5f + 0.9f};
      // The lamp box is centred 1 cm beyond the body's end and is 4 cm deep, so 3 cm of it stands
      // out where it can be seen.
      lamps.push_back({{0.62f, 0.75f, len * 0.5f + 0.01f}, {0.36f, 0.14f, 0.04f}, headC});
      lamps.push_back({{-0.62f, 0.75f, len * 0.5f + 0.01f}, {0.36f, 0.14f, 0.04f}, headC});
      lamps.push_back({{0.68f, 0.8f, -len * 0.5f - 0.01f}, {0.3f, 0.16f, 0.04f}, tailC});
      lamps.push_back({{-0.68f, 0.8f, -len * 0.5f - 0.01f}, {0.3f, 0.16f, 0.04f}, tailC});
      break;
    }
    case VehicleKind::Van: {
      w = 1.95f;
      len = 4.9f;
      // The tall body runs from z = -2.45 to 1.75 and the low nose from 1.65 to 2.45; the 10 cm
      // overlap closes the joint.
      paintBox({0.f, 1.2f, -0.35f}, {w, 1.9f, len - 0.7f});
      paintBox({0.f, 0.7f, len * 0.5f - 0.4f}, {w, 0.8f, 0.8f});
      glassBoxes.push_back({{0.f, 1.5f, len * 0.5f - 0.72f}, {w - 0.1f, 0.75f, 0.2f}});
      glassBoxes.push_back({{w * 0.5f, 1.55f, 0.9f}, {0.04f, 0.6f, 1.2f}});
      glassBoxes.push_back({{-w * 0.5f, 1.55f, 0.9f}, {0.04f, 0.6f, 1.2f}});
      axles = {len * 0.5f - 0.9f, -len * 0.5f + 0.9f};
      lamps.push_back({{0.7f, 0.85f, len * 0.5f + 0.01f}, {0.34f, 0.16f, 0.04f}, headC});
      lamps.push_back({{-0.7f, 0.85f, len * 0.5f + 0.01f}, {0.34f, 0.16f, 0.04f}, headC});
      lamps.push_back({{0.8f, 1.0f, -len * 0.5f - 0.01f}, {0.2f, 0.4f, 0.04f}, tailC});
      lamps.push_back({{-0.8f, 1.0f, -len * 0.5f - 0.01f}, {0.2f, 0.4f, 0.04f}, tailC});
      break;
    }
    case VehicleKind::Truck: {
      w = 2.45f;
      len = 9.f;
      wheelR = 0.5f;
      paintBox({0.f, 1.6f, len * 0.5f - 1.1f}, {w - 0.1f, 2.3f, 2.2f});  // cab
      glassBoxes.push_back({{0.f, 2.1f, len * 0.5f - 0.02f}, {w - 0.4f, 0.8f, 0.08f}});
      b.SetColor(Rgb(0.9f, 0.9f, 0.88f));
      // The cargo box ends at z = 2.1 and the cab starts at 2.3, leaving a 20 cm gap. It belongs
      // to the paint submesh, so its near-white vertex colour is still subject to the paint
      // material.
      b.Box({0.f, 2.15f, -1.15f}, {w, 3.1f, 6.5f});  // cargo box, always white
      trimBoxes.push_back({{0.f, 0.55f, -1.15f}, {w - 0.3f, 0.3f, 6.4f}});
      axles = {len * 0.5f - 1.2f, -len * 0.5f + 2.2f, -len * 0.5f + 1.0f};
      lamps.push_back({{0.9f, 0.9f, len * 0.5f + 0.01f}, {0.4f, 0.2f, 0.04f}, headC});
      lamps.push_back({{-0.9f, 0.9f, len * 0.5f + 0.01f}, {0.4f, 0.2f, 0.04f}, headC});
      lamps.push_back({{1.0f, 0.9f, -len * 0.5f + 0.6f}, {0.3f, 0.2f, 0.04f}, tailC});
      lamps.push_back({{-1.0f, 0.9f, -len * 0.5f + 0.6f}, {0.3f, 0.2f, 0.04f}, tailC});
      break;
    }
    case VehicleKind::Bus: {
      w = 2.5f;
      len = 11.5f;
      wheelR = 0.5f;
      paintBox({0.f, 1.65f, 0.f}, {w, 2.9f, len});
      // One glass box runs right through the body and is 4 cm wider, so a window band shows 2 cm
      // proud on both sides.
      glassBoxes.push_back({{0.f, 2.1f, -0.2f}, {w + 0.04f, 1.0f, len - 1.6f}});
      glassBoxes.push_back({{0.f, 1.8f, len * 0.5f + 0.01f}, {w - 0.3f, 1.5f, 0.04f}});
      axles = {len * 0.5f - 2.4f, -len * 0.5f + 2.6f};
      lamps.push_back({{0.9f, 0.75f, len * 0.5f + 0.02f}, {0.4f, 0.2f, 0.04f}, headC});
      lamps.push_back({{-0.9f, 0.75f, len * 0.5f + 0.02f}, {0.4f, 0.2f, 0.04f}, headC});
      lamps.push_back({{1.0f, 0.9f, -len * 0.5f - 0.02f}, {0.25f, 0.45f, 0.04f}, tailC});
      lamps.push_back({{-1.0f, 0.9f, -len * 0.5f - 0.02f}, {0.25f, 0.45f, 0.04f}, tailC});
      break;
    }
  }
  b.NextSubmesh();
  for (const auto& [c, s] : glassBoxes) {
    b.SetColor(glass);
    b.Box(c, s);
  }
  for (const auto& [c, s] : trimBoxes) {
    b.SetColor(trim);
    b.Box(c, s);
  }
  b.SetColor(tyre);
  // The transform acts from right to left: centre the 0.28 m tyre on its axis, turn the axis
  // across the car, then lift it by its radius so it touches y = 0. On a 1.8 m wide car the tyre
  // spans 0.66 to 0.94 m from the middle, 4 cm outside the body.
  for (float z : axles) {
    for (float side : {-1.f, 1.f}) {
      // Cylinders stand on +Y; lay them on their side across the car.
      b.SetTransform(glm::translate(glm::mat4(1.f), {side * (w * 0.5f - 0.1f), wheelR, z}) *
                     glm::rotate(glm::mat4(1.f), glm::radians(90.f), {0.f, 0.f, 1.f}) *
                     glm::translate(glm::mat4(1.f), {0.f, -0.14f, 0.f}));
      b.Cylinder({0.f, 0.f, 0.f}, wheelR, 0.28f, 8);
    }
  }
  // Without this the lamps would be placed in the last wheel's turned frame.
  b.ResetTransform();
  b.NextSubmesh();
  for (const Lamp& l : lamps) {
    b.SetColor(l.color);
    b.Box(l.pos, l.size);
  }
  slot = b.Build("DemoVehicle");
  return slot;
}

// Repeats the lengths set in VehicleMesh and must be kept in step with them, since BuildTraffic
// uses it to put the night glows at the ends of the vehicle.
float VehicleLength(VehicleKind kind) {
  switch (kind) {
    case VehicleKind::Sedan: return 4.5f;
    case VehicleKind::Hatch: return 3.9f;
    case VehicleKind::Van: return 4.9f;
    case VehicleKind::Truck: return 9.f;
    case VehicleKind::Bus: return 11.5f;
  }
  return 4.5f;
}

// ------------------------------------------------------------------ the scene

struct Look {
  bool night = false;
  std::string sky;
  glm::vec4 fog, ambient, sun, skyBackground;
  // The plain floats from here on have no default, so a function that makes a Look has to set
  // every one, as DayLook and NightLook do.
  float sunIntensity, fogStart, fogEnd;
  float sunPitch, sunYaw;  // degrees: the light
  float discYaw, discPitch;  // degrees: where the sky draws the disc (down the street)
  float windowGlow, vehicleLampGlow, rainRate;
};

Look DayLook() {
  Look l;
  l.sky = "NoonCloudy";
  l.fog = Rgb(0.70f, 0.80f, 0.90f);
  l.ambient = Rgb(0.50f, 0.54f, 0.62f);
  l.sun = Rgb(1.f, 0.93f, 0.80f);
  l.skyBackground = Rgb(0.5f, 0.55f, 0.6f);
  l.sunIntensity = 0.85f;
  l.fogStart = 30.f;
  l.fogEnd = 330.f;
  l.sunPitch = 34.f;
  // A yaw of 180 degrees faces back along -Z, as for oncoming vehicles; the further 38 slant the
  // light across the street. The disc in the sky has its own angles, so moving one does not move
  // the other.
  l.sunYaw = 180.f + 38.f;
  l.discYaw = -2.f;
  l.discPitch = 18.f;
  l.windowGlow = 0.f;
  l.vehicleLampGlow = 0.5f;
  l.rainRate = 700.f;
  return l;
}

Look NightLook() {
  Look l;
  l.night = true;
  l.sky = "Night";
  l.fog = Rgb(0.06f, 0.08f, 0.14f);
  l.ambient = Rgb(0.13f, 0.15f, 0.24f);
  l.sun = Rgb(0.55f, 0.62f, 0.85f);  // moonlight
  l.skyBackground = Rgb(0.02f, 0.02f, 0.04f);
  l.sunIntensity = 0.25f;
  l.fogStart = 20.f;
  l.fogEnd = 240.f;
  l.sunPitch = 35.f;
  l.sunYaw = 180.f - 20.f;
  l.discYaw = -6.f;
  l.discPitch = 22.f;
  // Goes into the emission factor of the windows. MakeMaterials reads it in its night branch
  // alone, which is why the day value has no effect.
  l.windowGlow = 1.15f;
  l.vehicleLampGlow = 2.2f;
  l.rainRate = 500.f;
  return l;
}

struct Materials {
  MaterialPtr road, building, windows, tree, lampPole, lampHead, trim, lamps, headGlow, tailGlow, lampGlow;
  std::vector<MaterialPtr> paints;
};

// Makes a full set for one director, so the day and night scenes can tune materials under the same
// names without touching each other's. The paints go into a list that BuildTraffic cycles through.
Materials MakeMaterials(const Look& look) {
  Materials m;
  m.road = std::make_shared<Material>("Demo_Road");
  m.road->SetFloat("_Specular", look.night ? 0.55f : 0.25f);  // wet asphalt
  m.building = std::make_shared<Material>("Demo_Building");
  m.windows = std::make_shared<Material>("Demo_Windows");
  if (look.night) {
    m.windows->SetColor(Rgb(0.12f, 0.12f, 0.16f));
    m.windows->SetColor("_EmissionColor", Rgb(1.f, 1.f, 1.f));
    m.windows->SetFloat("_EmissionFactor", look.windowGlow);
  } else {
    m.windows->SetColor(Rgb(0.30f, 0.36f, 0.48f));
    m.windows->SetFloat("_FresnelPower", 2.5f);
    m.windows->SetColor("_FresnelColor", Rgb(0.45f, 0.58f, 0.75f));
  }
  m.tree = std::make_shared<Material>("Demo_Tree");
  m.lampPole = std::make_shared<Material>("Demo_LampPole");
  m.lampHead = std::make_shared<Material>("Demo_LampHead");
  m.lampHead->SetColor("_EmissionColor", Rgb(1.f, 1.f, 1.f));
  m.lampHead->SetFloat("_EmissionFactor", look.night ? 1.6f : 0.1f);
  m.trim = std::make_shared<Material>("Demo_VehicleTrim");
  m.trim->SetFloat("_FresnelPower", 3.f);
  m.trim->SetColor("_FresnelColor", look.night ? Rgb(0.1f, 0.12f, 0.2f) : Rgb(0.4f, 0.5f, 0.65f));
  m.lamps = std::make_shared<Material>("Demo_VehicleLamps");
  // The dark base keeps the lamps dull in themselves; their brightness comes from the emission,
  // scaled by each look's vehicleLampGlow and coloured by the vertices.
  m.lamps->SetColor(Rgb(0.3f, 0.3f, 0.3f));
  m.lamps->SetColor("_EmissionColor", Rgb(1.f, 1.f, 1.f));
  m.lamps->SetFloat("_EmissionFactor", look.vehicleLampGlow);
  auto glow = [](const char* name, glm::vec4 color) {
    auto g = std::make_shared<Material>(name, ShaderKind::Unlit, BlendMode::Additive);
    g->SetTexture("_MainTex", GlowTexture());
    g->SetColor(color);
    return g;
  };
  m.headGlow = glow("Demo_HeadGlow", {1.f, 0.95f, 0.82f, 0.9f});
  m.tailGlow = glow("Demo_TailGlow", {1.f, 0.12f, 0.08f, 0.8f});
  m.lampGlow = glow("Demo_LampGlow", {1.f, 0.78f, 0.5f, 0.75f});
  const glm::vec4 paints[] = {Rgb(0.86f, 0.14f, 0.14f), Rgb(0.14f, 0.34f, 0.86f), Rgb(0.97f, 0.80f, 0.14f),
                              Rgb(0.93f, 0.93f, 0.91f), Rgb(0.13f, 0.13f, 0.15f), Rgb(0.18f, 0.62f, 0.32f),
                              Rgb(0.96f, 0.50f, 0.10f)};
  int i = 0;
  for (const glm::vec4& p : paints) {
    auto mat = std::make_shared<Material>("Demo_Paint" + std::to_string(i++));
    mat->SetColor(p);
    mat->SetFloat("_FresnelPower", 4.f);
    mat->SetColor("_FresnelColor", look.night ? Rgb(0.05f, 0.06f, 0.1f) : Rgb(0.35f, 0.4f, 0.5f));
    mat->SetFloat("_Specular", 0.4f);
    m.paints.push_back(mat);
  }
  return m;
}

// The position is relative to the parent, or to the world when the parent is null.
GameObject* Spawn(const std::string& name, GameObject* parent, const glm::vec3& pos) {
  GameObject* o = CreateObject(name, parent);
  o->transform.localPosition = pos;
  return o;
}

MeshRenderer* AddGlow(GameObject* parent, const glm::vec3& pos, float size, const MaterialPtr& mat) {
  GameObject* g = Spawn("Glow", parent, pos);
  // The quad measures 1 x 1 m, so the scale is the glow's size in metres.
  g->transform.localScale = glm::vec3(size);
  auto* r = g->AddComponent<MeshRenderer>(UnitQuadXY(), mat);
  r->billboard = true;
  return r;
}

// Drives the demo: the ride, the recycling of road, buildings and traffic, the sky camera.
class DemoDirector : public Component {
 public:
  // Each look has its own fixed seed, so its street and traffic come out alike on every load.
  explicit DemoDirector(bool night) : look_(night ? NightLook() : DayLook()), rnd_(night ? 77 : 42) {}

  // The order counts: materials come before the street and traffic that use them, and Place comes
  // last because it needs both cameras, the rig, the chunks, the buildings and the vehicles.
  // Calling it with a zero step poses the first frame without moving any traffic.
  void Awake() override {
    RenderSettings::Reset();
    RenderStockSkiesOnce();
    RenderSettings::ambientLight = look_.ambient;
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogColor = look_.fog;
    RenderSettings::fogStartDistance = look_.fogStart;
    RenderSettings::fogEndDistance = look_.fogEnd;
    mats_ = MakeMaterials(look_);
    BuildSky();
    BuildRig();
    BuildStreet();
    BuildTraffic();
    Place(0.f);
  }

  void Update() override {
    const float dt = Time::DeltaTime();
    clock_ += dt;
    rideZ_ += kRideSpeed * dt;
    Place(dt);
    DrawCaption();
  }

 private:
  static void RenderStockSkiesOnce() {
    // The noon material serves as the sign that the stock skies are already registered, so loading
    // the scene again does not repeat the work.
    if (!Resources::Load<Material>("_Skybox/SkyboxMat_Noon")) RegisterStockSkies();
  }

  void BuildSky() {
    GameObject* skyCam = Spawn("SkyCamera", nullptr, {0.f, 0.f, 0.f});
    skyCamera_ = skyCam->AddComponent<Camera>();
    // The sky has a camera of its own that draws the sky layer alone, ahead of the main camera. It
    // stays at the origin with the dome and, in Place, copies just the rotation and field of view,
    // so riding on never brings the sky closer.
    skyCamera_->depth = -1.f;
    skyCamera_->cullingMask = 1u << kSkyLayer;
    skyCamera_->clearFlags = CameraClear::SolidColor;
    skyCamera_->backgroundColor = look_.skyBackground;
    skyCamera_->nearClip = 0.3f;
    skyCamera_->farClip = 1000.f;
    GameObject* dome = Spawn("Sky", nullptr, {0.f, 0.f, 0.f});
    dome->layer = kSkyLayer;
    SkyLook sky = StockSky(look_.sky);
    if (!look_.night) sky.clouds = 0.38f;  // broken cloud: the sun shows through
    const float yaw = glm::radians(look_.discYaw), pitch = glm::radians(look_.discPitch);
    // Turns yaw and pitch into a unit vector with +Z ahead and +Y up. The day angles of -2 and 18
    // degrees give about (-0.03, 0.31, 0.95): nearly straight ahead and a little above the street.
    sunDisc_ = {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    sky.sunDirection = glm::vec4(sunDisc_, 1.f);
    dome->AddComponent<MeshRenderer>(SkyDomeMesh(), MakeSkyMaterial("Demo" + look_.sky, sky));

    GameObject* sun = Spawn("Sun", nullptr, {0.f, 0.f, 0.f});
    sun->transform.SetEulerAngles({look_.sunPitch, look_.sunYaw, 0.f});
    auto* light = sun->AddComponent<Light>();
    light->type = LightType::Directional;
    light->color = look_.sun;
    light->intensity = look_.sunIntensity;
    sunLight_ = light;
    // By night flare_ stays null, and Place checks for that.
    if (!look_.night) {
      flare_ = Spawn("LensFlare", nullptr, {0.f, 0.f, 0.f});
      flare_->AddComponent<LensFlare>()->brightness = 0.8f;
    }
  }

  void BuildRig() {
    rig_ = Spawn("Rider", nullptr, {kRideX, kEyeHeight, 0.f});
    GameObject* camObj = Spawn("MainCamera", rig_, {0.f, 0.f, 0.f});
    camObj->tag = "MainCamera";
    camera_ = camObj->AddComponent<Camera>();
    camera_->fieldOfView = 62.f;
    camera_->nearClip = 0.3f;
    camera_->farClip = 500.f;
    // Clearing depth alone keeps the picture the sky camera has drawn; clearing colour here would
    // wipe it out. The mask below leaves the sky layer out of this pass.
    camera_->clearFlags = CameraClear::DepthOnly;
    camera_->cullingMask = ~(1u << kSkyLayer);
    if (look_.night) {
      GameObject* head = Spawn("Headlight", rig_, {0.f, -0.45f, 0.4f});
      // Positive pitch points down, and Place tilts the rig by 4 degrees, so this leaves the beam
      // about 3 degrees below level. From 0.9 m up it meets the road roughly 17 m ahead.
      head->transform.localRotation = Transform::FromEuler({-1.f, 0.f, 0.f});
      auto* spot = head->AddComponent<Light>();
      spot->type = LightType::Spot;
      spot->color = Rgb(1.f, 0.94f, 0.82f);
      spot->intensity = 2.2f;
      spot->range = 60.f;
      spot->spotAngle = 50.f;
    }
    // Rain falls in a box ahead of the rider; particles stay in the world as we ride through.
    GameObject* rain = Spawn("Rain", rig_, {0.f, 11.f, 26.f});
    auto* ps = rain->AddComponent<ParticleSystem>();
    // At 700 drops a second and a longest life of 1.1 x 1.15 = 1.27 s, about 890 are alive at
    // once, so at a quality scale of 1 the pool does not fill up and cut the rain short.
    ps->SetMaxParticles(2600);
    ps->SetSeed(look_.night ? 5 : 3);
    ps->shape = EmitterShape::Box;
    // With the emitter 26 m ahead, the 60 m box reaches from about 4 m behind the rider to 56 m in
    // front. Drops start some 12 m up and fall about 19 m in an average life, so they reach the
    // road before they expire.
    ps->shapeSize = {34.f, 2.f, 60.f};
    ps->direction = {0.f, -1.f, 0.f};
    ps->startSpeed = 15.f;
    ps->speedRandom = 0.1f;
    ps->startLifetime = 1.1f;
    ps->lifetimeRandom = 0.15f;
    ps->startSize = ps->endSize = 0.022f;
    // At 15 m/s this draws a streak of about 0.68 m.
    ps->stretch = 0.045f;
    ps->startColor = look_.night ? glm::vec4(0.55f, 0.6f, 0.75f, 0.35f) : glm::vec4(0.85f, 0.9f, 1.f, 0.45f);
    ps->endColor = ps->startColor;
    ps->gravity = {0.f, -4.f, 0.f};
    ps->emissionRate = look_.rainRate;
    rain_ = ps;
  }

  void BuildStreet() {
    const MeshPtr road = RoadChunkMesh();
    // The first piece starts at -24 m, so there is road behind the rider from the start, and the
    // last one ends at 456 m.
    for (int i = 0; i < kChunkCount; ++i) {
      GameObject* chunk = Spawn("Road", nullptr, {0.f, 0.f, static_cast<float>(i - 1) * kChunkLength});
      chunk->AddComponent<MeshRenderer>(road, mats_.road);
      for (float side : {-1.f, 1.f}) {
        // Lamps stagger: left at the chunk start, right half way; the arm reaches over the road.
        const float z = side < 0.f ? 0.f : kChunkLength * 0.5f;
        GameObject* lamp = Spawn("Lamp", chunk, {side * (kRoadHalf + 0.7f), 0.f, z});
        lamp->transform.localScale = glm::vec3(side, 1.f, 1.f);  // the left one mirrored to face the road
        lamp->AddComponent<MeshRenderer>(LampMesh(), std::vector<MaterialPtr>{mats_.lampPole, mats_.lampHead});
        if (look_.night) {
          // A wide cone straight down: pools on the road, the walls lit only low down.
          GameObject* bulb = Spawn("LampLight", lamp, {-1.55f, 6.6f, 0.f});
          // Straight down. The light is a child of the lamp, so the mirrored scale on the left
          // side carries it over the road as well.
          bulb->transform.localRotation = Transform::FromEuler({90.f, 0.f, 0.f});
          auto* l = bulb->AddComponent<Light>();
          l->type = LightType::Spot;
          l->spotAngle = 125.f;
          l->color = Rgb(1.f, 0.76f, 0.48f);
          l->intensity = 2.8f;
          l->range = 19.f;
          AddGlow(lamp, {-1.55f, 6.7f, 0.f}, 1.6f, mats_.lampGlow);
        }
        // A tree between lamps on most pieces.
        if ((i + (side > 0.f ? 1 : 0)) % 3 != 0) {
          GameObject* tree = Spawn("Tree", chunk, {side * (kRoadHalf + 2.6f), 0.16f, z + 6.f});
          // Size and turn follow from the piece number, not from rnd_, so they use up no random
          // draws: sizes cycle through 0.9, 1.0, 1.1 and 1.2.
          tree->transform.localScale = glm::vec3(0.9f + 0.1f * static_cast<float>(i % 4));
          tree->transform.SetLocalEulerAngles({0.f, static_cast<float>(i * 37 % 360), 0.f});
          tree->AddComponent<MeshRenderer>(TreeMesh(), mats_.tree)->castsBlobShadow = true;
        }
      }
      // Lamps, lights and trees are children of the piece, so moving the piece in Place moves them
      // all along.
      chunks_.push_back(chunk);
    }
    for (int side = 0; side < 2; ++side) {
      float z = -30.f;
      for (int i = 0; i < kBuildingsPerSide; ++i) {
        GameObject* b = Spawn("Building", nullptr, {0.f, 0.f, 0.f});
        // Starts without a mesh; PlaceBuilding assigns one straight away, and Place depends on its
        // being there when it reads the bounds.
        auto* r = b->AddComponent<MeshRenderer>(nullptr, std::vector<MaterialPtr>{mats_.building, mats_.windows});
        buildings_[side].push_back(r);
        z = PlaceBuilding(r, side, z);
      }
      // Remembers where the row ends, so that Place can add recycled buildings behind the last
      // one.
      buildingEnd_[side] = z;
    }
  }

  // Gives the building a fresh look and puts it after `z`; returns where the next may start.
  float PlaceBuilding(MeshRenderer* r, int side, float z) {
    r->mesh = BuildingMesh(rnd_.Range(0, 12));
    const Bounds& b = r->mesh->GetBounds();
    const float len = b.Size().z, depth = b.Size().x;
    const float gap = rnd_.Chance(0.3f) ? rnd_.Range(4.f, 9.f) : rnd_.Range(0.5f, 1.5f);
    const float sx = side == 0 ? -1.f : 1.f;
    // Positions are centres, so half the size is added to each edge. With z = 100, a gap of 1 and
    // a length of 20 the centre lands at 111 and the function returns 121. Half the depth on top
    // of the building line keeps the front off the sidewalk, whichever mesh was drawn.
    r->transform().localPosition = {sx * (kBuildingLine + depth * 0.5f + rnd_.Range(0.f, 1.5f)), 0.f,
                                    z + gap + len * 0.5f};
    return z + gap + len;
  }

  void BuildTraffic() {
    const VehicleKind kinds[] = {VehicleKind::Sedan, VehicleKind::Hatch, VehicleKind::Van, VehicleKind::Sedan,
                                 VehicleKind::Truck, VehicleKind::Hatch, VehicleKind::Bus};
    const float ours[] = {26.f, 48.f, 80.f, 120.f, 175.f, 240.f, 320.f};
    const float theirs[] = {40.f, 85.f, 140.f, 210.f, 290.f, 370.f, 430.f};
    for (int i = 0; i < kVehicles; ++i) {
      // The first seven vehicles ride our way and the other seven come towards us; k counts from 0
      // to 6 within each group.
      const bool oncoming = i >= kVehicles / 2;
      const int k = i % (kVehicles / 2);
      Vehicle v;
      // Steps of 3 through 7 entries visit each one once: 0, 3, 6, 2, 5, 1, 4. The offset of 2
      // makes the oncoming group start elsewhere in the list.
      v.kind = kinds[(k * 3 + (oncoming ? 2 : 0)) % 7];
      v.lane = oncoming ? 2 + (k % 2) : (k % 2);
      v.speed = oncoming ? rnd_.Range(13.f, 18.f) : rnd_.Range(11.f, 16.f);
      v.obj = Spawn("Vehicle", nullptr, {kLanes[v.lane], 0.f, oncoming ? theirs[k] : ours[k]});
      if (oncoming) v.obj->transform.SetEulerAngles({0.f, 180.f, 0.f});
      auto* r = v.obj->AddComponent<MeshRenderer>(
          VehicleMesh(v.kind), std::vector<MaterialPtr>{mats_.paints[static_cast<size_t>(i) % mats_.paints.size()],
                                                        mats_.trim, mats_.lamps});
      r->castsBlobShadow = true;
      r->blobShadowStrength = 0.6f;
      if (look_.night) {
        const float half = VehicleLength(v.kind) * 0.5f;
        for (float sx : {-0.7f, 0.7f}) {
          AddGlow(v.obj, {sx, 0.8f, half + 0.25f}, 1.5f, mats_.headGlow);
          AddGlow(v.obj, {sx, 0.85f, -half - 0.15f}, 0.7f, mats_.tailGlow);
        }
      }
      vehicles_.push_back(v);
    }
  }

  // Poses the rider, then recycles road, buildings and traffic against the new ride position.
  // Update must advance clock_ and rideZ_ first.
  void Place(float dt) {
    const float t = clock_;  // the scene's own clock: every load rides the same
    // The rider: steady lane-split line with a little sway and road buzz.
    const float sway = std::sin(t * 0.7f) * 0.12f;
    rig_->transform.localPosition = {kRideX + sway, kEyeHeight + std::sin(t * 9.f) * 0.004f, rideZ_};
    rig_->transform.SetLocalEulerAngles({4.f, std::sin(t * 0.5f) * 1.2f, -sway * 6.f});
    // Must follow the rig's new pose: the camera is a child of the rig, so copying its rotation
    // earlier would leave the sky a frame behind.
    skyCamera_->transform().SetRotation(camera_->transform().Rotation());
    skyCamera_->fieldOfView = camera_->fieldOfView;
    if (flare_) {
      // Set far out along the same direction as the painted disc and measured from the rider, so
      // the flare stays over the sun as the ride goes on.
      flare_->transform.localPosition = rig_->transform.localPosition + sunDisc_ * 4000.f;
    }

    for (GameObject* chunk : chunks_) {
      // A piece moves once its far end is 30 m behind. The first one, covering -24 to 0, jumps 480
      // m when the rider passes 30 and then starts at 456, exactly where the last piece ends, so
      // the road has no gap.
      if (chunk->transform.localPosition.z + kChunkLength < rideZ_ - 30.f) {
        chunk->transform.localPosition.z += static_cast<float>(kChunkCount) * kChunkLength;
      }
    }
    for (int side = 0; side < 2; ++side) {
      for (MeshRenderer* r : buildings_[side]) {
        const float halfLen = r->mesh->GetBounds().Size().z * 0.5f;
        // The building gets a new mesh as well as a new place, so its length is read afresh on
        // each pass. The returned end becomes the starting point for the next one on that side.
        if (r->transform().localPosition.z + halfLen < rideZ_ - 40.f) buildingEnd_[side] = PlaceBuilding(r, side, buildingEnd_[side]);
      }
    }
    for (Vehicle& v : vehicles_) {
      const bool oncoming = v.lane >= 2;
      glm::vec3& p = v.obj->transform.localPosition;
      p.z += (oncoming ? -v.speed : v.speed) * dt;
      // Checking behind the rider is enough: vehicles in our direction do at most 16 m/s against
      // the rider's 21, and oncoming ones drive towards -Z, so both groups drop back in the end.
      if (p.z < rideZ_ - 40.f) {
        // Back in somewhere ahead, clear of the others in its lane.
        float z = rideZ_ + (oncoming ? rnd_.Range(200.f, 420.f) : rnd_.Range(90.f, 260.f));
        // A spot is clear when no other vehicle in the lane is within 22 m. With one at 160, a
        // first pick of 150 moves to 175 and then 200. A lane has at most three others, and each
        // can block no more than two of the 25 m steps, so twelve tries are enough.
        for (int tries = 0; tries < 12; ++tries) {
          bool clear = true;
          for (const Vehicle& o : vehicles_) {
            if (&o != &v && o.lane == v.lane && std::abs(o.obj->transform.localPosition.z - z) < 22.f) clear = false;
          }
          if (clear) break;
          z += 25.f;
        }
        p.z = z;
      }
    }
  }

  void DrawCaption() {
    const RenderDemoCaptionHook& hook = CaptionHook();
    // Without a hook the panel is left out too, not just its text.
    if (!hook) return;
    const glm::vec2 screen = Draw2D::ScreenSize();
    const float h = screen.y * 0.2f;
    // Holds x, y, width and height as shares of the screen, so panel.w below is the height. On a
    // 1280 x 720 screen that is about 38, 36, 538 and 144.
    const glm::vec4 panel{screen.x * 0.03f, screen.y * 0.05f, screen.x * 0.42f, h};
    Draw2D::Rect(panel, {0.04f, 0.05f, 0.09f, 0.55f});
    Draw2D::Rect({panel.x, panel.y, screen.y * 0.008f, panel.w}, {1.f, 0.55f, 0.15f, 0.95f});
    hook(panel, look_.night);
  }

  struct Vehicle {
    GameObject* obj = nullptr;
    VehicleKind kind = VehicleKind::Sedan;
    int lane = 0;
    float speed = 0.f;
  };

  Look look_;
  Random rnd_;
  Materials mats_;
  float rideZ_ = 0.f;
  float clock_ = 0.f;  // seconds since the scene started
  GameObject* rig_ = nullptr;
  GameObject* flare_ = nullptr;
  Camera* camera_ = nullptr;
  Camera* skyCamera_ = nullptr;
  Light* sunLight_ = nullptr;
  glm::vec3 sunDisc_{0.f, 0.f, 1.f};
  ParticleSystem* rain_ = nullptr;
  std::vector<GameObject*> chunks_;
  // Index 0 is the row on the -X side and 1 the row on the +X side, matching the sign chosen in
  // PlaceBuilding.
  std::vector<MeshRenderer*> buildings_[2];
  float buildingEnd_[2] = {0.f, 0.f};
  std::vector<Vehicle> vehicles_;
};

}  // namespace

// Replaces any earlier hook for both looks; an empty one turns the caption off.
void SetRenderDemoCaptionHook(RenderDemoCaptionHook hook) { CaptionHook() = std::move(hook); }

// Registers the recipes alone. The director, and with it the whole street, is created when one of
// the scenes is loaded.
void RegisterRenderDemo(Runtime& rt) {
  rt.RegisterScene("renderDemo", [] { CreateObject("RenderDemo")->AddComponent<DemoDirector>(false); });
  rt.RegisterScene("renderDemoNight", [] { CreateObject("RenderDemo")->AddComponent<DemoDirector>(true); });
}

}  // namespace engine
