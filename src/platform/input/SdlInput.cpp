/*
 * Turns SDL events into calls on Input and into pause and focus callbacks for the app. Init opens
 * the SDL subsystems and installs hooks for rumble, system language and opening URLs; after that
 * HandleEvent is the entry point, and it passes pads, fingers and window changes to helpers. One
 * SdlState holds the window, the pad and finger slots and the accelerometer, and a slot's index
 * becomes the id Input sees. SetWindow should come before positions matter, because mouse and
 * finger coordinates are scaled by sizes it records. Shutdown closes the devices before quitting
 * their subsystems, after which Init can run again.
 */
#include "platform/input/SdlInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "platform/input/Input.h"
#include "platform/runtime/Log.h"

namespace engine {
namespace {

constexpr int kMaxFingers = Input::kMaxTouches - 1;  // finger 0 is the mouse

// One gamepad slot; its index is the gamepad number given to Input, so a pad keeps its number
// while connected.
struct Pad {
  bool used = false;
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;  // null for a pad we only know from its events
};

// Maps an SDL finger to a small stable id. Both the device and the finger id are compared, since
// finger ids are told apart only within one device.
struct Finger {
  bool used = false;
  SDL_TouchID touch = 0;
  SDL_FingerID finger = 0;
};

struct SdlState {
  bool initialised = false;
  // Flags of the subsystems that did start, so Shutdown quits just those.
  Uint32 subsystems = 0;
  SDL_Window* window = nullptr;
  glm::ivec2 windowSize{0};  // in window coordinates (points); 0 = same as the screen size
  std::array<Pad, Input::kMaxGamepads> pads{};
  std::array<Finger, kMaxFingers> fingers{};
  SDL_Sensor* accel = nullptr;
  SDL_SensorID accelId = -1;
  bool mouseLeftHeld = false;
  bool paused = false;
  std::function<void(bool)> onPause, onFocus;
};

// Built on first use, so there is no dependence on static initialisation order.
SdlState& Sdl() {
  static SdlState state;
  return state;
}

// Returns Key::Count for a key the engine doesn't use. The ranges rely on Key listing letters,
// digits and function keys in SDL's order: SDL_SCANCODE_C is A + 2, so it becomes Key::A + 2.
Key KeyFromScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
  }
  // Zero is left to the switch, because SDL places it after 9 rather than before 1.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
    return static_cast<Key>(static_cast<int>(Key::Num1) + (code - SDL_SCANCODE_1));
  }
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
  }
  switch (code) {
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    default: return Key::Count;
  }
}

// Mouse coordinates are in window points; touches and the screen size are in drawable pixels.
glm::vec2 MouseToPixels(int x, int y) {
  const SdlState& s = Sdl();
  const glm::vec2 screen(Input::ScreenSize());
  glm::vec2 scale(1.f);
  // With an 800-point window and a 1600-pixel screen the scale is 2, so x = 100 becomes 200. Until
  // a window size is known the scale stays 1, which also avoids dividing by zero.
  if (s.windowSize.x > 0 && s.windowSize.y > 0) scale = screen / glm::vec2(s.windowSize);
  return glm::vec2(static_cast<float>(x), static_cast<float>(y)) * scale;
}

// The arguments are a fallback: once a window is set, its own current sizes replace them. Without
// a window they serve as both point and pixel size, so mouse scaling is 1.
void RefreshSizes(int windowW, int windowH) {
  SdlState& s = Sdl();
  glm::ivec2 drawable(windowW, windowH);
  if (s.window) {
    SDL_GetWindowSize(s.window, &windowW, &windowH);
    SDL_GL_GetDrawableSize(s.window, &drawable.x, &drawable.y);
  }
  s.windowSize = {windowW, windowH};
  if (drawable.x <= 0 || drawable.y <= 0) drawable = s.windowSize;
  Input::SetScreenSize(drawable);
}

// Looks for the id in all slots before claiming the first free one, so a pad never holds two.
// Returns -1 when the id is unknown and create is false, or when the slots are full.
int PadSlot(SDL_JoystickID id, bool create) {
  SdlState& s = Sdl();
  for (int i = 0; i < Input::kMaxGamepads; ++i) {
    if (s.pads[i].used && s.pads[i].id == id) return i;
  }
  if (!create) return -1;
  for (int i = 0; i < Input::kMaxGamepads; ++i) {
    if (!s.pads[i].used) {
      s.pads[i] = Pad{true, id, nullptr};
      return i;
    }
  }
  return -1;
}

// Counts opened controllers only; a pad known just from its events has a slot but is left out.
void UpdateControllerCount() {
  const SdlState& s = Sdl();
  const int open = static_cast<int>(
      std::count_if(s.pads.begin(), s.pads.end(), [](const Pad& p) { return p.controller != nullptr; }));
  Input::SetControllerCount(open);
}

// Takes a device index, which is valid only around the time of connection, and stores the lasting
// instance id instead. If button or axis events already claimed a slot for this id, that slot is
// reused.
void OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  int slot = PadSlot(id, false);
  if (slot >= 0 && Sdl().pads[slot].controller) return;  // SDL reports pads present at start-up twice
  slot = PadSlot(id, true);
  if (slot < 0) {
    Log::Warn("Input: ignoring a controller, {} are already connected", Input::kMaxGamepads);
    return;
  }
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    Log::Warn("Input: could not open controller {}: {}", deviceIndex, SDL_GetError());
    // Gives the slot back, or failed opens would use up the room for other pads.
    Sdl().pads[slot] = Pad{};
    return;
  }
  Sdl().pads[slot].controller = controller;
  const char* name = SDL_GameControllerName(controller);
  Log::Info("Input: controller connected: {}", name ? name : "unnamed");
  UpdateControllerCount();
}

// Takes an instance id, not a device index. An id without a slot is ignored.
void CloseController(SDL_JoystickID id) {
  const int slot = PadSlot(id, false);
  if (slot < 0) return;
  Pad& pad = Sdl().pads[slot];
  if (pad.controller) {
    SDL_GameControllerClose(pad.controller);
    Log::Info("Input: controller disconnected");
  }
  pad = Pad{};
  // Clears the state Input holds for this slot, so buttons held at disconnection don't stay down
  // or pass to the next pad that gets the slot.
  Input::ClearGamepad(slot);
  UpdateControllerCount();
}

int FingerSlot(SDL_TouchID touch, SDL_FingerID finger, bool create) {
  SdlState& s = Sdl();
  for (int i = 0; i < kMaxFingers; ++i) {
    if (s.fingers[i].used && s.fingers[i].touch == touch && s.fingers[i].finger == finger) return i;
  }
  if (!create) return -1;
  for (int i = 0; i < kMaxFingers; ++i) {
    if (!s.fingers[i].used) {
      s.fingers[i] = Finger{true, touch, finger};
      return i;
    }
  }
  return -1;
}

// Only a finger-down event may claim a slot. Motion or release of an unknown finger, such as one
// dropped on focus loss or one beyond the limit, is ignored.
void HandleFinger(const SDL_TouchFingerEvent& e) {
  if (e.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse already counts as finger 0
  const bool down = e.type != SDL_FINGERUP;
  const int slot = FingerSlot(e.touchId, e.fingerId, e.type == SDL_FINGERDOWN);
  if (slot < 0) return;
  const glm::vec2 screen(Input::ScreenSize());
  // SDL gives positions as fractions of the window: x = 0.5 on a 1600-pixel screen becomes 800.
  // Slot 0 is reported as touch 1.
  Input::InjectTouch(slot + 1, glm::vec2(e.x, e.y) * screen, down);
  // Freed only after the release has been injected, so the next finger down can take this id.
  if (!down) Sdl().fingers[slot] = Finger{};
}

// Several events can announce one change, such as the "will" and "did" background pair; the
// callback runs only when the state flips. The flag is set first, so a nested call sees the new
// state.
void SetPaused(bool paused) {
  SdlState& s = Sdl();
  if (s.paused == paused) return;
  s.paused = paused;
  if (s.onPause) s.onPause(paused);
}

void HandleWindow(const SDL_WindowEvent& e) {
  SdlState& s = Sdl();
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (s.onFocus) s.onFocus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      Input::ReleaseAll();  // keys released elsewhere never reach us; better than a stuck throttle
      // Without this, the next mouse motion would press touch 0 again right after ReleaseAll.
      s.mouseLeftHeld = false;
      s.fingers.fill(Finger{});
      if (s.onFocus) s.onFocus(false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      SetPaused(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      SetPaused(false);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      RefreshSizes(e.data1, e.data2);
      break;
    default:
      break;
  }
}

// Expects strength from 0 to 1 and a non-negative time, as the unsigned conversions can't hold
// other values. Strength 0.5 for 0.25 s gives level 32767 on both motors for 250 ms.
void HapticHook(float strength01, float seconds) {
  const auto level = static_cast<Uint16>(strength01 * 0xFFFF);
  const auto ms = static_cast<Uint32>(seconds * 1000.f);
  for (const Pad& pad : Sdl().pads) {
    if (pad.controller) SDL_GameControllerRumble(pad.controller, level, level, ms);
  }
}

std::string LanguageHook() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return {};
  std::string found;
  // SDL lists locales in order of preference and ends the list with a null language, so the first
  // one Input recognises wins.
  for (const SDL_Locale* l = locales; l->language; ++l) {
    const std::string_view name = Input::LanguageForLocale(l->language, "");
    if (!name.empty()) {
      found = name;
      break;
    }
  }
  // The list belongs to the caller; found is a separate string and outlives it.
  SDL_free(locales);
  return found;
}

bool OpenUrlHook(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

// A failure is logged and leaves the flag unset, and Init skips the work that depends on it.
void InitSubsystem(Uint32 flag, const char* what) {
  if (SDL_InitSubSystem(flag) == 0) {
    Sdl().subsystems |= flag;
  } else {
    Log::Warn("Input: no {} support: {}", what, SDL_GetError());
  }
}

void OpenAccelerometer() {
  SdlState& s = Sdl();
  const int count = SDL_NumSensors();
  // Stops at the first accelerometer that opens; one that fails to open doesn't end the search.
  for (int i = 0; i < count && !s.accel; ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    s.accel = SDL_SensorOpen(i);
    // Update events carry the instance id, not the device index i.
    if (s.accel) s.accelId = SDL_SensorGetInstanceID(s.accel);
  }
  Input::SetAccelerometerPresent(s.accel != nullptr);
  if (s.accel) Log::Info("Input: accelerometer found");
}

}  // namespace

std::string SdlInput::ControllerMappingFile(const std::string& contentDir) {
  namespace fs = std::filesystem;
  // A variable that is set but empty counts as unset. One that names no regular file is logged,
  // and the search goes on in contentDir.
  if (const char* env = std::getenv("SDL_GAMECONTROLLERCONFIG_FILE"); env && *env) {
    std::error_code ec;
    if (fs::is_regular_file(env, ec)) return env;
    Log::Warn("Input: controller mapping file {} not found", env);
  }
  if (contentDir.empty()) return {};
  const fs::path dir(contentDir);
  // For "game/data" this tries game/data first, then game.
  for (const fs::path& candidate : {dir / "gamecontrollerdb.txt", dir.parent_path() / "gamecontrollerdb.txt"}) {
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

// A repeated call does nothing until Shutdown resets the flag.
void SdlInput::Init(const std::string& contentDir) {
  if (Sdl().initialised) return;
  Sdl().initialised = true;
  InitSubsystem(SDL_INIT_GAMECONTROLLER, "game controller");
  InitSubsystem(SDL_INIT_SENSOR, "sensor");
  InitSubsystem(SDL_INIT_HAPTIC, "haptic");

  if (Sdl().subsystems & SDL_INIT_GAMECONTROLLER) {
#ifdef LANESPLIT_DATA_DIR
    const std::string dir = contentDir.empty() ? std::string(LANESPLIT_DATA_DIR) : contentDir;
#else
    const std::string dir = contentDir;
#endif
    const std::string mappings = ControllerMappingFile(dir);
    if (!mappings.empty()) {
      // SDL_IsGameController accepts only pads that have a mapping, so these extend what
      // OpenController will take.
      const int added = SDL_GameControllerAddMappingsFromFile(mappings.c_str());
      if (added < 0) {
        Log::Warn("Input: could not read controller mappings from {}: {}", mappings, SDL_GetError());
      } else {
        Log::Info("Input: {} controller mappings from {}", added, mappings);
      }
    }
  }
  if (Sdl().subsystems & SDL_INIT_SENSOR) OpenAccelerometer();

  InputHooks hooks;
  hooks.hapticPulse = HapticHook;
  hooks.systemLanguage = LanguageHook;
  hooks.openUrl = OpenUrlHook;
  Input::SetHooks(hooks);
}

// Handles are closed while their subsystems still run, and the hooks are replaced before those
// subsystems quit. The app's pause and focus callbacks are kept.
void SdlInput::Shutdown() {
  SdlState& s = Sdl();
  for (int i = 0; i < Input::kMaxGamepads; ++i) {
    if (s.pads[i].controller) SDL_GameControllerClose(s.pads[i].controller);
    s.pads[i] = Pad{};
    Input::ClearGamepad(i);
  }
  Input::SetControllerCount(0);
  if (s.accel) SDL_SensorClose(s.accel);
  s.accel = nullptr;
  s.accelId = -1;
  Input::SetAccelerometerPresent(false);
  Input::SetHooks(InputHooks{});
  if (s.subsystems) SDL_QuitSubSystem(s.subsystems);
  s.subsystems = 0;
  s.initialised = false;
  s.window = nullptr;
  s.windowSize = glm::ivec2(0);
  s.fingers.fill(Finger{});
  s.mouseLeftHeld = false;
  s.paused = false;
}

// Null detaches the window but leaves the last known sizes in place.
void SdlInput::SetWindow(SDL_Window* window) {
  Sdl().window = window;
  if (window) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    RefreshSizes(w, h);
  }
}

// Replaces both callbacks; either may be empty, as they are tested before each call.
void SdlInput::SetAppEventCallbacks(std::function<void(bool paused)> onPause,
                                    std::function<void(bool focused)> onFocus) {
  Sdl().onPause = std::move(onPause);
  Sdl().onFocus = std::move(onFocus);
}

void SdlInput::HandleEvent(const SDL_Event& event) {
  SdlState& s = Sdl();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat of a held key is not a new press.
      if (event.key.repeat) break;
      const Key key = KeyFromScancode(event.key.keysym.scancode);
      if (key != Key::Count) Input::InjectKey(key, event.type == SDL_KEYDOWN);
      break;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // a touch SDL mirrored as the mouse
      const glm::vec2 pos = MouseToPixels(event.motion.x, event.motion.y);
      Input::SetMousePosition(pos);
      // Plain hovering moves the pointer but makes no touch.
      if (s.mouseLeftHeld) Input::InjectTouch(0, pos, true);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const glm::vec2 pos = MouseToPixels(event.button.x, event.button.y);
      Input::SetMousePosition(pos);
      if (event.button.button == SDL_BUTTON_LEFT) {
        s.mouseLeftHeld = down;
        Input::InjectTouch(0, pos, down);
      } else if (event.button.button == SDL_BUTTON_RIGHT) {
        Input::SetTiltMouseHeld(down);
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      HandleFinger(event.tfinger);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // Here which is a device index; in the removal event below it is an instance id.
      OpenController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // SDL's button number is cast directly, so GamepadButton must follow SDL's order; numbers
      // beyond it are dropped.
      if (event.cbutton.button >= static_cast<int>(GamepadButton::Count)) break;
      // Creates a slot if needed, so input from a pad that was never opened still counts.
      const int slot = PadSlot(event.cbutton.which, true);
      if (slot >= 0) {
        Input::SetGamepadButton(slot, static_cast<GamepadButton>(event.cbutton.button),
                                event.type == SDL_CONTROLLERBUTTONDOWN);
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (event.caxis.axis >= static_cast<int>(GamepadAxis::Count)) break;
      const int slot = PadSlot(event.caxis.which, true);
      if (slot >= 0) {
        // The raw range is lopsided: 32767 gives 1, but -32768 would give slightly less than -1
        // and is clamped.
        const float value = std::max(static_cast<float>(event.caxis.value) / 32767.f, -1.f);
        Input::SetGamepadAxis(slot, static_cast<GamepadAxis>(event.caxis.axis), value);
      }
      break;
    }
    case SDL_SENSORUPDATE:
      if (s.accel && event.sensor.which == s.accelId) {
        const float* d = event.sensor.data;
        // A reading of (0, 9.80665, 0) becomes (0, -1, 0).
        Input::SetAccelerometer(glm::vec3(d[0], d[1], d[2]) * (-1.f / SDL_STANDARD_GRAVITY));
      }
      break;
    case SDL_WINDOWEVENT:
      HandleWindow(event.window);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      SetPaused(true);
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      SetPaused(false);
      break;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      Input::RequestQuit();
      break;
    default:
      break;
  }
}

}  // namespace engine
