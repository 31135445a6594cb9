/*
 * Renders a named scene to an image file through a hidden window: it installs a renderer, steps
 * the runtime at a fixed 1/60 s for at least one frame, then saves. The second overload supplies
 * its own runtime with the demo scenes registered.
 */
#include <algorithm>

#include "platform/render/RenderDemo.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/runtime/Log.h"

namespace engine {

bool RenderSceneToPng(Runtime& rt, const std::string& scene, int frames, int width, int height,
                      const std::string& path) {
  if (!rt.HasScene(scene)) {
    Log::Error("screenshot: no scene named \"{}\"", scene);
    return false;
  }
  Window window;
  WindowSettings settings;
  settings.title = "Lanesplit screenshot";
  settings.width = width > 0 ? width : 1280;
  settings.height = height > 0 ? height : 720;
  settings.hidden = true;
  settings.vsync = false;
  settings.highDpi = false;
  if (!window.Create(settings)) return false;
  Renderer& renderer = Renderer::Install(rt, &window);
  bool ok = renderer.HasGpu();
  if (ok) {
    rt.LoadScene(scene);
    for (int i = 0; i < std::max(1, frames); ++i) rt.Frame(1.f / 60.f);
    ok = renderer.SaveScreenshot(path);
  }
  // Runs with or without a GPU, and before the window goes, because the renderer was installed on
  // that window.
  Renderer::Uninstall();
  window.Destroy();
  return ok;
}

bool RenderSceneToPng(const std::string& scene, int frames, int width, int height, const std::string& path) {
  Runtime rt;
  RegisterRenderDemo(rt);
  return RenderSceneToPng(rt, scene, frames, width, height, path);
}

}  // namespace engine
