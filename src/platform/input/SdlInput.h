// The SDL back-end of Input: turns the app's SDL events into input state and app callbacks, and opens the
// controller, sensor and haptic subsystems. Only the app's event pump and its tests include this header.
//
// The mouse is touch finger 0 while its left button is held (moving it then is a drag); SDL touch fingers get
// ids 1 and up. Positions are in drawable pixels, so on a high-density display mouse coordinates are scaled.
// Accelerometer readings are converted from SDL's m/s² (gravity reads positive "up") to the phone convention
// in g that Input uses (at rest upright: y = -1).
#pragma once

#include <functional>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

class SdlInput {
 public:
  // Opens SDL's controller, sensor and haptic subsystems (each is optional: a missing one is logged), loads a
  // controller mapping file when there is one and installs the Input hooks. contentDir is the authored data
  // folder; empty uses the build's default.
  static void Init(const std::string& contentDir = "");
  static void Shutdown();

  // The window whose size turns normalised touch coordinates into pixels; also sets Input's screen size.
  static void SetWindow(SDL_Window* window);

  // Called from the app's event pump for every SDL event.
  static void HandleEvent(const SDL_Event& event);

  // paused: minimised or sent to the background (true) and back (false); focused: keyboard focus changes.
  static void SetAppEventCallbacks(std::function<void(bool paused)> onPause,
                                   std::function<void(bool focused)> onFocus);

  // The controller mapping file Init loads: $SDL_GAMECONTROLLERCONFIG_FILE, else a gamecontrollerdb.txt in or
  // beside contentDir; "" when there is none.
  static std::string ControllerMappingFile(const std::string& contentDir);
};

}  // namespace engine
