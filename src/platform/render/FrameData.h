// One frame as the renderer hands it to a back-end: per camera a pass with its matrices and
// a sorted list of draws, with instance data, lights, particle vertices and 2D batches in
// flat arrays. Everything is camera-relative floats. Arrays keep their capacity between
// frames, so building a frame allocates nothing in steady state.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Draw2D.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace engine {

class Camera;
class MeshRenderer;
enum class CameraClear : uint8_t;

constexpr int kMaxLightsPerDraw = 4;
constexpr int kMaxLightsPerPass = 64;

struct InstanceData {
  glm::mat4 model{1.f};  // object → camera-relative world
  glm::vec4 tint{1.f};
};

struct LightData {
  glm::vec4 positionRange{0.f};   // camera-relative position (m), range (m)
  glm::vec4 directionCos{0.f};    // spot direction, cos of the outer half-angle (−2: point light)
  glm::vec4 colorCosInner{0.f};   // colour × intensity, cos of the inner half-angle
};

enum class DrawKind : uint8_t { Mesh, Particles };

// One draw: a submesh with a material, for one or more instances.
struct DrawItem {
  DrawKind kind = DrawKind::Mesh;
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  uint32_t submesh = 0;
  uint32_t instanceFirst = 0, instanceCount = 0;
  uint32_t vertexFirst = 0, vertexCount = 0;  // particles: 4 vertices per sprite
  uint8_t lights[kMaxLightsPerDraw] = {0, 0, 0, 0};  // into the pass's lights
  uint8_t lightCount = 0;
  bool mirrored = false;  // negative scale: the winding flips
  int64_t triangles = 0;
};

// Before merging: one renderer's submesh (or one particle system) in one pass.
struct DrawCandidate {
  DrawItem item;
  uint32_t instance = 0;  // into the candidate instances
  int queue = 2000;
  bool blended = false;
  float distance = 0.f;   // metres from the camera, for back-to-front order
  uint64_t order = 0;     // component id: ties break the same way every frame
  uint32_t lightKey = 0;
};

struct Batch2D {
  uint32_t first = 0, count = 0;  // quads
  TextureId texture = 0;
  bool additive = false;
  glm::vec4 clip{0.f};            // pixels, w ≤ 0: none
};

// A patch of pixels at the far plane where a lens flare sits: drawn with an occlusion query
// so the next frame knows whether scenery hides the sun.
struct FlareProbe {
  Ref<LensFlare> flare;
  glm::vec2 pixel{0.f};  // top-left origin
};

struct CameraPass {
  const Camera* camera = nullptr;
  glm::mat4 viewRotation{1.f};    // view without translation (the eye is the origin)
  glm::mat4 projection{1.f};
  glm::mat4 viewProj{1.f};
  glm::mat3 cameraRotation{1.f};  // camera axes in world (right, up, forward)
  glm::dvec3 eye{0.0};            // world position of the camera
  glm::ivec4 viewport{0};         // pixels, origin bottom-left
  CameraClear clear{};
  glm::vec4 background{0.f};
  const Material* skybox = nullptr;  // full-screen sky behind the pass
  uint32_t firstItem = 0, itemCount = 0;
  uint32_t firstLight = 0, lightCount = 0;
  uint32_t firstFlareBatch = 0, flareBatchCount = 0;
  uint32_t firstProbe = 0, probeCount = 0;
};

struct FrameData {
  glm::ivec2 screen{0};
  std::vector<CameraPass> passes;
  std::vector<DrawItem> items;
  std::vector<InstanceData> instances;
  std::vector<LightData> lights;
  std::vector<Vertex> particleVertices;
  std::vector<Quad2D> flareQuads;
  std::vector<Batch2D> flareBatches;
  std::vector<FlareProbe> flareProbes;
  const std::vector<Quad2D>* uiQuads = nullptr;
  std::vector<Batch2D> uiBatches;
  std::vector<const MeshRenderer*> drawn;  // sorted, for WasDrawn

  // Scene-wide lighting and fog, from RenderSettings and the sun.
  glm::vec3 ambient{0.f};
  glm::vec3 sunDirection{0.f, 1.f, 0.f};  // towards the sun
  glm::vec3 sunColor{0.f};                // colour × intensity (0 when off)
  bool fog = false;
  glm::vec4 fogColor{0.f};
  glm::vec4 fogParams{0.f};  // start, end, density, mode (0 linear, 1 exp, 2 exp²)
  float time = 0.f;          // seconds, for clouds drifting
  int quality = 3;

  void Clear();
};

// Groups quads that share texture, blend and clip into batches (order kept).
void BuildBatches2D(const std::vector<Quad2D>& quads, uint32_t first, uint32_t count, std::vector<Batch2D>& out);

}  // namespace engine
