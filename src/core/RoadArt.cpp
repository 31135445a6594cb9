/*
 * Builds the road tiles and gates as single coloured meshes and sets the light, fog and sky of a
 * run. A tile is laid from the ground up: ground, shoulders, asphalt and paint at slightly rising
 * heights, then barriers, then scenery outside the borders. Colours go into the mesh through
 * SetColor, which stays in force for the shapes that follow, so tiles and gates can share one
 * material.
 */
#include "core/RoadArt.h"

#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Sky.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Resources.h"

namespace {
using glm::vec3;
using glm::vec4;

// Created on the first call and shared by each tile and gate, so changing a property on it changes
// them all.
const engine::MaterialPtr& RoadMaterial() {
  static const engine::MaterialPtr m = [] {
    auto mat = std::make_shared<engine::Material>("StandInRoad", engine::ShaderKind::Lit);
    mat->SetFloat("_Specular", 0.1f);
    return mat;
  }();
  return m;
}

struct Palette {
  vec4 asphalt, shoulder, ground, groundFar, accent;
};

Palette PaletteFor(Location l) {
  switch (l) {
    case Location::Desert:
      return {{0.3f, 0.29f, 0.28f, 1}, {0.55f, 0.45f, 0.32f, 1}, {0.86f, 0.7f, 0.45f, 1}, {0.8f, 0.6f, 0.38f, 1},
              {0.55f, 0.33f, 0.2f, 1}};
    case Location::City:
      return {{0.22f, 0.22f, 0.24f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.58f, 0.57f, 0.55f, 1}, {0.45f, 0.45f, 0.47f, 1},
              {0.7f, 0.55f, 0.4f, 1}};
    case Location::Winter:
      return {{0.25f, 0.26f, 0.29f, 1}, {0.8f, 0.82f, 0.86f, 1}, {0.93f, 0.95f, 0.98f, 1}, {0.85f, 0.88f, 0.93f, 1},
              {0.15f, 0.32f, 0.22f, 1}};
    // Highway leaves the switch for the return below, which also gives any value outside the enum
    // a palette.
    case Location::Highway:
      break;
  }
  return {{0.24f, 0.24f, 0.26f, 1}, {0.42f, 0.4f, 0.36f, 1}, {0.36f, 0.58f, 0.26f, 1}, {0.3f, 0.5f, 0.22f, 1},
          {0.16f, 0.38f, 0.16f, 1}};
}

// A horizontal rectangle facing up; callers pass x0 < x1 and z0 < z1 to keep the corner order.
void Flat(engine::MeshBuilder& b, float x0, float x1, float z0, float z1, float y, const vec4& c) {
  b.SetColor(c);
  b.Quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {0, 1, 0});
}

void Tree(engine::MeshBuilder& b, const vec3& at, float size, const vec4& leaves, bool snow) {
  b.SetColor(vec4(0.35f, 0.24f, 0.15f, 1));
  b.Cylinder(at, 0.15f * size, 1.2f * size, 6);
  b.SetColor(leaves);
  b.Cone(at + vec3(0, 1.0f * size, 0), 1.3f * size, 2.6f * size, 7);
  // The upper cone is white under snow, otherwise a lighter shade of the leaves.
  b.SetColor(snow ? vec4(0.95f, 0.97f, 1, 1) : leaves * 1.15f);
  b.Cone(at + vec3(0, 2.4f * size, 0), 0.85f * size, 1.8f * size, 7);
}

void Scenery(engine::MeshBuilder& b, Location location, bool night, const Palette& p, float left, float right,
             float length, int variant) {
  // The seed depends on variant and location alone, so a rebuilt tile gets the same scenery;
  // variant 2 gives 1154 plus the location's value. Night is left out and draws no random numbers,
  // so buildings stand in the same places by day and night.
  engine::Random rng(1000 + static_cast<uint64_t>(variant) * 77 + static_cast<uint64_t>(location));
  for (float side : {-1.f, 1.f}) {
    // The scenery starts where the 1 m shoulder ends. Adding side * distance then moves outwards
    // on both sides: with left at -6 the edge is -7, and a distance of 10 gives -17.
    const float edge = side < 0 ? left - 1.f : right + 1.f;
    switch (location) {
      case Location::Highway:
      case Location::Winter:
        for (int i = 0; i < 5; ++i) {
          const float d = rng.Range(6.f, 45.f);
          Tree(b, {edge + side * d, 0, rng.Range(0.f, length)}, rng.Range(0.9f, 1.6f),
               location == Location::Winter ? vec4(0.12f, 0.3f, 0.2f, 1) : p.accent, location == Location::Winter);
        }
        break;
      case Location::Desert:
        for (int i = 0; i < 4; ++i) {
          const vec3 at{edge + side * rng.Range(5.f, 50.f), 0, rng.Range(0.f, length)};
          if (rng.Chance(0.5f)) {
            b.SetColor(vec4(0.25f, 0.45f, 0.2f, 1));
            b.Cylinder(at, 0.25f, rng.Range(1.5f, 3.f), 7);
            b.Cylinder(at + vec3(0.35f, 0.9f, 0), 0.16f, 0.9f, 6);
          } else {
            b.SetColor(p.accent);
            const float s = rng.Range(0.8f, 3.f);
            // The centre is raised by half of the 0.8 * s height, so the rock rests on the ground.
            b.Box(at + vec3(0, s * 0.4f, 0), {s * 1.4f, s * 0.8f, s});
          }
        }
        break;
      case Location::City: {
        float z = 0;
        while (z < length) {
          const float w = rng.Range(8.f, 14.f);
          const float h = rng.Range(8.f, 30.f);
          const float depth = rng.Range(10.f, 18.f);
          // Half the depth is added so that the wall facing the road stands 4 m from the edge,
          // however deep the building is.
          const float x = edge + side * (4.f + depth * 0.5f);
          b.SetColor(vec4(rng.Range(0.4f, 0.75f), rng.Range(0.4f, 0.7f), rng.Range(0.4f, 0.65f), 1));
          // The box is 1 m shorter than its plot, which leaves half a metre free at each end and a
          // 1 m gap between neighbours.
          b.Box({x, h * 0.5f, z + w * 0.5f}, {depth, h, w - 1.f});
          // Rows of windows on the face toward the road, lit at night.
          b.SetColor(night ? vec4(1.f, 0.85f, 0.45f, 1) : vec4(0.25f, 0.35f, 0.45f, 1));
          // Windows sit 2 cm in front of the wall; in the same plane the two surfaces would
          // flicker.
          const float face = x - side * (depth * 0.5f + 0.02f);
          // A row every 3 m from 3 m up: a building 10 m high gets rows at 3 and 6, as 9 is not
          // below 9.
          for (float wy = 3.f; wy < h - 1.f; wy += 3.f) {
            b.Quad({face, wy, z + 1.f}, {face, wy + 1.2f, z + 1.f}, {face, wy + 1.2f, z + w - 2.f}, {face, wy, z + w - 2.f},
                   {-side, 0, 0});
          }
          z += w;
        }
        break;
      }
    }
  }
}
}  // namespace

// With twoWay set, s.lanes must not be empty, since the centre line is measured from its first
// lane. The lane marks also expect lanes to run towards +x and oppositeLanes towards -x, each list
// starting at the centre.
engine::MeshPtr BuildRoadTileMesh(Location location, bool night, const TrafficSegment& s, bool twoWay, float left,
                                  float right, float length, int variant) {
  const Palette p = PaletteFor(location);
  engine::MeshBuilder b;
  // Ground to both sides, then the shoulders and the asphalt.
  Flat(b, left - 120.f, left - 1.f, 0, length, -0.02f, p.ground);
  Flat(b, right + 1.f, right + 120.f, 0, length, -0.02f, p.ground);
  Flat(b, left - 1.f, left, 0, length, -0.01f, p.shoulder);
  Flat(b, right, right + 1.f, 0, length, -0.01f, p.shoulder);
  Flat(b, left, right, 0, length, 0.f, p.asphalt);

  const vec4 white{0.92f, 0.92f, 0.9f, 1}, yellow{0.95f, 0.75f, 0.1f, 1};
  // Paint lies 5 mm above the asphalt so that the two do not fight for the same depth.
  const float y = 0.005f, line = 0.14f;
  // The left line is yellow on a one-way road; on a two-way road yellow marks the centre instead.
  Flat(b, left + 0.15f, left + 0.15f + line, 0, length, y, twoWay ? white : yellow);
  Flat(b, right - 0.15f - line, right - 0.15f, 0, length, y, white);
  auto dashes = [&](float x) {
    // Dashes of 3 m every 10 m. The pattern runs on unbroken across tiles only if the length is a
    // multiple of 10: a 40 m tile has dashes at 0, 10, 20 and 30, and the next one starts at 40.
    for (float z = 0; z < length; z += 10.f) Flat(b, x - line * 0.5f, x + line * 0.5f, z, z + 3.f, y, white);
  };
  const float half = s.laneWidth * 0.5f;
  // Marks go between neighbours only, so n lanes get n - 1 rows. Lanes at 1.75 and 5.25 with a
  // width of 3.5 give one row at 3.5. Writing i + 1 < size also copes with an empty list, where
  // size - 1 would wrap around.
  for (size_t i = 0; i + 1 < s.lanes.size(); ++i) dashes(s.lanes[i] + half);
  if (twoWay) {
    for (size_t i = 0; i + 1 < s.oppositeLanes.size(); ++i) dashes(s.oppositeLanes[i] - half);
    // Half a lane before the first lane is the centre: 1.75 - 1.75 = 0. The two yellow stripes
    // leave 12 cm between them.
    const float mid = s.lanes.front() - half;
    Flat(b, mid - 0.2f, mid - 0.06f, 0, length, y, yellow);
    Flat(b, mid + 0.06f, mid + 0.2f, 0, length, y, yellow);
  }
  // Barriers along both borders: a rail on posts, or a kerb in the city.
  for (float x : {left - 0.5f, right + 0.5f}) {
    if (location == Location::City) {
      b.SetColor(vec4(0.7f, 0.7f, 0.68f, 1));
      b.Box({x, 0.08f, length * 0.5f}, {0.3f, 0.16f, length});
      // Lamps at 5 and 25 on a 40 m tile keep their 20 m spacing over the joint, as the next one
      // stands at 45.
      for (float z = 5.f; z < length; z += 20.f) {  // street lamps
        b.SetColor(vec4(0.3f, 0.3f, 0.32f, 1));
        // The sign of x tells the left barrier from the right, so the borders must lie on either
        // side of x = 0. The post goes outwards and its arm reaches in over the road.
        b.Box({x + (x < 0 ? -0.4f : 0.4f), 3.f, z}, {0.12f, 6.f, 0.12f});
        b.SetColor(night ? vec4(1.f, 0.9f, 0.6f, 1) : vec4(0.8f, 0.8f, 0.75f, 1));
        b.Box({x + (x < 0 ? 0.3f : -0.3f), 6.f, z}, {1.4f, 0.12f, 0.3f});
      }
    } else {
      b.SetColor(vec4(0.72f, 0.74f, 0.76f, 1));
      b.Box({x, 0.65f, length * 0.5f}, {0.05f, 0.3f, length});
      b.SetColor(vec4(0.4f, 0.4f, 0.42f, 1));
      // Posts stand just outside the rail, which leaves its road side smooth.
      for (float z = 0; z < length; z += 4.f) b.Box({x + (x < 0 ? -0.06f : 0.06f), 0.35f, z}, {0.1f, 0.7f, 0.1f});
    }
  }
  Scenery(b, location, night, p, left, right, length, variant);
  return b.Build("RoadTile");
}

void AttachRoadTile(engine::GameObject& tile, const engine::MeshPtr& mesh) {
  tile.AddComponent<engine::MeshRenderer>(mesh, RoadMaterial());
}

void BuildMarkerArt(engine::GameObject& marker, bool finishLine, float left, float right) {
  engine::MeshBuilder b;
  const float width = right - left;
  const float centre = (left + right) * 0.5f;
  if (finishLine) {
    // A chequered band across the road under a gantry.
    for (int i = 0; i < static_cast<int>(width / 0.5f); ++i) {
      for (int j = 0; j < 2; ++j) {
        // Adding column and row makes the colour alternate in both directions.
        b.SetColor((i + j) % 2 ? vec4(0.05f, 0.05f, 0.05f, 1) : vec4(0.95f, 0.95f, 0.95f, 1));
        const float x = left + 0.5f * static_cast<float>(i);
        b.Quad({x, -0.19f, 0.5f * j}, {x, -0.19f, 0.5f * (j + 1)}, {x + 0.5f, -0.19f, 0.5f * (j + 1)},
               {x + 0.5f, -0.19f, 0.5f * j}, {0, 1, 0});
      }
    }
  }
  b.SetColor(finishLine ? vec4(0.85f, 0.15f, 0.1f, 1) : vec4(0.1f, 0.45f, 0.9f, 1));
  for (float x : {left - 0.8f, right + 0.8f}) b.Box({x, 2.5f, 0}, {0.35f, 5.f, 0.35f});
  // The beam spans 4.8 to 5.6 m and so covers the post tops at 5 m; the extra 2 m of width takes
  // it just past their outer faces.
  b.Box({centre, 5.2f, 0}, {width + 2.f, 0.8f, 0.3f});
  b.SetColor(vec4(1, 1, 1, 1));
  b.Box({centre, 5.2f, -0.16f}, {width * 0.5f, 0.4f, 0.02f});
  marker.AddComponent<engine::MeshRenderer>(b.Build(finishLine ? "FinishLine" : "CheckPoint"), RoadMaterial());
}

void SetUpRunLighting(Location location, TimeOfDay timeOfDay) {
  using engine::RenderSettings;
  // Reset comes first, or it would wipe the values set below. The stock skies are registered
  // before one is loaded by name.
  RenderSettings::Reset();
  engine::RegisterStockSkies();
  const char* sky = timeOfDay == TimeOfDay::Noon ? "Noon" : timeOfDay == TimeOfDay::Evening ? "Evening" : "Night";
  RenderSettings::skybox = engine::Resources::Load<engine::Material>(std::string("_Skybox/SkyboxMat_") + sky);
  // Each call creates another sun, so call this once per run scene.
  engine::GameObject* sun = engine::CreateObject("Sun");
  auto* light = sun->AddComponent<engine::Light>();
  light->type = engine::LightType::Directional;
  switch (timeOfDay) {
    case TimeOfDay::Noon:
      sun->transform.SetEulerAngles({50, 30, 0});
      light->color = {1.f, 0.97f, 0.9f, 1};
      light->intensity = 1.1f;
      RenderSettings::ambientLight = {0.5f, 0.52f, 0.58f, 1};
      RenderSettings::fogColor = location == Location::Desert ? vec4(0.86f, 0.8f, 0.7f, 1) : vec4(0.72f, 0.8f, 0.88f, 1);
      break;
    case TimeOfDay::Evening:
      sun->transform.SetEulerAngles({12, -60, 0});
      light->color = {1.f, 0.7f, 0.45f, 1};
      light->intensity = 0.9f;
      RenderSettings::ambientLight = {0.42f, 0.36f, 0.38f, 1};
      RenderSettings::fogColor = {0.85f, 0.62f, 0.5f, 1};
      break;
    case TimeOfDay::Night:
      sun->transform.SetEulerAngles({40, 150, 0});
      light->color = {0.55f, 0.62f, 0.85f, 1};
      light->intensity = 0.25f;
      RenderSettings::ambientLight = {0.16f, 0.18f, 0.26f, 1};
      RenderSettings::fogColor = {0.05f, 0.06f, 0.1f, 1};
      break;
  }
  // This has to follow the switch, which has already set a fog colour. A winter evening changes
  // from orange to pale grey, while a winter night keeps its dark fog.
  if (location == Location::Winter && timeOfDay != TimeOfDay::Night) RenderSettings::fogColor = {0.85f, 0.88f, 0.92f, 1};
  RenderSettings::fogStartDistance = 60.f;
  RenderSettings::fogEndDistance = 380.f;
  RenderSettings::sun = light;
}
