/*
 * Owns an SDL window, its GL context and a hold on SDL's video subsystem. Create starts video,
 * then tries each GL flavour with a fresh window until TryContext accepts one, and publishes the
 * window through Current only at the end. Destroy releases everything in reverse order and also
 * serves as the clean-up for a failed Create. The other methods cope with a missing window or
 * context, so they may be called before Create or after Destroy.
 */
#include "platform/render/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

#include "platform/runtime/Log.h"

namespace engine {
namespace {
Window* current = nullptr;

// SDL reads these attributes when it creates the window and context, so they must be set before
// both. The reset drops what the previous attempt left, such as the forward-compatible flag, which
// would otherwise carry over into the ES attempt.
void SetAttributes(GlFlavour flavour) {
  SDL_GL_ResetAttributes();
  if (flavour == GlFlavour::Core33) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  }
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

const char* FlavourName(GlFlavour f) { return f == GlFlavour::Core33 ? "OpenGL 3.3 core" : "OpenGL ES 3.0"; }
}  // namespace

Window::~Window() { Destroy(); }

Window* Window::Current() { return current; }

// Closes whatever this object had open first, so it can be called again to reopen with new
// settings.
bool Window::Create(const WindowSettings& settings) {
  Destroy();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // A hidden window needs no display: fall back to the offscreen driver when the default fails.
    const std::string why = SDL_GetError();
    // A driver named in the environment is respected, so the fallback applies only when none was
    // chosen. The first error was copied beforehand because the second attempt can overwrite SDL's
    // message.
    if (settings.hidden && !std::getenv("SDL_VIDEODRIVER")) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("window: no video driver ({}; offscreen: {})", why, SDL_GetError());
        return false;
      }
    } else {
      Log::Error("window: SDL video could not start: {}", why);
      return false;
    }
  }
  // Set only after a successful start, so that Destroy gives back exactly one SDL_InitSubSystem
  // call.
  sdlVideoInit_ = true;

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen && !settings.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Zero or negative sizes fall back to 1280 by 720, each side on its own.
  const int w = settings.width > 0 ? settings.width : 1280;
  const int h = settings.height > 0 ? settings.height : 720;

  // The window is recreated for each flavour because its pixel format is chosen from the
  // attributes at creation. A rejected window is destroyed before the next try, so a null window_
  // after the loop means that both flavours failed.
  for (GlFlavour flavour : {GlFlavour::Core33, GlFlavour::Es30}) {
    SetAttributes(flavour);
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
      Log::Warn("window: {} window could not be created: {}", FlavourName(flavour), SDL_GetError());
      continue;
    }
    if (TryContext(flavour)) break;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!window_) {
    Log::Error("window: no OpenGL 3.3 core or OpenGL ES 3.0 context could be created");
    // Video is already running here, so a plain return would leave the subsystem held.
    Destroy();
    return false;
  }
  fullscreen_ = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  // Needs the context that TryContext has just made current; earlier it would return without
  // effect.
  SetVsync(settings.vsync);
  const glm::ivec2 size = DrawableSize();
  Log::Info("window: {}x{} on {} ({}, driver {})", size.x, size.y, rendererName_, FlavourName(flavour_),
            SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?");
  current = this;
  return true;
}

// Stores the context and flavour only once every check has passed. On failure it deletes its own
// context and leaves window_ for Create to destroy.
bool Window::TryContext(GlFlavour flavour) {
  SDL_GLContext ctx = SDL_GL_CreateContext(window_);
  if (!ctx) {
    Log::Warn("window: {} context refused: {}", FlavourName(flavour), SDL_GetError());
    return false;
  }
  if (SDL_GL_MakeCurrent(window_, ctx) != 0) {
    Log::Warn("window: {} context could not be made current: {}", FlavourName(flavour), SDL_GetError());
    SDL_GL_DeleteContext(ctx);
    return false;
  }
  // Drivers may hand out a lower version than asked; reject those rather than fail later.
  const int version = epoxy_gl_version();
  const bool desktop = epoxy_is_desktop_gl();
  // epoxy reports the version as ten times major plus minor, so 3.3 is 33 and 3.0 is 30. The
  // desktop test matters too: an ES 3.2 context reports 32 and would pass the ES number check, but
  // a desktop 4.6 context must not.
  if ((flavour == GlFlavour::Core33 && (!desktop || version < 33)) ||
      (flavour == GlFlavour::Es30 && (desktop || version < 30))) {
    Log::Warn("window: {} asked, got GL version {} ({})", FlavourName(flavour), version,
              desktop ? "desktop" : "ES");
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(ctx);
    return false;
  }
  context_ = ctx;
  flavour_ = flavour;
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString can return null, which must not be used to build a std::string.
  rendererName_ = name ? name : "unknown GL renderer";
  return true;
}

// The context goes before its window, and the window before the video subsystem. Each handle is
// cleared once released, so repeated calls, including the one from the destructor, do nothing
// more.
void Window::Destroy() {
  if (current == this) current = nullptr;
  if (context_) {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (sdlVideoInit_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideoInit_ = false;
  }
  flavour_ = GlFlavour::None;
  fullscreen_ = false;
}

// GLSL needs the version directive ahead of any other code. ES fragment shaders have no default
// float precision, so the ES header declares one.
const char* Window::ShaderHeader() const {
  if (flavour_ == GlFlavour::Es30) return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
  return "#version 330 core\n";
}

void Window::ToggleFullscreen() {
  if (!window_) return;
  const bool want = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warn("window: fullscreen switch failed: {}", SDL_GetError());
    return;
  }
  // Changed only after SDL agrees, so a failed switch leaves the flag matching the window.
  fullscreen_ = want;
}

void Window::SetVsync(bool on) {
  if (!context_) return;
  if (on) {
    // Adaptive sync first (tears rather than halving the rate on a missed frame).
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
}

// Can exceed Size on a high-DPI screen: a 1280 by 720 window at scale 2 has 2560 by 1440 pixels.
// Without a window both report zero, so check before dividing by the height.
glm::ivec2 Window::DrawableSize() const {
  if (!window_) return {0, 0};
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::Size() const {
  if (!window_) return {0, 0};
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

void Window::Swap() {
  if (window_ && context_) SDL_GL_SwapWindow(window_);
}

}  // namespace engine
