// Player input: steering by tilt, buttons, handlebar and controller, the pedals, smoothing, the
// on-screen control groups and the handlebar widget.
#include <gtest/gtest.h>

#include "core/ControllerGUIManager.h"
#include "core/RunTestFixture.h"
#include "core/ScriptedInput.h"
#include "core/UIHandlebar.h"

namespace {

// Each test fills an InputController::Sample or presses the controller's on-screen buttons, then
// calls Step directly, so no frame loop runs and the chosen step length decides the numbers. Step
// turns the sample and the settings in ControllerStates into tilt, gasPressed and brakePressed,
// which the tests read back. Those settings are static, so SetUp resets them before each test. The
// later tests cover what surrounds the controller: the handlebar widget that feeds it, the choice
// of visible control groups, and scripts that drive the engine's virtual input.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset leaves tilt steering and the manual throttle selected, and tests that set neither
    // type rely on that.
    ResetGameStatics();
    rt = std::make_unique<engine::Runtime>();
    input = engine::CreateObject("Input")->AddComponent<InputController>();
  }
  // One step with smoothing off, so the raw steering shows.
  void Raw(const InputController::Sample& s, bool running = true, bool countdown = false, float dt = 1.f / 60) {
    // The share of the way covered in a step is damping × dt, capped at 1, so this huge value
    // makes tilt land on its target at once. It stays set on the component, and a test that wants
    // smoothing after a Raw call must set tiltDamping again.
    input->tiltDamping = 1e6f;
    input->Step(dt, s, running, countdown);
  }
  static InputController::Sample Accel(float g) {
    InputController::Sample s;
    s.accelX = g;
    return s;
  }
  std::unique_ptr<engine::Runtime> rt;
  InputController* input = nullptr;
};

TEST_F(InputTest, TiltSteeringWithCalibrationAndSensitivity) {
  struct Case {
    float accel, offset, sensitivity, tilt;
  };
  // The expected tilt is (accel − offset) × (3 + 4 × sensitivity), held to −1..1. At sensitivity
  // 0.5 the gain is 5: (0.05 − 0.1) × 5 = −0.25, while −0.6 × 5 = −3 is cut to −1. At 0.1 g,
  // sensitivity 0 gives 0.3 and sensitivity 1 gives 0.7.
  const Case cases[] = {
      {0.2f, 0.2f, 0.5f, 0.f},    {0.2f, 0.f, 0.5f, 1.f},    {-0.1f, 0.f, 0.5f, -0.5f},
      {0.1f, 0.f, 0.f, 0.3f},     {0.1f, 0.f, 1.f, 0.7f},    {-0.6f, 0.f, 0.5f, -1.f},
      {0.15f, -0.05f, 0.5f, 1.f}, {0.05f, 0.1f, 0.5f, -0.25f},
  };
  for (const Case& c : cases) {
    ControllerStates::calibrationOffset = c.offset;
    ControllerStates::sensitivity = c.sensitivity;
    Raw(Accel(c.accel));
    EXPECT_NEAR(input->tilt, c.tilt, 1e-5) << c.accel << " g, offset " << c.offset << ", sensitivity " << c.sensitivity;
  }
}

TEST_F(InputTest, ButtonSteeringRampsAndBothButtonsCentre) {
  ControllerStates::steeringType = SteeringType::Buttons;
  const float dt = 0.05f;
  input->OnRightButtonPressed();
  // A held button moves the tilt by 6 per second, which is 0.3 per step of 0.05 s, so two steps
  // give 0.6.
  for (int i = 0; i < 2; ++i) Raw({}, true, false, dt);
  EXPECT_NEAR(input->tilt, 0.6f, 1e-5);
  // Five more steps would add 1.5; the tilt stops at 1.
  for (int i = 0; i < 5; ++i) Raw({}, true, false, dt);
  EXPECT_FLOAT_EQ(input->tilt, 1.f);
  input->OnLeftButtonPressed();  // both held: back toward the centre without passing it
  for (int i = 0; i < 3; ++i) Raw({}, true, false, dt);
  EXPECT_NEAR(input->tilt, 0.1f, 1e-5);
  // From 0.1 a full step of 0.3 would overshoot to −0.2, so the centring has to stop at exactly 0.
  Raw({}, true, false, dt);
  EXPECT_FLOAT_EQ(input->tilt, 0.f);
  // The left button is still held, so letting go of the right one starts the ramp to the left from
  // 0.
  input->OnRightButtonReleased();
  Raw({}, true, false, dt);
  EXPECT_NEAR(input->tilt, -0.3f, 1e-5);
}

TEST_F(InputTest, ControllerDpadOverridesTheStickAboveATenth) {
  ControllerStates::steeringType = SteeringType::Gamepad;
  InputController::Sample s;
  s.stick = 0.5f;  // 0.5 × 5 × 0.175 = 0.4375
  // Exactly 0.1 still counts as no d-pad input, so the stick decides; −0.11 below is past the
  // limit and is used as it is, without the stick's gain.
  s.dpad = 0.1f;
  Raw(s);
  EXPECT_NEAR(input->tilt, 0.4375f, 1e-5);
  s.dpad = -0.11f;
  Raw(s);
  EXPECT_NEAR(input->tilt, -0.11f, 1e-5);
  s.dpad = 0;
  s.stick = 1.f;
  Raw(s);
  EXPECT_NEAR(input->tilt, 0.875f, 1e-5);
}

TEST_F(InputTest, PedalsByThrottleType) {
  struct Case {
    SteeringType steering;
    ThrottleType throttle;
    bool throttleHeld, brakeHeld;
    bool gas, brake;
  };
  // With the manual throttle the two pedals are independent, and both can be on. With the
  // automatic one, gas is simply the opposite of brake, so holding throttle and brake together
  // gives brake alone.
  const Case cases[] = {
      {SteeringType::Tilt, ThrottleType::Manual, true, false, true, false},
      {SteeringType::Tilt, ThrottleType::Manual, false, false, false, false},
      {SteeringType::Tilt, ThrottleType::Auto, false, false, true, false},  // auto: rides when not braking
      {SteeringType::Tilt, ThrottleType::Auto, true, true, false, true},
      {SteeringType::Buttons, ThrottleType::Manual, true, true, true, true},
      {SteeringType::Gamepad, ThrottleType::Manual, true, false, true, false},
      {SteeringType::Gamepad, ThrottleType::Auto, false, true, false, true},
  };
  for (const Case& c : cases) {
    ControllerStates::steeringType = c.steering;
    ControllerStates::throttleType = c.throttle;
    // The controller is shared by all the cases, so buttons held in the last one must be let go,
    // or the second case would still see the first one's throttle.
    input->ResetInput();
    InputController::Sample s;
    // Gamepad pedals arrive in the sample, while the other steering types get theirs from button
    // events that stay held until released or reset.
    if (c.steering == SteeringType::Gamepad) {
      s.padThrottle = c.throttleHeld;
      s.padBrake = c.brakeHeld;
    } else {
      if (c.throttleHeld) input->OnRightThrottlePressed();
      if (c.brakeHeld) input->OnLeftBrakePressed();
    }
    Raw(s);
    EXPECT_EQ(input->gasPressed, c.gas) << static_cast<int>(c.steering) << "/" << static_cast<int>(c.throttle);
    EXPECT_EQ(input->brakePressed, c.brake) << static_cast<int>(c.steering) << "/" << static_cast<int>(c.throttle);
  }
}

TEST_F(InputTest, NamedPedalsWorkBesideTheScreenButtons) {
  InputController::Sample s;
  // Steering is still tilt here, so the sample's throttle counts even when the gamepad is not the
  // chosen control.
  s.padThrottle = true;
  Raw(s);
  EXPECT_TRUE(input->gasPressed);
}

TEST_F(InputTest, CountdownHoldsThePedalsAndAFinishedRunCentresTheSteering) {
  input->OnLeftThrottlePressed();
  input->OnRightBrakePressed();
  // The countdown blocks the pedals but not the steering: 0.1 g × gain 5 still gives 0.5.
  Raw(Accel(0.1f), true, true);
  EXPECT_FALSE(input->gasPressed);
  EXPECT_FALSE(input->brakePressed);
  EXPECT_NEAR(input->tilt, 0.5f, 1e-5);

  // The buttons were never released, so they take effect on the first step after the countdown
  // without a new press.
  Raw(Accel(0.1f));
  EXPECT_TRUE(input->gasPressed);
  // Finished: the steering eases to 0, the pedals keep their last values.
  input->tiltDamping = 30;
  // This lets go of the held buttons but leaves tilt at 0.5. Gas and brake staying on below
  // therefore shows that a step of a finished run does not work the pedals out again.
  input->ResetInput();
  input->Step(1.f / 60, Accel(0.1f), false, false);
  // The target is now 0 whatever the sample says, and 30 × 1/60 covers half the way: 0.5 becomes
  // 0.25.
  EXPECT_NEAR(input->tilt, 0.25f, 1e-5);
  EXPECT_TRUE(input->gasPressed);
  EXPECT_TRUE(input->brakePressed);
  for (int i = 0; i < 60; ++i) input->Step(1.f / 60, Accel(0.1f), false, false);
  EXPECT_NEAR(input->tilt, 0.f, 1e-6);
}

TEST_F(InputTest, SmoothingFollowsAtTheDampingRate) {
  input->tiltDamping = 30;
  input->Step(0.01f, Accel(0.2f), true, false);  // raw 1, follows 30 % of the way
  EXPECT_NEAR(input->tilt, 0.3f, 1e-5);
  EXPECT_FLOAT_EQ(input->oldTilt, input->tilt);
  // The second step covers 30 % of what is left: 0.3 + 0.7 × 0.3 = 0.51.
  input->Step(0.01f, Accel(0.2f), true, false);
  EXPECT_NEAR(input->tilt, 0.51f, 1e-5);
  // 30 × 0.1 = 3 is capped at 1; without the cap the tilt would shoot past its target.
  input->Step(0.1f, Accel(0.2f), true, false);  // a long frame jumps to the target
  EXPECT_FLOAT_EQ(input->tilt, 1.f);
}

TEST_F(InputTest, HandlebarSteersOnlyWhilePressed) {
  ControllerStates::steeringType = SteeringType::Handlebar;
  // The widget's value can be left over from an earlier touch, so it must count for nothing until
  // the press flag is set.
  input->handlebarTilt = 0.7f;
  Raw({});
  EXPECT_FLOAT_EQ(input->tilt, 0.f);
  input->isHandlebarPressed = true;
  Raw({});
  EXPECT_FLOAT_EQ(input->tilt, 0.7f);
}

TEST_F(InputTest, HandlebarWidgetGivesFullSteeringAQuarterWidthOut) {
  auto* bar = engine::CreateObject("Handlebar")->AddComponent<UIHandlebar>();
  // Centre and width are fractions of the screen: on 1000 pixels the middle is at 200 and the bar
  // is 200 wide.
  bar->widgetCenter = {0.2f, 0.8f};
  bar->widgetWidth = 0.2f;
  struct Case {
    float screenX;  // of 1000 pixels
    float tilt;
  };
  // A quarter of the width is 50 pixels, so 25 pixels out gives 0.5 and 10 pixels to the left
  // gives −0.2. At 100 the raw value is −2, held to −1.
  for (const Case c : {Case{200, 0.f}, Case{250, 1.f}, Case{225, 0.5f}, Case{100, -1.f}, Case{190, -0.2f}}) {
    bar->UpdateFromScreen({c.screenX, 800.f}, {1000, 1000});
    EXPECT_NEAR(input->handlebarTilt, c.tilt, 1e-4) << c.screenX;
  }
  // The finger is 0.7 of the screen away from the centre, but the thumb goes no further than 0.4 ×
  // 0.2 = 0.08.
  bar->UpdateFromScreen({900.f, 800.f}, {1000, 1000});
  EXPECT_NEAR(bar->thumbLocalX, 0.08f, 1e-5);  // the thumb stops at 0.4 of the width
}

TEST(ControlGroups, WhichGroupsShow) {
  using S = SteeringType;
  using T = ThrottleType;
  struct Case {
    S s;
    T t;
    bool detach, invert;
    ControlGroupVisibility shown;
  };
  // Turns the named groups on in a default record, so a case lists just what should show. The
  // whole record is compared, and a group that shows without being listed fails the case too.
  auto v = [](std::initializer_list<bool ControlGroupVisibility::*> on) {
    ControlGroupVisibility out;
    for (auto m : on) out.*m = true;
    return out;
  };
  using V = ControlGroupVisibility;
  // Invert mirrors the sides, as the first two rows show. The automatic throttle leaves no
  // throttle control on screen, only brakes.
  const Case cases[] = {
      // The default: big brake left, big throttle right.
      {S::Tilt, T::Manual, true, false,
       v({&V::tilt, &V::leftThrottleBrake, &V::leftBigBrake, &V::rightThrottleBrake, &V::rightBigThrottle})},
      {S::Tilt, T::Manual, true, true,
       v({&V::tilt, &V::leftThrottleBrake, &V::leftBigThrottle, &V::rightThrottleBrake, &V::rightBigBrake})},
      {S::Tilt, T::Auto, true, false,
       v({&V::tilt, &V::leftThrottleBrake, &V::leftBigBrake, &V::rightThrottleBrake, &V::rightBigBrake})},
      {S::Tilt, T::Manual, false, false,
       v({&V::tilt, &V::rightThrottleBrake, &V::rightBrake, &V::rightThrottle})},
      {S::Buttons, T::Auto, false, false, v({&V::leftArrowLeft, &V::rightArrowRight, &V::bottomBrake})},
      {S::Buttons, T::Manual, true, false,
       v({&V::leftArrowLeft, &V::leftArrowRight, &V::rightThrottleBrake, &V::rightBrake, &V::rightThrottle})},
      {S::Buttons, T::Manual, false, true,
       v({&V::rightArrowLeft, &V::rightArrowRight, &V::leftThrottleBrake, &V::leftBrake, &V::leftThrottle})},
      {S::Handlebar, T::Auto, false, false, v({&V::leftHandle, &V::rightThrottleBrake, &V::rightBigBrake})},
      {S::Handlebar, T::Manual, true, true,
       v({&V::rightHandle, &V::leftThrottleBrake, &V::leftBrake, &V::leftThrottle})},
      {S::Gamepad, T::Manual, true, false, v({&V::gamepad})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ControlGroupVisibility::For(c.s, c.t, c.detach, c.invert), c.shown)
        << "steering " << static_cast<int>(c.s) << " throttle " << static_cast<int>(c.t) << " detach " << c.detach
        << " invert " << c.invert;
  }
}

TEST_F(InputTest, AdjustingTheControlsShowsAndHidesTheGroups) {
  auto* gui = engine::CreateObject("Gui")->AddComponent<ControllerGUIManager>();
  engine::GameObject* tiltIcon = engine::CreateObject("TiltIcon");
  engine::GameObject* bottomBrake = engine::CreateObject("BottomBrake");
  gui->goTiltList = {tiltIcon};
  gui->goBottomBrakeList = {bottomBrake};
  // Both objects are put in their lists by hand, and the call switches them by the current
  // settings, here tilt with the manual throttle.
  gui->AdjustControllerGUI();
  EXPECT_TRUE(tiltIcon->ActiveSelf());
  EXPECT_FALSE(bottomBrake->ActiveSelf());
  ControllerStates::steeringType = SteeringType::Buttons;
  ControllerStates::throttleType = ThrottleType::Auto;
  // New settings reach the screen only through another call. Buttons with the automatic throttle
  // is the table's row with the bottom brake.
  gui->AdjustControllerGUI();
  EXPECT_FALSE(tiltIcon->ActiveSelf());
  EXPECT_TRUE(bottomBrake->ActiveSelf());
}

TEST_F(InputTest, ScriptedInputDrivesTheVirtualControls) {
  ScriptedInput script;
  // The events are not in time order in the text, yet each must act at its own time: the release
  // at 8 s stands before the axis event at 2 s.
  ASSERT_TRUE(script.LoadText(R"({"events":[{"t":0,"press":"Throttle"},{"t":5.5,"tilt":0.3},
      {"t":8,"release":"Throttle"},{"t":2,"axis":"HorizontalDpad","value":-1},{"t":3,"key":"R"},
      {"t":-1,"press":"Brake"},{"t":4,"jump":true},{"t":4,"tilt":"left"}]})",
                              "test"));
  EXPECT_EQ(script.Events().size(), 5u);  // three bad events skipped
  // The log names an event by its place in the text, counted from 0 with bad ones included; number
  // 5 is the one with the negative time.
  EXPECT_NE(engine::Log::Recent().find("events[5]"), std::string::npos);
  script.AdvanceTo(0);
  // One script name drives both button names that the tests read, this one and plain Throttle.
  EXPECT_TRUE(engine::Input::GetButton("Throttle_Android"));
  script.AdvanceTo(2.5);
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("HorizontalDpad"), -1.f);
  script.AdvanceTo(3);
  EXPECT_TRUE(engine::Input::GetKey(engine::Key::R));
  // Passing 5.5 s applies the tilt, and the throttle is still down because its release waits for 8
  // s.
  script.AdvanceTo(6);
  EXPECT_NEAR(engine::Input::Acceleration().x, 0.3f, 1e-5);
  EXPECT_TRUE(engine::Input::GetButton("Throttle"));
  script.AdvanceTo(8);
  EXPECT_FALSE(engine::Input::GetButton("Throttle"));
  EXPECT_EQ(script.AppliedCount(), 5u);
}

TEST_F(InputTest, ABrokenScriptIsReported) {
  ScriptedInput script;
  EXPECT_FALSE(script.LoadText("{not json", "broken.json"));
  // The second argument of LoadText is just a label for the log, so a failure can be traced to its
  // script.
  EXPECT_NE(engine::Log::Recent().find("broken.json"), std::string::npos);
  EXPECT_FALSE(script.LoadFile("/nonexistent/script.json"));
}

}  // namespace
