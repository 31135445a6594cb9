/*
 * Gathers keys, pads, touches, tilt and scripted input into one shared State and answers the
 * game's queries from it. Feeding a key, pad or virtual control stores the raw value, then calls
 * Refresh, which rebuilds the named controls from kBindings and marks press and release edges at
 * once. Edges pile up until BeginFrame clears them, so it has to run before the frame's events are
 * fed. Touches and tilt bypass the bindings: touches move through their phases in InjectTouch and
 * BeginFrame, and Acceleration picks a tilt source when asked.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"

namespace engine {
namespace {

// The enumerator order is the index into kControlNames and State::controls, so a new control needs
// its name at the same position.
enum class Control {
  Throttle, Brake, HorizontalDpad, HorizontalStick, Wheelie, Horn, LookLeft, LookRight, Pause, Submit, Cancel,
  UiUp, UiDown, UiLeft, UiRight, Count
};
constexpr int kControlCount = static_cast<int>(Control::Count);
// Matched whole and case-sensitively after ControlIndex cuts the query at its first underscore, so
// a name here can't contain one.
constexpr std::array<std::string_view, kControlCount> kControlNames = {
    "Throttle", "Brake", "HorizontalDpad", "HorizontalStick", "Wheelie", "Horn", "LookLeft", "LookRight",
    "Pause", "Submit", "Cancel", "UiUp", "UiDown", "UiLeft", "UiRight"};

// Bipolar controls keep their sign and run from -1 to 1; the others drop negative values and run
// from 0 to 1.
constexpr bool IsBipolar(Control c) { return c == Control::HorizontalDpad || c == Control::HorizontalStick; }

enum class Source { Key, PadButton, PadAxis };
struct Binding {
  Source source;
  // An index into keyHeld, padButton or padAxis, as the source says.
  int code;
  Control control;
  // On a pad axis the sign picks the direction: LeftY feeds UiUp with -1 and UiDown with 1.
  float scale;
  float threshold;  // pad axes only: how far the scaled value must go to count as the button being held
};
constexpr int K(Key k) { return static_cast<int>(k); }
constexpr int B(GamepadButton b) { return static_cast<int>(b); }
constexpr int X(GamepadAxis a) { return static_cast<int>(a); }

// Physical input -> named control: keys and pad buttons give `scale` while held, pad axes give value x scale.
constexpr Binding kBindings[] = {
    {Source::Key, K(Key::Up), Control::Throttle, 1, 0},
    {Source::Key, K(Key::Down), Control::Brake, 1, 0},
    {Source::Key, K(Key::S), Control::Brake, 1, 0},
    {Source::Key, K(Key::Left), Control::HorizontalDpad, -1, 0},
    {Source::Key, K(Key::Right), Control::HorizontalDpad, 1, 0},
    {Source::Key, K(Key::Space), Control::Wheelie, 1, 0},
    {Source::Key, K(Key::W), Control::Wheelie, 1, 0},  // the bike also reads W and R directly
    {Source::Key, K(Key::H), Control::Horn, 1, 0},
    {Source::Key, K(Key::R), Control::Horn, 1, 0},
    {Source::Key, K(Key::Q), Control::LookLeft, 1, 0},
    {Source::Key, K(Key::E), Control::LookRight, 1, 0},
    {Source::Key, K(Key::Escape), Control::Pause, 1, 0},
    {Source::Key, K(Key::P), Control::Pause, 1, 0},
    {Source::Key, K(Key::Enter), Control::Submit, 1, 0},
    {Source::Key, K(Key::Escape), Control::Cancel, 1, 0},
    {Source::Key, K(Key::Backspace), Control::Cancel, 1, 0},
    {Source::Key, K(Key::Up), Control::UiUp, 1, 0},
    {Source::Key, K(Key::Down), Control::UiDown, 1, 0},
    {Source::Key, K(Key::Left), Control::UiLeft, 1, 0},
    {Source::Key, K(Key::Right), Control::UiRight, 1, 0},
    {Source::PadAxis, X(GamepadAxis::TriggerRight), Control::Throttle, 1, 0.3f},
    {Source::PadAxis, X(GamepadAxis::TriggerLeft), Control::Brake, 1, 0.3f},
    {Source::PadAxis, X(GamepadAxis::LeftX), Control::HorizontalStick, 1, 0.5f},
    {Source::PadButton, B(GamepadButton::DpadLeft), Control::HorizontalDpad, -1, 0},
    {Source::PadButton, B(GamepadButton::DpadRight), Control::HorizontalDpad, 1, 0},
    {Source::PadButton, B(GamepadButton::A), Control::Wheelie, 1, 0},
    {Source::PadButton, B(GamepadButton::A), Control::Submit, 1, 0},
    {Source::PadButton, B(GamepadButton::B), Control::Horn, 1, 0},
    {Source::PadButton, B(GamepadButton::B), Control::Cancel, 1, 0},
    {Source::PadButton, B(GamepadButton::Back), Control::Cancel, 1, 0},
    {Source::PadButton, B(GamepadButton::LeftShoulder), Control::LookLeft, 1, 0},
    {Source::PadButton, B(GamepadButton::RightShoulder), Control::LookRight, 1, 0},
    {Source::PadButton, B(GamepadButton::Start), Control::Pause, 1, 0},
    {Source::PadButton, B(GamepadButton::DpadUp), Control::UiUp, 1, 0},
    {Source::PadButton, B(GamepadButton::DpadDown), Control::UiDown, 1, 0},
    {Source::PadButton, B(GamepadButton::DpadLeft), Control::UiLeft, 1, 0},
    {Source::PadButton, B(GamepadButton::DpadRight), Control::UiRight, 1, 0},
    {Source::PadAxis, X(GamepadAxis::LeftY), Control::UiUp, -1, 0.5f},
    {Source::PadAxis, X(GamepadAxis::LeftY), Control::UiDown, 1, 0.5f},
    {Source::PadAxis, X(GamepadAxis::LeftX), Control::UiLeft, -1, 0.5f},
    {Source::PadAxis, X(GamepadAxis::LeftX), Control::UiRight, 1, 0.5f},
};

constexpr int kKeyCount = static_cast<int>(Key::Count);
constexpr int kPadButtonCount = static_cast<int>(GamepadButton::Count);
constexpr int kPadAxisCount = static_cast<int>(GamepadAxis::Count);
constexpr float kVirtualThreshold = 0.3f;   // a virtual axis beyond this also holds the button
constexpr float kStickDeadZone = 0.08f;     // resting sticks drift a little; below this reads as centred
// Anything beyond this is rejected rather than clamped, for the sensor and the virtual tilt alike.
constexpr float kMaxAccelG = 8.f;
// Slight overshoot is accepted and clamped, so 1.2 is stored as 1, while 1.6 is dropped.
constexpr float kMaxAxis = 1.5f;
constexpr float kStandInTiltG = 0.5f;       // desktop tilt stand-in: full lean
constexpr float kStandInTiltRate = 3.f;     // g per second
constexpr int kMaxWarnedNames = 16;

// The first four fields are results written by Refresh; the virtual pair are inputs that persist
// across frames until they are set again or cleared.
struct ControlState {
  bool held = false, down = false, up = false;
  float axis = 0;
  bool virtualHeld = false;
  float virtualAxis = 0;
};

struct State {
  std::array<bool, kKeyCount> keyHeld{}, keyDown{}, keyUp{};
  bool padButton[Input::kMaxGamepads][kPadButtonCount]{};
  float padAxis[Input::kMaxGamepads][kPadAxisCount]{};
  std::array<ControlState, kControlCount> controls{};

  // Slots 0 to touchCount - 1 are in use, and endPending runs parallel to them.
  std::array<Touch, Input::kMaxTouches> touches{};
  std::array<bool, Input::kMaxTouches> endPending{};  // began and ended in one frame: report Ended next frame
  int touchCount = 0;
  glm::vec2 mouse{0.f};
  bool tiltMouseHeld = false;

  glm::vec3 accel{0.f, -1.f, 0.f};
  bool accelPresent = false;
  // Tells a sensor that is present but has not reported yet from one with a usable value in accel.
  bool hasAccelReading = false;
  float keyTilt = 0;  // desktop stand-in, g
  bool virtualTiltSet = false;
  float virtualTilt = 0;

  int controllerCount = 0;
  glm::ivec2 screen{1280, 720};
  bool safeAreaSet = false;
  glm::vec4 safeArea{0.f};
  bool quit = false;
  InputHooks hooks{};

  double clock = 0;  // seconds of BeginFrame time, for rate-limiting log lines
  // Far enough in the past that the first bad reading is logged even while the clock is still 0.
  double lastBadLog = -1e30;
  // Hashes instead of strings keep this list free of allocation.
  std::array<size_t, kMaxWarnedNames> warnedNames{};
  int warnedCount = 0;
};

// Built on first use, so it is ready even when another static initialiser asks for input.
State& St() {
  static State state;
  return state;
}

const Touch kNoTouch{};

bool Finite(float v) { return std::isfinite(v); }

// Rejected readings are common when a sensor glitches, so the log says so once a second at most.
bool ReportBad(std::string_view what, float value) {
  State& s = St();
  // One timer serves every kind of reading, so a bad tilt within a second of a bad axis goes
  // unlogged. The clock moves only in BeginFrame.
  if (s.clock - s.lastBadLog >= 1.0) {
    s.lastBadLog = s.clock;
    Log::Warn("Input: ignored a bad {} reading ({}); keeping the last good value", what, value);
  }
  return false;
}

// "Throttle_Android" is cut to "Throttle"; without an underscore the whole name is compared.
// Returns -1 for an unknown name, which callers treat as released or zero.
int ControlIndex(std::string_view name) {
  const std::string_view base = name.substr(0, name.find('_'));
  for (int i = 0; i < kControlCount; ++i) {
    if (kControlNames[i] == base) return i;
  }
  State& s = St();
  const size_t hash = std::hash<std::string_view>{}(name);
  const auto end = s.warnedNames.begin() + s.warnedCount;
  // Each unknown name is logged once, so polling it every frame doesn't flood the log. The hash
  // covers the suffix too, so two suffixes of one wrong name count separately. Once the list is
  // full, further names stay silent.
  if (std::find(s.warnedNames.begin(), end, hash) == end && s.warnedCount < kMaxWarnedNames) {
    s.warnedNames[s.warnedCount++] = hash;
    Log::Warn("Input: no control is called '{}'", name);
  }
  return -1;
}

// Recomputes every named control from its sources and records the edges; cheap enough to run on each change.
void Refresh() {
  State& s = St();
  std::array<float, kControlCount> sum{};
  std::array<bool, kControlCount> held{};
  for (const Binding& b : kBindings) {
    const int c = static_cast<int>(b.control);
    const bool bipolar = IsBipolar(b.control);
    float value = 0;
    bool active = false;
    switch (b.source) {
      case Source::Key:
        active = s.keyHeld[b.code];
        if (active) value = b.scale;
        break;
      case Source::PadButton:
        for (int p = 0; p < Input::kMaxGamepads; ++p) {
          active = active || s.padButton[p][b.code];
        }
        if (active) value = b.scale;
        break;
      case Source::PadAxis:
        // The strongest deflection among the pads wins instead of their sum: 0.4 on one and -0.7
        // on another give -0.7.
        for (int p = 0; p < Input::kMaxGamepads; ++p) {
          const float v = s.padAxis[p][b.code] * b.scale;
          if (std::abs(v) > std::abs(value)) value = v;
        }
        // For one-sided controls the sign matters: LeftY at 0.6 gives UiDown 0.6, which is held,
        // and UiUp -0.6, which is not.
        active = bipolar ? std::abs(value) > b.threshold : value > b.threshold;
        break;
    }
    // Without this, a stick pushed the other way would subtract from a key held for the same
    // control.
    if (!bipolar) value = std::max(value, 0.f);
    // Opposite inputs cancel in the axis but not in the button: Left and Right together give
    // HorizontalDpad 0, yet it is held.
    sum[c] += value;
    held[c] = held[c] || active;
  }
  for (int c = 0; c < kControlCount; ++c) {
    ControlState& cs = s.controls[c];
    const bool bipolar = IsBipolar(static_cast<Control>(c));
    float axis = sum[c] + cs.virtualAxis;
    bool isHeld = held[c] || cs.virtualHeld;
    if (bipolar) {
      // A virtual button alone marks a bipolar control as held but leaves its axis unchanged,
      // since it carries no direction.
      isHeld = isHeld || std::abs(cs.virtualAxis) > kVirtualThreshold;
      axis = std::clamp(axis, -1.f, 1.f);
    } else {
      isHeld = isHeld || cs.virtualAxis > kVirtualThreshold;
      // On a one-sided control a virtual button counts as full deflection, and the clamp below
      // absorbs any excess from other inputs.
      if (cs.virtualHeld) axis += 1.f;
      axis = std::clamp(axis, 0.f, 1.f);
    }
    cs.axis = axis;
    // Edges are set here and never cleared, so a press and release within one frame leave both
    // flags visible. A second source pressing a control that is already held makes no new edge.
    if (isHeld && !cs.held) cs.down = true;
    if (!isHeld && cs.held) cs.up = true;
    cs.held = isHeld;
  }
}

bool ValidKey(Key key) { return static_cast<int>(key) >= 0 && static_cast<int>(key) < kKeyCount; }
bool ValidPad(int pad) { return pad >= 0 && pad < Input::kMaxGamepads; }

// A touch with endPending still shows Began, but its finger has already lifted, so it must not
// take further events.
bool IsTouchLive(int i) {
  const State& s = St();
  const TouchPhase p = s.touches[i].phase;
  return p != TouchPhase::Ended && p != TouchPhase::Canceled && !s.endPending[i];
}

// An id can occur twice in one frame, once for a finished touch and once for a new one; the
// finished entry is skipped.
int FindLiveTouch(int fingerId) {
  const State& s = St();
  for (int i = 0; i < s.touchCount; ++i) {
    if (s.touches[i].fingerId == fingerId && IsTouchLive(i)) return i;
  }
  return -1;
}

// Builds a gravity vector of length 1 from the sideways part: 0.5 gives y of about -0.866. Beyond
// 1 g the max holds y at 0, where the square root would otherwise give NaN.
glm::vec3 GravityWithTilt(float x) { return {x, -std::sqrt(std::max(0.f, 1.f - x * x)), 0.f}; }

// The prefix must be lower case, since only the text is folded, and only its ASCII letters.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool Input::GetKey(Key key) { return ValidKey(key) && St().keyHeld[static_cast<int>(key)]; }
bool Input::GetKeyDown(Key key) { return ValidKey(key) && St().keyDown[static_cast<int>(key)]; }
bool Input::GetKeyUp(Key key) { return ValidKey(key) && St().keyUp[static_cast<int>(key)]; }

bool Input::GetButton(std::string_view name) {
  const int c = ControlIndex(name);
  return c >= 0 && St().controls[c].held;
}
bool Input::GetButtonDown(std::string_view name) {
  const int c = ControlIndex(name);
  return c >= 0 && St().controls[c].down;
}
bool Input::GetButtonUp(std::string_view name) {
  const int c = ControlIndex(name);
  return c >= 0 && St().controls[c].up;
}
float Input::GetAxis(std::string_view name) {
  const int c = ControlIndex(name);
  return c >= 0 ? St().controls[c].axis : 0.f;
}

int Input::TouchCount() { return St().touchCount; }
// The reference points into the slot array. BeginFrame compacts that array, so keep a copy, not
// the reference, across frames.
const Touch& Input::GetTouch(int index) {
  const State& s = St();
  return index >= 0 && index < s.touchCount ? s.touches[index] : kNoTouch;
}
glm::vec2 Input::MousePosition() { return St().mouse; }

// The first source available wins: virtual tilt, then the sensor, then the mouse, then the key
// ramp.
glm::vec3 Input::Acceleration() {
  const State& s = St();
  if (s.virtualTiltSet) return GravityWithTilt(s.virtualTilt);
  if (s.accelPresent) return s.hasAccelReading ? s.accel : glm::vec3(0.f, -1.f, 0.f);
  if (s.tiltMouseHeld && s.screen.x > 0) {
    // On a 1280-pixel screen, x = 960 gives 0.25 here and a tilt of 0.25 g. The clamp below covers
    // a pointer outside the window.
    const float across = s.mouse.x / static_cast<float>(s.screen.x) - 0.5f;
    return GravityWithTilt(std::clamp(across * 2.f * kStandInTiltG, -kStandInTiltG, kStandInTiltG));
  }
  return GravityWithTilt(s.keyTilt);
}
bool Input::HasAccelerometer() { return St().accelPresent; }
bool Input::ControllerConnected() { return St().controllerCount > 0; }

void Input::HapticPulse(float strength01, float seconds) {
  if (!Finite(strength01) || !Finite(seconds) || seconds <= 0.f || strength01 <= 0.f) return;
  const State& s = St();
  // Longer or stronger requests are shortened to 5 seconds and full strength.
  if (s.hooks.hapticPulse) s.hooks.hapticPulse(std::min(strength01, 1.f), std::min(seconds, 5.f));
}

glm::ivec2 Input::ScreenSize() { return St().screen; }
glm::vec4 Input::SafeArea() {
  const State& s = St();
  return s.safeAreaSet ? s.safeArea : glm::vec4(0.f, 0.f, s.screen.x, s.screen.y);
}

std::string Input::SystemLanguage() {
  const State& s = St();
  if (s.hooks.systemLanguage) {
    std::string fromSystem = s.hooks.systemLanguage();
    // The empty fallback separates an unknown locale from a known one, so the search can go on to
    // the next source.
    const std::string_view known = LanguageForLocale(fromSystem, "");
    if (!known.empty()) return std::string(known);
    // The hook may also answer with a language name rather than a locale.
    if (!fromSystem.empty()) {
      for (std::string_view name : {"English", "Chinese", "Danish", "Dutch", "French", "German", "Hungarian",
                                    "Indonesian", "Italian", "Japanese", "Korean", "Polish", "Portuguese",
                                    "Romanian", "Russian", "Spanish", "Swedish", "Turkish"}) {
        if (name == fromSystem) return fromSystem;
      }
    }
  }
  // The variables are tried in the usual POSIX order of precedence. A value such as "C" or "POSIX"
  // maps to no language, so the next one is tried.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) {
      const std::string_view known = LanguageForLocale(value, "");
      if (!known.empty()) return std::string(known);
    }
  }
  return "English";
}

void Input::OpenURL(const std::string& url) {
  const bool web = (StartsWithNoCase(url, "http://") && url.size() > 7) ||
                   (StartsWithNoCase(url, "https://") && url.size() > 8);
  if (!web) {
    Log::Warn("Input: refused to open '{}': not a web link (only http and https are opened)", url);
    return;
  }
  const State& s = St();
  if (!s.hooks.openUrl) {
    Log::Info("Input: no browser available to open {}", url);
    return;
  }
  if (!s.hooks.openUrl(url)) Log::Warn("Input: could not open {}", url);
}

// The request stays set until Reset.
void Input::RequestQuit() { St().quit = true; }
bool Input::QuitRequested() { return St().quit; }

void Input::SetVirtualButton(std::string_view name, bool down) {
  const int c = ControlIndex(name);
  if (c < 0) return;
  St().controls[c].virtualHeld = down;
  // Refreshing at once makes the change and its edge visible to queries later in the same frame.
  Refresh();
}

void Input::SetVirtualAxis(std::string_view name, float value) {
  const int c = ControlIndex(name);
  if (c < 0) return;
  if (!Finite(value) || std::abs(value) > kMaxAxis) {
    ReportBad("axis", value);
    return;
  }
  St().controls[c].virtualAxis = std::clamp(value, -1.f, 1.f);
  Refresh();
}

// Tilt is not a named control, so no Refresh is needed. Values past 1 g are kept as given, and
// GravityWithTilt copes with them.
void Input::SetVirtualTilt(float xInG) {
  if (!Finite(xInG) || std::abs(xInG) > kMaxAccelG) {
    ReportBad("tilt", xInG);
    return;
  }
  State& s = St();
  s.virtualTiltSet = true;
  s.virtualTilt = xInG;
}

void Input::ClearVirtual() {
  State& s = St();
  for (ControlState& c : s.controls) {
    c.virtualHeld = false;
    c.virtualAxis = 0;
  }
  s.virtualTiltSet = false;
  s.virtualTilt = 0;
  // A control gets its release edge here only if no key or pad still holds it.
  Refresh();
}

void Input::InjectKey(Key key, bool down) {
  if (!ValidKey(key)) return;
  State& s = St();
  const int k = static_cast<int>(key);
  if (down == s.keyHeld[k]) return;  // auto-repeat and duplicate releases carry no news
  s.keyHeld[k] = down;
  (down ? s.keyDown : s.keyUp)[k] = true;
  Refresh();
}

// down = true both starts a touch and moves an existing one; which it is depends on whether the
// finger already has a live slot.
void Input::InjectTouch(int fingerId, glm::vec2 pos, bool down) {
  if (!Finite(pos.x) || !Finite(pos.y)) {
    // The sum is non-finite whenever either coordinate is, so one number is enough for the log.
    ReportBad("touch position", pos.x + pos.y);
    return;
  }
  State& s = St();
  int i = FindLiveTouch(fingerId);
  if (i < 0) {
    if (!down) return;
    // Touches that ended this frame keep their slots until BeginFrame, so they count towards the
    // limit.
    if (s.touchCount == kMaxTouches) {
      ReportBad("touch count", static_cast<float>(kMaxTouches + 1));
      return;
    }
    i = s.touchCount++;
    s.touches[i] = Touch{fingerId, pos, glm::vec2(0.f), TouchPhase::Began};
    s.endPending[i] = false;
    return;
  }
  Touch& t = s.touches[i];
  // A touch that moves in its first frame stays Began with a zero delta, so the game can't miss
  // its start. Later moves add up, and deltaPosition covers the whole frame.
  if (pos != t.position && t.phase != TouchPhase::Began) {
    t.deltaPosition += pos - t.position;
    t.phase = TouchPhase::Moved;
  }
  t.position = pos;
  if (!down) {
    if (t.phase == TouchPhase::Began) {
      // A tap shorter than a frame is shown as Began now; BeginFrame turns it into Ended for the
      // next frame.
      s.endPending[i] = true;
    } else {
      t.phase = TouchPhase::Ended;
    }
  }
}

void Input::BeginFrame(float dtSeconds) {
  State& s = St();
  if (dtSeconds < 0.f) dtSeconds = Time::UnscaledDeltaTime();
  // Catches NaN, which passes the negative test above, and a fallback time that is itself
  // unusable.
  if (!Finite(dtSeconds) || dtSeconds < 0.f) dtSeconds = 0.f;
  dtSeconds = std::min(dtSeconds, Time::kMaxFrameTime);
  s.clock += dtSeconds;

  s.keyDown.fill(false);
  s.keyUp.fill(false);
  // held is left alone: it describes the present state, while the edges belong to one frame.
  for (ControlState& c : s.controls) c.down = c.up = false;

  int kept = 0;
  // Compacts in place and keeps the order. kept never passes i, so no slot is overwritten before
  // it has been read.
  for (int i = 0; i < s.touchCount; ++i) {
    Touch t = s.touches[i];
    // These have been visible as finished since the last frame, so their slots can go.
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    t.phase = s.endPending[i] ? TouchPhase::Ended : TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0.f);
    s.touches[kept] = t;
    s.endPending[kept] = false;
    ++kept;
  }
  s.touchCount = kept;

  const bool left = s.keyHeld[K(Key::Left)];
  const bool right = s.keyHeld[K(Key::Right)];
  const float target = left == right ? 0.f : (left ? -kStandInTiltG : kStandInTiltG);
  const float step = kStandInTiltRate * dtSeconds;
  // At 60 frames per second the step is 0.05 g, so full lean takes 10 frames. min and max stop the
  // ramp exactly on the target.
  s.keyTilt = s.keyTilt < target ? std::min(s.keyTilt + step, target) : std::max(s.keyTilt - step, target);
}

// Also restores the default screen size and forgets which unknown names were logged.
void Input::Reset() { St() = State{}; }

void Input::SetGamepadButton(int pad, GamepadButton button, bool down) {
  const int b = static_cast<int>(button);
  if (!ValidPad(pad) || b < 0 || b >= kPadButtonCount) return;
  St().padButton[pad][b] = down;
  Refresh();
}

void Input::SetGamepadAxis(int pad, GamepadAxis axis, float value) {
  const int a = static_cast<int>(axis);
  if (!ValidPad(pad) || a < 0 || a >= kPadAxisCount) return;
  if (!Finite(value) || std::abs(value) > kMaxAxis) {
    ReportBad("controller axis", value);
    return;
  }
  const bool trigger = axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight;
  value = std::clamp(value, trigger ? 0.f : -1.f, 1.f);
  if (!trigger) {
    const float magnitude = std::abs(value);
    // Rescales what lies beyond the dead zone so the output starts from 0 without a jump: 0.08
    // gives 0, 0.54 gives 0.5 and 1 gives 1. The thresholds in kBindings apply to this rescaled
    // value, so 0.5 there means 0.54 on the stick.
    value = magnitude < kStickDeadZone ? 0.f
                                       : std::copysign((magnitude - kStickDeadZone) / (1.f - kStickDeadZone), value);
  }
  St().padAxis[pad][a] = value;
  Refresh();
}

void Input::ClearGamepad(int pad) {
  if (!ValidPad(pad)) return;
  State& s = St();
  std::fill(std::begin(s.padButton[pad]), std::end(s.padButton[pad]), false);
  std::fill(std::begin(s.padAxis[pad]), std::end(s.padAxis[pad]), 0.f);
  Refresh();
}

// This count serves ControllerConnected alone; buttons held on a pad that went away are released
// by ClearGamepad.
void Input::SetControllerCount(int count) { St().controllerCount = std::max(count, 0); }

void Input::SetAccelerometerPresent(bool present) {
  State& s = St();
  s.accelPresent = present;
  // Drops the old reading, so a sensor that returns reads as upright until it reports again.
  if (!present) s.hasAccelReading = false;
}

void Input::SetAccelerometer(glm::vec3 g) {
  // All three parts are checked before anything is stored, so a bad one can't leave a mixed
  // vector.
  for (int i = 0; i < 3; ++i) {
    if (!Finite(g[i]) || std::abs(g[i]) > kMaxAccelG) {
      ReportBad("accelerometer", g[i]);
      return;
    }
  }
  State& s = St();
  s.accel = g;
  s.hasAccelReading = true;
}

void Input::SetMousePosition(glm::vec2 pixels) {
  if (Finite(pixels.x) && Finite(pixels.y)) St().mouse = pixels;
}

void Input::SetTiltMouseHeld(bool held) { St().tiltMouseHeld = held; }

void Input::SetScreenSize(glm::ivec2 pixels) {
  if (pixels.x > 0 && pixels.y > 0) St().screen = pixels;
}

void Input::SetSafeArea(glm::vec4 rectPixels) {
  State& s = St();
  // Unlike the other setters, an unusable rectangle discards the last one, and SafeArea goes back
  // to the whole screen.
  s.safeAreaSet = Finite(rectPixels.x) && Finite(rectPixels.y) && Finite(rectPixels.z) && Finite(rectPixels.w) &&
                  rectPixels.z > 0.f && rectPixels.w > 0.f;
  if (s.safeAreaSet) s.safeArea = rectPixels;
}

// Virtual inputs are left alone, so scripted controls stay held through a loss of focus.
void Input::ReleaseAll() {
  State& s = St();
  for (int k = 0; k < kKeyCount; ++k) {
    if (s.keyHeld[k]) {
      s.keyHeld[k] = false;
      // The raw key edge has to be set by hand, because Refresh records edges for named controls
      // only.
      s.keyUp[k] = true;
    }
  }
  for (auto& pad : s.padButton) std::fill(std::begin(pad), std::end(pad), false);
  for (auto& pad : s.padAxis) std::fill(std::begin(pad), std::end(pad), 0.f);
  for (int i = 0; i < s.touchCount; ++i) {
    // Touches waiting to end are cancelled too, though IsTouchLive excludes them; those already
    // Ended keep that phase.
    if (IsTouchLive(i) || s.endPending[i]) {
      s.touches[i].phase = TouchPhase::Canceled;
      s.endPending[i] = false;
    }
  }
  s.tiltMouseHeld = false;
  Refresh();
}

void Input::SetHooks(const InputHooks& hooks) { St().hooks = hooks; }

// The result views a literal or the caller's fallback, so the fallback's text must outlive it.
std::string_view Input::LanguageForLocale(std::string_view locale, std::string_view fallback) {
  struct Entry {
    std::string_view code, language;
  };
  static constexpr Entry kLanguages[] = {
      {"en", "English"},   {"zh", "Chinese"},  {"da", "Danish"},     {"nl", "Dutch"},   {"fr", "French"},
      {"de", "German"},    {"hu", "Hungarian"}, {"id", "Indonesian"}, {"in", "Indonesian"},
      {"it", "Italian"},   {"ja", "Japanese"}, {"ko", "Korean"},     {"pl", "Polish"},  {"pt", "Portuguese"},
      {"ru", "Russian"},   {"es", "Spanish"},  {"sv", "Swedish"},    {"ro", "Romanian"},    {"tr", "Turkish"}};
  // Cuts off region and encoding: "pt-BR" becomes "pt" and "de_DE.UTF-8" becomes "de".
  const size_t end = locale.find_first_of("_-.@ ");
  const std::string_view code = locale.substr(0, end);
  // This check also keeps the copy below within its three-character buffer. Three-letter codes
  // pass it but match no table entry, so they end in the fallback.
  if (code.size() < 2 || code.size() > 3) return fallback;
  char lower[3] = {};
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view key(lower, code.size());
  for (const Entry& e : kLanguages) {
    if (e.code == key) return e.language;
  }
  return fallback;
}

}  // namespace engine
