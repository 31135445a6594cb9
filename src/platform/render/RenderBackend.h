// Back-ends execute a FrameData: the OpenGL one draws it, the null one only counts what it
// would upload (tests and headless runs without a context).
#pragma once

#include <memory>

#include "platform/render/FrameData.h"
#include "platform/render/Image.h"

namespace engine {

class Window;
struct RenderStats;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual bool IsGpu() const = 0;
  // Draws the frame; adds buffer and texture uploads to the stats.
  virtual void Execute(const FrameData& frame, RenderStats& stats) = 0;
  virtual bool ReadPixels(Image& out) = 0;
  virtual void Finish() {}
};

std::unique_ptr<RenderBackend> MakeNullBackend();
// Null when the context is unusable (shaders fail to build); the caller falls back.
std::unique_ptr<RenderBackend> MakeGlBackend(Window& window);

}  // namespace engine
