// Input state fed through SdlInput::HandleEvent with hand-made SDL events; no window or device is opened.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/runtime/AllocStats.h"
#include "platform/runtime/Log.h"
#include "support/Support.h"

using engine::GamepadAxis;
using engine::Input;
using engine::Key;
using engine::SdlInput;
using engine::TouchPhase;

namespace {

// Drives the static Input state the way a running game would: the helpers build SDL events,
// SdlInput::HandleEvent takes them in, and the tests read the result back through Input.
// Input::BeginFrame marks the frame boundary, so down and up edges and touch phases belong to the
// events handled since the last call, and its argument is the time that ramps and log limits run
// on. Since the state is static, the fixture resets it before and after each test. Virtual inputs,
// sensor readings and hooks are set on Input directly and go through the same queries.
constexpr float kFrame = 1.f / 60.f;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { ResetAll(); }
  // Clearing the callbacks matters because a test may install lambdas that capture its own locals
  // by reference, which are gone once it returns. Clearing the log lets CountInLog start from zero
  // in each test.
  static void ResetAll() {
    SdlInput::Shutdown();
    SdlInput::SetAppEventCallbacks(nullptr, nullptr);
    Input::Reset();
    engine::Log::ClearRecent();
  }

  // Fills in the scancode and leaves the key symbol at zero, so a mapping has to go by physical
  // key position for these tests to pass.
  static void KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    SdlInput::HandleEvent(e);
  }
  // Calls that leave out the pad share controller 7; pass other ids to act as several controllers
  // at once.
  static void PadButton(SDL_GameControllerButton button, bool down, SDL_JoystickID pad = 7) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    SdlInput::HandleEvent(e);
  }
  // Takes -1 to 1 and scales it to SDL's signed 16-bit range: 0.2 becomes 6553 and -1 becomes
  // -32767. A value well outside that range would not fit in Sint16. The rounding is why partial
  // values are compared with a tolerance.
  static void PadAxis(SDL_GameControllerAxis axis, float value, SDL_JoystickID pad = 7) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(std::lround(value * 32767.f));
    SdlInput::HandleEvent(e);
  }
  // Motion and button events use different members of the SDL_Event union, so the type decides
  // which one is filled. The button argument has no effect on motion.
  static void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
    }
    SdlInput::HandleEvent(e);
  }
  // Coordinates are fractions of the window, as SDL reports them, not pixels. The touch device is
  // fixed, so the finger id alone tells fingers apart.
  static void Finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    SdlInput::HandleEvent(e);
  }
  static void Window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    SdlInput::HandleEvent(e);
  }
  // Searches by id because the index of a touch can change when another one ends. Returns null
  // when no such touch exists; look it up again after each event or frame instead of keeping the
  // pointer.
  static const engine::Touch* FindTouch(int fingerId) {
    for (int i = 0; i < Input::TouchCount(); ++i) {
      if (Input::GetTouch(i).fingerId == fingerId) return &Input::GetTouch(i);
    }
    return nullptr;
  }
  // Counts occurrences in the recent log text, not lines. The search resumes one character after
  // each hit.
  static int CountInLog(const std::string& needle) {
    const std::string log = engine::Log::Recent();
    int n = 0;
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
    return n;
  }
};

TEST_F(InputTest, KeysDriveNamedControlsWithOneFrameEdges) {
  struct Case {
    SDL_Scancode code;
    Key key;
    const char* control;
    // Axis value expected while the key is held; left gives -1 where the other controls give 1.
    float axis;
  };
  const Case cases[] = {
      {SDL_SCANCODE_UP, Key::Up, "Throttle", 1},         {SDL_SCANCODE_W, Key::W, "Wheelie_Android", 1},
      {SDL_SCANCODE_S, Key::S, "Brake", 1},              {SDL_SCANCODE_LEFT, Key::Left, "HorizontalDpad", -1},
      {SDL_SCANCODE_RIGHT, Key::Right, "HorizontalDpad_Android", 1}, {SDL_SCANCODE_SPACE, Key::Space, "Wheelie", 1},
      {SDL_SCANCODE_R, Key::R, "Horn", 1},               {SDL_SCANCODE_Q, Key::Q, "LookLeft", 1},
      {SDL_SCANCODE_E, Key::E, "LookRight", 1},          {SDL_SCANCODE_RETURN, Key::Enter, "Submit", 1},
      {SDL_SCANCODE_ESCAPE, Key::Escape, "Cancel", 1},   {SDL_SCANCODE_DOWN, Key::Down, "UiDown", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Input::BeginFrame(kFrame);
    // The press is visible at once, without waiting for the next BeginFrame.
    KeyEvent(c.code, true);
    EXPECT_TRUE(Input::GetKey(c.key));
    EXPECT_TRUE(Input::GetKeyDown(c.key));
    EXPECT_TRUE(Input::GetButton(c.control));
    EXPECT_TRUE(Input::GetButtonDown(c.control));
    EXPECT_FLOAT_EQ(Input::GetAxis(c.control), c.axis);

    Input::BeginFrame(kFrame);
    // The operating system repeats a held key as further key-down events. They must not count as
    // new presses, though the control stays held.
    KeyEvent(c.code, true, /*repeat=*/true);
    EXPECT_FALSE(Input::GetKeyDown(c.key));
    EXPECT_FALSE(Input::GetButtonDown(c.control));
    EXPECT_TRUE(Input::GetButton(c.control));

    // Released in the same frame as the repeat, so the up edge comes from the event itself and
    // lasts until the next BeginFrame.
    KeyEvent(c.code, false);
    EXPECT_TRUE(Input::GetKeyUp(c.key));
    EXPECT_TRUE(Input::GetButtonUp(c.control));
    EXPECT_FALSE(Input::GetButton(c.control));
    EXPECT_FLOAT_EQ(Input::GetAxis(c.control), 0.f);

    Input::BeginFrame(kFrame);
    EXPECT_FALSE(Input::GetKeyUp(c.key));
    EXPECT_FALSE(Input::GetButtonUp(c.control));
  }
}

// Left and right sum to zero on the shared axis. For the brake, Down and S are both sources of one
// control, so letting go of one gives neither an up edge nor a drop in the axis.
TEST_F(InputTest, OpposingKeysCancelAndTwoKeysForOneControlNeedBothReleased) {
  KeyEvent(SDL_SCANCODE_LEFT, true);
  KeyEvent(SDL_SCANCODE_RIGHT, true);
  EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalDpad"), 0.f);

  Input::BeginFrame(kFrame);
  KeyEvent(SDL_SCANCODE_DOWN, true);
  KeyEvent(SDL_SCANCODE_S, true);
  KeyEvent(SDL_SCANCODE_DOWN, false);
  EXPECT_TRUE(Input::GetButton("Brake"));
  EXPECT_FALSE(Input::GetButtonUp("Brake"));
  EXPECT_FLOAT_EQ(Input::GetAxis("Brake"), 1.f);
}

TEST_F(InputTest, ControllerButtonsMapToNamedControls) {
  struct Case {
    SDL_GameControllerButton button;
    // One button may drive several controls, for example A both rides and confirms in a menu, and
    // each of them must see the edge.
    std::vector<const char*> controls;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, {"Wheelie", "Submit"}},
      {SDL_CONTROLLER_BUTTON_B, {"Horn_Android", "Cancel"}},
      {SDL_CONTROLLER_BUTTON_BACK, {"Cancel"}},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {"LookLeft_Android"}},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {"LookRight"}},
      {SDL_CONTROLLER_BUTTON_START, {"Pause"}},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {"HorizontalDpad", "UiLeft"}},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, {"UiUp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    Input::BeginFrame(kFrame);
    PadButton(c.button, true);
    for (const char* name : c.controls) {
      EXPECT_TRUE(Input::GetButtonDown(name)) << name;
      EXPECT_TRUE(Input::GetButton(name)) << name;
    }
    Input::BeginFrame(kFrame);
    PadButton(c.button, false);
    for (const char* name : c.controls) {
      EXPECT_TRUE(Input::GetButtonUp(name)) << name;
      EXPECT_FALSE(Input::GetButton(name)) << name;
    }
  }
  // The loop has released every button by now, so the d-pad alone supplies this axis value.
  PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalDpad_Android"), -1.f);
  // X and Y must drive none of the controls listed below. Nothing else that could hold them is
  // pressed at this point.
  PadButton(SDL_CONTROLLER_BUTTON_X, true);
  PadButton(SDL_CONTROLLER_BUTTON_Y, true);
  for (const char* name : {"Throttle", "Brake", "Wheelie", "Horn", "Submit", "Cancel", "Pause"}) {
    EXPECT_FALSE(Input::GetButton(name)) << name;
  }
}

TEST_F(InputTest, TriggersAreAxesThatHoldTheButtonPastAThreshold) {
  // The axis reports the pull itself, while the button waits for a threshold that lies somewhere
  // between 0.2 and 0.6.
  PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.2f);
  EXPECT_NEAR(Input::GetAxis("Throttle_Android"), 0.2f, 1e-3f);
  EXPECT_FALSE(Input::GetButton("Throttle_Android"));

  PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.6f);
  EXPECT_TRUE(Input::GetButton("Throttle_Android"));
  // The down edge comes from crossing the threshold, not from the first movement of the trigger.
  EXPECT_TRUE(Input::GetButtonDown("Throttle_Android"));

  PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.f);
  EXPECT_TRUE(Input::GetButton("Brake_Android"));
  EXPECT_FLOAT_EQ(Input::GetAxis("Brake_Android"), 1.f);

  // The dead zone is cut off and the rest stretched back to the full range. With a linear stretch,
  // a dead zone of 0.1 would turn 0.5 into 0.4 / 0.9, about 0.44, which lies between the two
  // bounds. Full deflection still has to reach exactly -1, as checked further down.
  PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -0.5f);
  EXPECT_LT(Input::GetAxis("HorizontalStick_Android"), -0.4f);
  EXPECT_GT(Input::GetAxis("HorizontalStick_Android"), -0.5f);  // rescaled past the dead zone
  // Small enough to fall in the dead zone, so the result is exactly zero and not merely small.
  PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.05f);
  EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalStick"), 0.f);
  PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -1.f);
  EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalStick"), -1.f);
  // The stick also works as a menu direction, and only toward the side it is pushed.
  EXPECT_TRUE(Input::GetButton("UiLeft"));
  EXPECT_FALSE(Input::GetButton("UiRight"));
}

TEST_F(InputTest, RemovedControllerReleasesWhatItHeld) {
  PadButton(SDL_CONTROLLER_BUTTON_A, true, /*pad=*/11);
  PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.f, /*pad=*/11);
  PadButton(SDL_CONTROLLER_BUTTON_A, true, /*pad=*/12);  // a second pad holds A too
  // Ends the frame of the presses, so the up edges below can be due only to the removal.
  Input::BeginFrame(kFrame);

  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 11;
  SdlInput::HandleEvent(removed);
  // No button-up or axis event was sent for pad 11; the removal alone has to undo its state.
  EXPECT_TRUE(Input::GetButtonUp("Throttle"));
  EXPECT_FLOAT_EQ(Input::GetAxis("Throttle"), 0.f);
  // Held state is kept per controller: pad 12 still holds A, so the control must not be released
  // with pad 11.
  EXPECT_TRUE(Input::GetButton("Wheelie"));

  removed.cdevice.which = 12;
  SdlInput::HandleEvent(removed);
  EXPECT_TRUE(Input::GetButtonUp("Wheelie"));
}

TEST_F(InputTest, MouseAndFingerAreSeparateTouchesWithTheirOwnPhases) {
  // Finger positions are scaled by this size: 0.5 of 800 gives 400 and 0.25 of 600 gives 150.
  // Mouse positions are already in pixels.
  Input::SetScreenSize({800, 600});
  Input::BeginFrame(kFrame);
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
  Finger(SDL_FINGERDOWN, 42, 0.5f, 0.25f);
  ASSERT_EQ(Input::TouchCount(), 2);
  const engine::Touch* mouse = FindTouch(0);
  // SDL's finger id 42 is exposed as the small id 1, while the mouse has id 0.
  const engine::Touch* finger = FindTouch(1);
  ASSERT_TRUE(mouse && finger);
  EXPECT_EQ(mouse->phase, TouchPhase::Began);
  EXPECT_EQ(mouse->position, glm::vec2(100, 200));
  EXPECT_EQ(finger->phase, TouchPhase::Began);
  EXPECT_EQ(finger->position, glm::vec2(400, 150));

  Input::BeginFrame(kFrame);
  Mouse(SDL_MOUSEMOTION, 110, 190);  // drag
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(FindTouch(0)->phase, TouchPhase::Moved);
  EXPECT_EQ(FindTouch(0)->deltaPosition, glm::vec2(10, -10));
  // The finger had no event this frame, so it goes from Began to Stationary by itself.
  EXPECT_EQ(FindTouch(1)->phase, TouchPhase::Stationary);

  Input::BeginFrame(kFrame);
  Finger(SDL_FINGERUP, 42, 0.5f, 0.25f);
  EXPECT_EQ(FindTouch(0)->phase, TouchPhase::Stationary);
  // The delta covers the current frame only; the drag of the previous frame must not linger.
  EXPECT_EQ(FindTouch(0)->deltaPosition, glm::vec2(0, 0));
  EXPECT_EQ(FindTouch(1)->phase, TouchPhase::Ended);

  // An ended touch stays listed for the rest of its frame, so that code polling once per frame can
  // see it, and is dropped here.
  Input::BeginFrame(kFrame);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  Mouse(SDL_MOUSEBUTTONUP, 110, 190);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

  Input::BeginFrame(kFrame);
  EXPECT_EQ(Input::TouchCount(), 0);
  Mouse(SDL_MOUSEMOTION, 300, 300);  // hovering is no touch
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_EQ(Input::MousePosition(), glm::vec2(300, 300));
  // An index past the end gives a Canceled touch, so a stale index does not look like a live
  // press.
  EXPECT_EQ(Input::GetTouch(5).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, ATapWithinOneFrameStillBeginsThenEnds) {
  Input::BeginFrame(kFrame);
  Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  // Both events arrive before the next BeginFrame. The end is held back for one frame, since a
  // touch has a single phase and code that polls would otherwise miss the beginning.
  Mouse(SDL_MOUSEBUTTONUP, 5, 5);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Input::BeginFrame(kFrame);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Input::BeginFrame(kFrame);
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, LosingFocusReleasesKeysCancelsTouchesAndTellsTheApp) {
  std::vector<std::string> calls;
  SdlInput::SetAppEventCallbacks([&](bool paused) { calls.push_back(paused ? "paused" : "resumed"); },
                                 [&](bool focused) { calls.push_back(focused ? "focus" : "blur"); });
  KeyEvent(SDL_SCANCODE_UP, true);
  Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f);
  // Moves past the frame of the press, so what is seen next comes from the focus change.
  Input::BeginFrame(kFrame);

  // No key-up or finger-up event is sent here, so the focus change itself must release what was
  // held. The touch ends as Canceled, not Ended, which lets the game tell it from a real tap.
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(Input::GetButton("Throttle"));
  EXPECT_TRUE(Input::GetButtonUp("Throttle"));
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);

  Window(SDL_WINDOWEVENT_MINIMIZED);
  Window(SDL_WINDOWEVENT_HIDDEN);  // already paused: no second call
  Window(SDL_WINDOWEVENT_RESTORED);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  // Focus and pause are separate signals: losing focus reports only a blur, and the pause comes
  // with minimising.
  EXPECT_EQ(calls, (std::vector<std::string>{"blur", "paused", "resumed", "focus"}));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(Input::QuitRequested());
  SdlInput::HandleEvent(quit);
  EXPECT_TRUE(Input::QuitRequested());
}

TEST_F(InputTest, BadSensorAndAxisReadingsAreDroppedAndLoggedAtMostOncePerSecond) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Input::SetAccelerometerPresent(true);
  // Before the first reading the sensor counts as upright, with gravity straight down.
  EXPECT_EQ(Input::Acceleration(), glm::vec3(0, -1, 0));
  Input::SetAccelerometer({0.2f, -0.9f, 0.1f});

  // One reading that is not a number, one infinite, and one finite but far beyond what is
  // accepted. Each leaves the last good reading in place.
  for (const glm::vec3 bad : {glm::vec3(nan, -1, 0), glm::vec3(0, inf, 0), glm::vec3(9, -1, 0)}) {
    Input::SetAccelerometer(bad);
    EXPECT_EQ(Input::Acceleration(), glm::vec3(0.2f, -0.9f, 0.1f));
  }
  // Three readings were refused but no time has passed, so one line is logged.
  EXPECT_EQ(CountInLog("ignored a bad"), 1);

  Input::SetVirtualAxis("HorizontalStick", 0.5f);
  Input::SetVirtualAxis("HorizontalStick", nan);
  // Finite but outside the -1 to 1 range of an axis; it is dropped, not clamped, so 0.5 stays.
  Input::SetVirtualAxis("HorizontalStick", 2.f);
  EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalStick"), 0.5f);
  Input::SetVirtualTilt(0.3f);
  Input::SetVirtualTilt(-inf);
  EXPECT_FLOAT_EQ(Input::Acceleration().x, 0.3f);
  // The log limit is shared: the refused axis and tilt values add no line of their own to the one
  // from the sensor.
  EXPECT_EQ(CountInLog("ignored a bad"), 1);

  // Four frames of 0.3 make 1.2 seconds, enough to pass the one-second limit. Time here is the sum
  // of the frame times, so the test needs no real waiting.
  Input::BeginFrame(0.3f);
  Input::BeginFrame(0.3f);
  Input::BeginFrame(0.3f);
  Input::BeginFrame(0.3f);
  Input::SetVirtualTilt(nan);
  EXPECT_EQ(CountInLog("ignored a bad"), 2);
  EXPECT_TRUE(std::isfinite(Input::Acceleration().x));
}

TEST_F(InputTest, DesktopTiltRampsWithTheSteeringKeysAndFollowsTheRightMouseButton) {
  EXPECT_FALSE(Input::HasAccelerometer());
  EXPECT_EQ(Input::Acceleration(), glm::vec3(0, -1, 0));

  KeyEvent(SDL_SCANCODE_RIGHT, true);
  // Tilt moves by 3 per second: 0.1 seconds gives 0.3. The next 0.1 would give 0.6 but stops at
  // the limit of 0.5.
  Input::BeginFrame(0.1f);
  EXPECT_NEAR(Input::Acceleration().x, 0.3f, 1e-5f);
  Input::BeginFrame(0.1f);
  EXPECT_NEAR(Input::Acceleration().x, 0.5f, 1e-5f);
  // The vector keeps unit length like real gravity, so the other components shrink as x grows: at
  // x = 0.5 they have about 0.87 left between them.
  EXPECT_NEAR(glm::length(Input::Acceleration()), 1.f, 1e-5f);

  KeyEvent(SDL_SCANCODE_LEFT, true);  // both sides held: back toward upright
  // The target is now zero, so the tilt falls from 0.5 to 0.2. With only left held, the next step
  // goes on through zero to -0.1.
  Input::BeginFrame(0.1f);
  EXPECT_NEAR(Input::Acceleration().x, 0.2f, 1e-5f);
  KeyEvent(SDL_SCANCODE_RIGHT, false);
  Input::BeginFrame(0.1f);
  EXPECT_NEAR(Input::Acceleration().x, -0.1f, 1e-5f);
  KeyEvent(SDL_SCANCODE_LEFT, false);
  // A full second could move the tilt by 3, yet it has to stop at exactly zero and not overshoot.
  Input::BeginFrame(1.f);
  EXPECT_FLOAT_EQ(Input::Acceleration().x, 0.f);

  Input::SetScreenSize({1000, 500});
  Mouse(SDL_MOUSEMOTION, 750, 10);
  EXPECT_FLOAT_EQ(Input::Acceleration().x, 0.f);  // only while the right button is held
  // The tilt is the pointer's share of the width minus one half: 750 / 1000 - 0.5 = 0.25, and the
  // left edge gives -0.5. It follows at once, without the ramp the keys have.
  Mouse(SDL_MOUSEBUTTONDOWN, 750, 10, SDL_BUTTON_RIGHT);
  EXPECT_FLOAT_EQ(Input::Acceleration().x, 0.25f);
  Mouse(SDL_MOUSEMOTION, 0, 10);
  EXPECT_FLOAT_EQ(Input::Acceleration().x, -0.5f);
  EXPECT_EQ(Input::TouchCount(), 0);  // the right button is no touch
  Mouse(SDL_MOUSEBUTTONUP, 0, 10, SDL_BUTTON_RIGHT);
  EXPECT_FLOAT_EQ(Input::Acceleration().x, 0.f);

  Input::SetAccelerometerPresent(true);  // a real sensor replaces the stand-in
  Mouse(SDL_MOUSEBUTTONDOWN, 750, 10, SDL_BUTTON_RIGHT);
  // No reading has been given yet, so the sensor's upright default shows in place of the 0.25 the
  // mouse would have given.
  EXPECT_EQ(Input::Acceleration(), glm::vec3(0, -1, 0));
}

TEST_F(InputTest, LocalesMapToTheGamesLanguages) {
  struct Case {
    const char* locale;
    const char* language;
  };
  // Only the language part counts, in any letter case, and what follows "_", "-", "." or "@" is
  // ignored. The last row shows the cases that fall back to English, including a full language
  // name, which is not a code.
  const Case cases[] = {
      {"de_DE", "German"},    {"de_DE.UTF-8", "German"}, {"pt-BR", "Portuguese"}, {"zh", "Chinese"},
      {"zh-Hant-TW", "Chinese"}, {"EN_us", "English"},  {"ja_JP", "Japanese"},   {"ko", "Korean"},
      {"id_ID", "Indonesian"}, {"sv_SE@euro", "Swedish"}, {"tr", "Turkish"},     {"ro_RO", "Romanian"},
      {"hu", "Hungarian"},    {"nl_BE", "Dutch"},        {"da", "Danish"},       {"pl", "Polish"},
      {"ru_RU", "Russian"},   {"es_MX", "Spanish"},      {"fr_CA", "French"},    {"it", "Italian"},
      {"xx", "English"},      {"C", "English"},          {"", "English"},        {"german", "English"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Input::LanguageForLocale(c.locale), c.language) << c.locale;
  }
  // The second argument replaces the English fallback, so a caller can tell an unknown locale from
  // a real match.
  EXPECT_EQ(Input::LanguageForLocale("xx", ""), "");
}

TEST_F(InputTest, SystemLanguageFallsBackFromTheSystemToLangToEnglish) {
  engine::InputHooks hooks;
  // An empty answer from the hook means the system does not know, which hands the decision to the
  // environment variables.
  hooks.systemLanguage = [] { return std::string(); };
  Input::SetHooks(hooks);
  // saved tells a variable that was unset from one set to an empty string, which keep alone could
  // not. The text is copied because a pointer from getenv may not survive the changes below.
  const char* saved[3] = {};
  const char* vars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string keep[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* v = std::getenv(vars[i])) keep[i] = v, saved[i] = keep[i].c_str();
    // All three are cleared, or the machine's own locale would decide the results.
    unsetenv(vars[i]);
  }
  EXPECT_EQ(Input::SystemLanguage(), "English");
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(Input::SystemLanguage(), "French");
  // LANG still says French, so this shows that the hook's answer comes first.
  hooks.systemLanguage = [] { return std::string("Japanese"); };
  Input::SetHooks(hooks);
  EXPECT_EQ(Input::SystemLanguage(), "Japanese");
  // Puts the process environment back for later tests. The checks above use EXPECT, which carries
  // on after a failure, so this loop is still reached.
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      setenv(vars[i], keep[i].c_str(), 1);
    } else {
      unsetenv(vars[i]);
    }
  }
}

TEST_F(InputTest, OnlyWebLinksReachTheBrowser) {
  // Static so that the lambda can reach it without a capture. It therefore keeps its contents if
  // the test is repeated in one process, hence the clear.
  static std::vector<std::string> opened;
  opened.clear();
  engine::InputHooks hooks;
  hooks.openUrl = [](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  Input::SetHooks(hooks);
  Input::OpenURL("https://example.com/privacy");
  // The scheme is matched in any letter case, and the link is passed on unchanged.
  Input::OpenURL("HTTP://example.com");
  // Besides other schemes this includes a web scheme with nothing after it and an empty string.
  // Each refusal logs one line, which makes the five counted below.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "https://", "", "ftp://x"}) {
    Input::OpenURL(refused);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/privacy", "HTTP://example.com"}));
  EXPECT_EQ(CountInLog("refused to open"), 5);
}

TEST_F(InputTest, ControllerMappingFileComesFromTheEnvironmentOrBesideTheData) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "data");
  const std::string data = (dir.Path() / "data").string();
  const char* env = std::getenv("SDL_GAMECONTROLLERCONFIG_FILE");
  // Copied before unsetenv, after which the old pointer may be invalid. From then on env serves
  // only as a flag for whether the variable was set.
  const std::string savedEnv = env ? env : "";
  unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");

  // The files are added from the lowest priority up, and each has to win over those already there:
  // first the parent of the data directory, then the data directory itself, then the environment
  // variable. With none of them the result is empty.
  EXPECT_EQ(SdlInput::ControllerMappingFile(data), "");
  std::ofstream(dir.File("gamecontrollerdb.txt")) << "\n";
  EXPECT_EQ(SdlInput::ControllerMappingFile(data), dir.File("gamecontrollerdb.txt"));
  std::ofstream(dir.Path() / "data" / "gamecontrollerdb.txt") << "\n";
  EXPECT_EQ(SdlInput::ControllerMappingFile(data), (dir.Path() / "data" / "gamecontrollerdb.txt").string());
  std::ofstream(dir.File("custom.txt")) << "\n";
  setenv("SDL_GAMECONTROLLERCONFIG_FILE", dir.File("custom.txt").c_str(), 1);
  EXPECT_EQ(SdlInput::ControllerMappingFile(data), dir.File("custom.txt"));

  if (env) {
    setenv("SDL_GAMECONTROLLERCONFIG_FILE", savedEnv.c_str(), 1);
  } else {
    unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
  }
}

TEST_F(InputTest, VirtualInputsAddToTheRealOnesUntilCleared) {
  // The name with "_Android" and the one without reach the same control, so either can be set and
  // the other read.
  Input::SetVirtualButton("Throttle_Android", true);
  EXPECT_TRUE(Input::GetButtonDown("Throttle"));
  EXPECT_FLOAT_EQ(Input::GetAxis("Throttle"), 1.f);
  Input::SetVirtualAxis("HorizontalDpad_Android", -0.6f);
  // An axis pushed far enough also counts as a held button, in the negative direction too.
  EXPECT_TRUE(Input::GetButton("HorizontalDpad"));
  EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalDpad"), -0.6f);
  KeyEvent(SDL_SCANCODE_UP, true);
  Input::BeginFrame(kFrame);
  // Clears what was set virtually and nothing else: the control also held by a key stays down
  // without an edge, and the one with no other source is released with an up edge.
  Input::ClearVirtual();
  EXPECT_TRUE(Input::GetButton("Throttle"));  // the key still holds it
  EXPECT_FALSE(Input::GetButtonUp("Throttle"));
  EXPECT_TRUE(Input::GetButtonUp("HorizontalDpad"));
  EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalDpad"), 0.f);

  // Asked twice on purpose: an unknown name reads as not held, and the complaint is logged once
  // per name, not once per query.
  EXPECT_FALSE(Input::GetButton("NoSuchButton"));
  EXPECT_FALSE(Input::GetButton("NoSuchButton"));
  EXPECT_EQ(CountInLog("no control is called 'NoSuchButton'"), 1);
}

TEST_F(InputTest, ARidingFrameAllocatesNothing) {
  if (!engine::AllocStats::Hooked()) GTEST_SKIP() << "allocation counting is not linked in";
  // Warm up: the first touch, controller slot and names are set up before counting.
  PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.5f);
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  // Counting starts here, so the setup done by the two events above is not included.
  engine::AllocStats::Scope scope;
  for (int frame = 0; frame < 100; ++frame) {
    Input::BeginFrame(kFrame);
    // The inputs change at different intervals, every second, third or tenth frame, so that
    // presses, releases and touches fall together in varying combinations.
    KeyEvent(SDL_SCANCODE_LEFT, frame % 2 == 0);
    PadAxis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<float>(frame % 10) / 10.f);
    PadButton(SDL_CONTROLLER_BUTTON_A, frame % 3 == 0);
    Mouse(SDL_MOUSEMOTION, 10 + frame, 10);
    Finger(frame % 2 ? SDL_FINGERUP : SDL_FINGERDOWN, 5, 0.3f, 0.3f);
    Input::SetVirtualAxis("HorizontalStick_Android", 0.1f);
    // Volatile keeps the compiler from dropping queries whose results are otherwise unused.
    volatile float sink = Input::GetAxis("HorizontalDpad_Android") + Input::GetAxis("HorizontalStick_Android") +
                          Input::Acceleration().x;
    volatile bool held = Input::GetButton("Throttle_Android") || Input::GetButtonDown("Brake_Android") ||
                         Input::GetKeyDown(Key::W);
    for (int i = 0; i < Input::TouchCount(); ++i) sink = sink + Input::GetTouch(i).position.x;
    (void)sink;
    (void)held;
  }
  EXPECT_EQ(scope.Taken(), 0u);
}

TEST_F(InputTest, InitAndShutdownWorkWithoutDevices) {
  SdlInput::Init();
  // Holds where no controller is plugged into the machine running the tests.
  EXPECT_FALSE(Input::ControllerConnected());
  Input::HapticPulse(1.f, 0.2f);  // nothing to rumble: quietly nothing
  EXPECT_FALSE(Input::SystemLanguage().empty());
  SdlInput::Shutdown();
  // A second round checks that Shutdown leaves things in a state from which Init can start again.
  SdlInput::Init();
  SdlInput::Shutdown();
}

}  // namespace
