/*
 * Looks up and replaces a renderer's materials by slot: reads past the end fall back to the last
 * entry, writes there grow the array.
 */
#include "platform/render/MeshRenderer.h"

namespace engine {

const MaterialPtr& MeshRenderer::GetMaterial(size_t submesh) const {
  static const MaterialPtr none;
  if (materials.empty()) return none;
  return materials[submesh < materials.size() ? submesh : materials.size() - 1];
}

void MeshRenderer::SetMaterial(MaterialPtr material, size_t slot) {
  if (slot >= materials.size()) materials.resize(slot + 1);
  materials[slot] = std::move(material);
}

}  // namespace engine
