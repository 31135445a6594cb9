/*
 * Writes a lightmap index and scale/offset into the object's own MeshRenderer once, in Start, so
 * later changes to the source are not followed.
 */
#include "world/LightmapConnection.h"

#include "platform/render/MeshRenderer.h"
#include "platform/runtime/GameObject.h"

void LightmapConnection::AddData(int index, const glm::vec4& scaleOffset) {
  lightmapIndex = index;
  lightmapScaleOffset = scaleOffset;
}

void LightmapConnection::AddRendererConnection(engine::MeshRenderer* renderer) { connectedRenderer = renderer; }

void LightmapConnection::Start() {
  auto* own = Object().GetComponent<engine::MeshRenderer>();
  if (!own) return;
  const engine::MeshRenderer* source = nullptr;
  // An override that is switched on wins outright: if it has no MeshRenderer, the stored values
  // are used, not connectedRenderer.
  if (useoverrideObject && overrideObject) {
    source = overrideObject->GetComponent<engine::MeshRenderer>();
  } else if (connectedRenderer) {
    source = connectedRenderer;
  }
  if (source) {
    own->lightmapIndex = source->lightmapIndex;
    own->lightmapScaleOffset = source->lightmapScaleOffset;
  } else {
    own->lightmapIndex = lightmapIndex;
    own->lightmapScaleOffset = lightmapScaleOffset;
  }
}
