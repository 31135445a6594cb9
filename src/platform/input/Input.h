// Player input as the game reads it: keys, named buttons and axes, touches, tilt, controllers, haptics,
// plus the few app-level queries (screen, language, URLs, quit) that come from the same back-end.
// The state lives in fixed arrays, so reading or feeding it never allocates.
//
// Named controls ("Throttle", "Brake", "HorizontalDpad", "HorizontalStick", "Wheelie", "Horn", "LookLeft",
// "LookRight", "Pause", "Submit", "Cancel", "UiUp", "UiDown", "UiLeft", "UiRight") are fed by the keyboard, every
// connected game controller and the virtual (scripted) inputs at once. A platform suffix such as "_Android" is
// accepted and ignored, so "Throttle_Android" and "Throttle" are the same control.
//   Keyboard: Up Throttle, Down/S Brake, Left and Right HorizontalDpad (-1/+1), Space/W Wheelie, H/R Horn,
//   (W, R, A and Z are also read directly by the bike: wheelie, horn, gear up and down),
//             Q LookLeft, E LookRight, Escape/P Pause, Enter Submit, Escape/Backspace Cancel, arrows Ui*.
//   Controller: right trigger Throttle, left trigger Brake (axis 0..1, button above 0.3), left stick x
//             HorizontalStick, d-pad left/right HorizontalDpad, A Wheelie and Submit, B Horn and Cancel,
//             Back Cancel, LB/RB LookLeft/LookRight, Start Pause, d-pad and left stick Ui*.
//
// Tilt: Acceleration() is in units of gravity with a phone's convention (x = sideways tilt, (0,-1,0) upright).
// Without an accelerometer (the desktop) a stand-in drives x so tilt steering stays playable:
//   - Left and Right ramp x toward -0.5 g / +0.5 g at 3 g per second and ramp it back to 0 when released
//     (both held counts as neither);
//   - while the right mouse button is held, the mouse x across the window maps linearly to -0.5 .. +0.5 g,
//     overriding the keys.
// SetVirtualTilt overrides both the real sensor and the stand-in until ClearVirtual.
//
// Bad readings (NaN, infinite, |a| > 8 g, |axis| > 1.5) are dropped and the last good value is kept, with at most
// one log line per second.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

enum class Key {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Left, Right, Up, Down, Space, Enter, Escape, Backspace, Tab, LeftShift, RightShift, LeftCtrl,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  glm::vec2 position{0.f};       // pixels, origin top-left, y down
  glm::vec2 deltaPosition{0.f};  // pixels moved since the previous frame
  TouchPhase phase = TouchPhase::Canceled;
};

// A game controller's buttons and axes, in the layout every modern pad shares (Xbox names).
enum class GamepadButton {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

// What a back-end provides for the queries that need the operating system. Any hook may be null.
struct InputHooks {
  void (*hapticPulse)(float strength01, float seconds) = nullptr;
  std::string (*systemLanguage)() = nullptr;  // a locale or language name, or "" when the system does not say
  bool (*openUrl)(const std::string& url) = nullptr;  // only called with http/https URLs
};

class Input {
 public:
  static constexpr int kMaxTouches = 10;
  static constexpr int kMaxGamepads = 4;

  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);  // pressed this frame
  static bool GetKeyUp(Key key);    // released this frame

  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static float GetAxis(std::string_view name);  // -1..1 for HorizontalDpad/HorizontalStick, 0..1 otherwise

  // Touches in the order they began; the mouse is finger 0 while its left button is held.
  static int TouchCount();
  static const Touch& GetTouch(int index);  // out of range gives an ended dummy touch
  static glm::vec2 MousePosition();         // pixels, origin top-left

  static glm::vec3 Acceleration();  // in g, see the tilt notes above; never NaN
  static bool HasAccelerometer();
  static bool ControllerConnected();
  static void HapticPulse(float strength01, float seconds);

  static glm::ivec2 ScreenSize();  // drawable pixels
  static glm::vec4 SafeArea();     // x, y, w, h in pixels; the whole screen unless a back-end says otherwise
  static std::string SystemLanguage();  // one of the game's language names; "English" when unknown
  static void OpenURL(const std::string& url);  // http and https only; anything else is refused with a log line
  static void RequestQuit();
  static bool QuitRequested();

  // Injection, for scripted input, the autopilot and tests. Virtual inputs add to the real ones.
  static void SetVirtualButton(std::string_view name, bool down);
  static void SetVirtualAxis(std::string_view name, float value);
  static void SetVirtualTilt(float xInG);
  static void ClearVirtual();
  static void InjectKey(Key key, bool down);
  static void InjectTouch(int fingerId, glm::vec2 pos, bool down);

  // Called by the app once per frame before its events: clears this frame's edges, retires ended touches and
  // advances the tilt stand-in. dtSeconds < 0 uses the runtime's last unscaled frame time (deterministic when
  // the loop runs on a fixed frame time).
  static void BeginFrame(float dtSeconds = -1.f);
  static void Reset();  // forgets everything, including hooks (tests)

  // Fed by a back-end (SdlInput, the headless driver).
  static void SetGamepadButton(int pad, GamepadButton button, bool down);
  static void SetGamepadAxis(int pad, GamepadAxis axis, float value);  // sticks -1..1, triggers 0..1
  static void ClearGamepad(int pad);  // a controller went away: its held buttons release
  static void SetControllerCount(int count);
  static void SetAccelerometerPresent(bool present);
  static void SetAccelerometer(glm::vec3 g);  // in g, phone convention
  static void SetMousePosition(glm::vec2 pixels);
  static void SetTiltMouseHeld(bool held);  // the right mouse button, for the desktop tilt stand-in
  static void SetScreenSize(glm::ivec2 pixels);
  static void SetSafeArea(glm::vec4 rectPixels);
  static void ReleaseAll();  // focus lost: held keys and pad buttons release, touches are cancelled
  static void SetHooks(const InputHooks& hooks);

  // Maps a locale ("de_DE.UTF-8", "pt-BR", "zh") to one of the game's language names.
  static std::string_view LanguageForLocale(std::string_view locale, std::string_view fallback = "English");
};

}  // namespace engine
