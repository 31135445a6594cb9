// Keeps a moved road piece's baked-lighting slot: before its first frame it gives its own
// renderer a lightmap index and scale/offset, copied from an override object or a connected
// renderer, or taken from the values stored with it.
#pragma once

#include <glm/vec4.hpp>

#include "platform/runtime/Component.h"

namespace engine {
class GameObject;
class MeshRenderer;
}  // namespace engine

class LightmapConnection : public engine::Component {
 public:
  bool useoverrideObject = false;
  engine::GameObject* overrideObject = nullptr;
  engine::MeshRenderer* connectedRenderer = nullptr;
  int lightmapIndex = -1;
  glm::vec4 lightmapScaleOffset{1.f, 1.f, 0.f, 0.f};

  // Authoring helpers: they only store the values.
  void AddData(int index, const glm::vec4& scaleOffset);
  void AddRendererConnection(engine::MeshRenderer* renderer);

  void Start() override;
};
