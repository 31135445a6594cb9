/*
 * Gives a checkpoint or finish-line object its gate when it starts. The mesh is built around the
 * object's own origin, so the gate appears wherever the object is placed.
 */
#include "core/RoadMarker.h"

#include <memory>

#include <glm/vec4.hpp>

#include "core/GameStateManager.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

namespace {
using glm::vec4;

const engine::MaterialPtr& MarkerMaterial() {
  static const engine::MaterialPtr m = [] {
    auto mat = std::make_shared<engine::Material>("RoadMarker", engine::ShaderKind::Lit);
    mat->SetFloat("_Specular", 0.1f);
    return mat;
  }();
  return m;
}
}  // namespace

// kind and both borders are read once here, so they must be set before the object starts; later
// changes do not rebuild the gate.
void RoadMarker::Start() {
  BuildMarkerArt(Object(), kind == Kind::FinishLine, GameStateManager::terrainLeftBorder,
                 GameStateManager::terrainRightBorder);
}

void BuildMarkerArt(engine::GameObject& marker, bool finishLine, float left, float right) {
  engine::MeshBuilder b;
  const float width = right - left;
  const float centre = (left + right) * 0.5f;
  if (finishLine) {
    // A chequered band across the road under a gantry.
    for (int i = 0; i < static_cast<int>(width / 0.5f); ++i) {
      for (int j = 0; j < 2; ++j) {
        b.SetColor((i + j) % 2 ? vec4(0.05f, 0.05f, 0.05f, 1) : vec4(0.95f, 0.95f, 0.95f, 1));
        // Columns are 0.5 m wide and the count is rounded down: a 15.2 m road gets 30 columns, and
        // the last 0.2 m stays bare.
        const float x = left + 0.5f * static_cast<float>(i);
        b.Quad({x, -0.19f, 0.5f * j}, {x, -0.19f, 0.5f * (j + 1)}, {x + 0.5f, -0.19f, 0.5f * (j + 1)},
               {x + 0.5f, -0.19f, 0.5f * j}, {0, 1, 0});
      }
    }
  }
  b.SetColor(finishLine ? vec4(0.85f, 0.15f, 0.1f, 1) : vec4(0.1f, 0.45f, 0.9f, 1));
  for (float x : {left - 0.8f, right + 0.8f}) b.Box({x, 2.5f, 0}, {0.35f, 5.f, 0.35f});
  b.Box({centre, 5.2f, 0}, {width + 2.f, 0.8f, 0.3f});
  b.SetColor(vec4(1, 1, 1, 1));
  // The white panel sits on the -z face of the beam, the side seen when riding towards +z.
  b.Box({centre, 5.2f, -0.16f}, {width * 0.5f, 0.4f, 0.02f});
  marker.AddComponent<engine::MeshRenderer>(b.Build(finishLine ? "FinishLine" : "CheckPoint"), MarkerMaterial());
}
