// The game's window and its OpenGL context, on SDL2. It asks for OpenGL 3.3 core and falls
// back to OpenGL ES 3.0; a hidden window on SDL's "offscreen" driver (Mesa EGL, software
// rasteriser, no display server) is how screenshots and CI render.
#pragma once

#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;  // from SDL2; only the app's back-end needs it

namespace engine {

struct WindowSettings {
  std::string title = "Lanesplit";
  int width = 1280;   // pixels (points on a high-DPI screen)
  int height = 720;
  bool fullscreen = false;  // desktop-sized borderless
  bool vsync = true;
  bool hidden = false;      // never shown: screenshots and tests
  bool highDpi = true;
};

enum class GlFlavour { None, Core33, Es30 };

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its context current. Returns false, with a log line saying
  // why, when neither a window nor a context can be had; the object then stays empty.
  bool Create(const WindowSettings& settings);
  void Destroy();

  bool IsOpen() const { return window_ != nullptr; }
  bool HasContext() const { return context_ != nullptr; }
  GlFlavour Flavour() const { return flavour_; }
  // "#version 330 core" or "#version 300 es" plus default precisions: put before every shader.
  const char* ShaderHeader() const;

  void ToggleFullscreen();
  bool IsFullscreen() const { return fullscreen_; }
  void SetVsync(bool on);
  glm::ivec2 DrawableSize() const;  // pixels of the default framebuffer
  glm::ivec2 Size() const;          // window size in screen points
  void Swap();

  SDL_Window* Sdl() const { return window_; }
  const std::string& Renderer() const { return rendererName_; }  // GL_RENDERER, for logs

  // The most recently created window that is still open (the renderer picks it up).
  static Window* Current();

 private:
  bool TryContext(GlFlavour flavour);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  GlFlavour flavour_ = GlFlavour::None;
  bool fullscreen_ = false;
  bool sdlVideoInit_ = false;
  std::string rendererName_;
};

}  // namespace engine
