#include <unordered_map>

#include "platform/render/RenderBackend.h"
#include "platform/render/Renderer.h"

namespace engine {
namespace {

// Counts uploads the way the GL back-end makes them: each mesh once per version, and one
// stream per frame for instances, particles and 2D quads.
class NullBackend final : public RenderBackend {
 public:
  bool IsGpu() const override { return false; }

  void Execute(const FrameData& frame, RenderStats& stats) override {
    for (const DrawItem& item : frame.items) {
      if (item.kind != DrawKind::Mesh || !item.mesh) continue;
      uint32_t& seen = versions_[item.mesh->Id()];
      if (seen != item.mesh->Version()) {
        seen = item.mesh->Version();
        stats.bufferUploads += 2;  // vertices and indices
      }
    }
    if (!frame.instances.empty()) ++stats.bufferUploads;
    if (!frame.particleVertices.empty()) ++stats.bufferUploads;
    if (!frame.flareQuads.empty()) ++stats.bufferUploads;
    if (frame.uiQuads && !frame.uiQuads->empty()) ++stats.bufferUploads;
  }

  bool ReadPixels(Image&) override { return false; }

 private:
  std::unordered_map<uint64_t, uint32_t> versions_;
};

}  // namespace

std::unique_ptr<RenderBackend> MakeNullBackend() { return std::make_unique<NullBackend>(); }

}  // namespace engine
