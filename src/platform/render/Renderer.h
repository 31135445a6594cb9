// The renderer: an engine System whose Render() draws every enabled camera (lowest depth
// first), then the 2D draw list, each frame. It gathers the visible renderers, culls them
// against each camera, picks the nearest lights per draw, sorts by material (blended ones
// back to front) and merges repeats into instanced draws, all camera-relative in double so
// a ride 200 km down the road does not shake. With an OpenGL window it draws with GL;
// without one it uses a null back-end that only records the frame (tests, headless runs).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/FrameData.h"
#include "platform/runtime/Runtime.h"

namespace engine {

class Window;
class RenderBackend;
class MeshRenderer;

struct RenderStats {
  int drawCalls = 0;
  int64_t triangles = 0;
  int bufferUploads = 0;     // vertex/index/instance buffer uploads this frame
  int textureUploads = 0;
  int cameras = 0;
  int objectsDrawn = 0;      // renderer submeshes that passed culling (instances count one each)
  int objectsCulled = 0;
  int instancedDraws = 0;    // draws that carried more than one instance
  int particles = 0;
  int quads2D = 0;
};

class Renderer : public System {
 public:
  // Creates the renderer and adds it to the runtime. With a window that has a GL context
  // (given, or Window::Current()) it draws with OpenGL, otherwise with the null back-end.
  static Renderer& Install(Runtime& rt, Window* window = nullptr);
  static void Uninstall();
  static Renderer* Instance();

  ~Renderer() override;

  void Render() override;
  void OnObjectGone(GameObject& obj) override;

  bool HasGpu() const;
  // 1 (low) … 3 (high): lights per draw, particle density, sky detail; renderers with a
  // higher minQuality are skipped.
  void SetQuality(int level);
  int Quality() const { return quality_; }

  const RenderStats& Stats() const { return stats_; }
  const FrameData& LastFrame() const { return frame_; }
  bool WasDrawn(const MeshRenderer* renderer) const;  // in the last frame, by any camera

  // Reads the default framebuffer as drawn by the last Render (call before the swap).
  bool ReadPixels(Image& out);
  // Writes the last frame as PNG; false with a log line when there is no GPU or no file.
  bool SaveScreenshot(const std::string& path);
  // Blocks until the GPU has drawn everything issued (benchmarks time whole frames).
  void WaitForGpu();
  // Size used when there is no window (null back-end); the window's drawable size otherwise.
  void SetScreenSize(int width, int height);

 private:
  Renderer(Runtime& rt, Window* window);
  void BuildFrame();
  void BuildPass(const class Camera& cam, glm::ivec2 screen);
  void CollectLights(CameraPass& pass);
  void PickLights(const CameraPass& pass, const glm::vec3& center, float radius, DrawCandidate& c) const;
  void EmitParticles(CameraPass& pass, const class ParticleSystem& ps);
  void EmitFlares(CameraPass& pass);
  void MergeCandidates();
  void Count2D();

  Runtime& rt_;
  Window* window_;
  std::unique_ptr<RenderBackend> backend_;
  FrameData frame_;
  std::vector<DrawCandidate> candidates_;
  std::vector<uint32_t> order_;
  std::vector<InstanceData> candidateInstances_;
  std::vector<const MeshRenderer*> drawnScratch_;
  std::vector<const class Camera*> cameras_;
  RenderStats stats_;
  int quality_ = 3;
  glm::ivec2 headlessSize_{1280, 720};
};

// Renders a registered scene offscreen and writes a PNG: opens a hidden window (the
// offscreen driver when there is no display), installs a renderer, loads the scene, steps
// `frames` frames of 1/60 s and saves the last one. The first form uses the caller's runtime
// (its scenes); the second makes a fresh runtime that knows the render demo scenes.
bool RenderSceneToPng(Runtime& rt, const std::string& scene, int frames, int width, int height,
                      const std::string& path);
bool RenderSceneToPng(const std::string& scene, int frames, int width, int height, const std::string& path);

}  // namespace engine
