/*
 * Empties a frame for reuse while its vectors keep their storage, and groups runs of neighbouring
 * 2D quads that can share one draw call.
 */
#include "platform/render/FrameData.h"

namespace engine {

void FrameData::Clear() {
  passes.clear();
  items.clear();
  instances.clear();
  lights.clear();
  particleVertices.clear();
  flareQuads.clear();
  flareBatches.clear();
  flareProbes.clear();
  uiQuads = nullptr;
  uiBatches.clear();
  drawn.clear();
}

// Merges neighbours only, so textures A, A, B, A give batches of 2, 1 and 1. first + count must
// stay within quads.
void BuildBatches2D(const std::vector<Quad2D>& quads, uint32_t first, uint32_t count, std::vector<Batch2D>& out) {
  const size_t start = out.size();  // never merge into an earlier call's batches
  for (uint32_t i = first; i < first + count; ++i) {
    const Quad2D& q = quads[i];
    if (out.size() > start) {
      Batch2D& b = out.back();
      if (b.first + b.count == i && b.texture == q.texture && b.additive == q.additive && b.clip == q.clip) {
        ++b.count;
        continue;
      }
    }
    out.push_back({i, 1, q.texture, q.additive, q.clip});
  }
}

}  // namespace engine
