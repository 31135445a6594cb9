// The engine and gearbox: ride values, the speed floor, top speed, lean, gear choice, shifting,
// rpm easing and the rev limiter.
#include <algorithm>

#include <gtest/gtest.h>

#include "bike/BikeTestFixture.h"

namespace {

// Tests the engine and gearbox by writing speed, gear or pedal state into a bike and stepping it
// by hand. This model supplies simple gear ratios and rpm limits, so that shift speeds and rpm can
// be worked out exactly, and the fixture builds it afresh for each test. Speeds are kept in a unit
// of 2.5 km/h, which is why results are multiplied by 2.5 or made with Kmh. Tests that need a gear
// to stay put choose the manual gearbox first.
BikeModel TestModel() {
  BikeModel m;
  // The index is the gear. Entries 0 and 1 do not drive, so the lowest gear is 2 and the top gear
  // is 6.
  m.gearRatio = {0, 0, 12, 9, 7, 5.5f, 4.5f};
  m.maxEngineRPM = 12000;
  m.minEngineRPM = 1000;
  return m;
}

class EngineTest : public BikeTest {
 protected:
  void SetUp() override {
    BikeTest::SetUp();
    // Power 60 gives 60 × 0.9 + 84 = 138 km/h. In gear 6 that is 16.5 × 138 × 4.5, about 10250
    // rpm, below the maximum of 12000.
    Build(TestModel(), 60);  // top speed 138 km/h, reached in top gear below the red line
  }
};

TEST_F(EngineTest, RideValuesFromStats) {
  struct Case {
    float power, braking;
    float topKmh, decelKmhPerSecond;
  };
  // Top speed is 0.9 × power + 84, so 320 gives 372 km/h. Deceleration is 0.55 × braking + 12, so
  // 50 gives 39.5 km/h per second.
  for (const Case c : {Case{20, 20, 102, 23}, Case{100, 50, 174, 39.5f}, Case{320, 300, 372, 177}}) {
    bike->ComputeRideValues(c.power, 50, c.braking);
    EXPECT_NEAR(bike->GetMaxSpeed() * 2.5f, c.topKmh, 1e-3);
    EXPECT_NEAR(bike->braking * 2.5f, c.decelKmhPerSecond, 1e-3);
  }
  EXPECT_FLOAT_EQ(bike->handling, 550.f);
  // The bike still holds the last row, where the top speed is 372 / 2.5 = 148.8, so the expected
  // value is about 0.0298.
  EXPECT_NEAR(bike->maxAcceleration, bike->GetMaxSpeed() * 5.5f * 30 * 0.00017f / 140, 1e-7);
}

TEST_F(EngineTest, BrakingAndCoastingStopAtTwentyKmh) {
  bike->curSpeed = Kmh(150);
  bike->brakePressed = true;
  float lowest = bike->curSpeed;
  // Ten seconds, though 150 to 20 km/h takes about three at 42.5 km/h per second. The rest shows
  // that brakes held at the floor take off nothing more.
  for (int i = 0; i < 600; ++i) {
    bike->Step(kFrame);
    // The lowest value is kept on the way, so that a short dip below the floor would show even if
    // the speed came back.
    lowest = std::min(lowest, bike->curSpeed);
  }
  EXPECT_FLOAT_EQ(lowest, Kmh(20));
  bike->brakePressed = false;
  bike->curSpeed = Kmh(40);
  // From 40 to 20 km/h takes 20 / 3, about 6.7 of these 10 seconds.
  Steps(60 * 10);  // the drag of 3 km/h per second takes it down to the floor and no further
  EXPECT_FLOAT_EQ(bike->curSpeed, Kmh(20));
}

TEST_F(EngineTest, BrakingTakesTheDecelerationOfTheBrakingStat) {
  ControllerStates::gearType = GearType::Manual;  // no shifts, whose pauses skip the drag
  bike->curSpeed = Kmh(150);
  bike->brakePressed = true;
  Steps(60);
  // 50 braking: 39.5 km/h per second, plus the drag of 3.
  EXPECT_NEAR(bike->GetSpeedKmh(), 150.f - 39.5f - 3.f, 0.2f);
}

TEST_F(EngineTest, FullThrottleHoldsTopSpeed) {
  bike->gasPressed = true;
  bike->curSpeed = Kmh(60);
  Steps(60 * 60);
  const float top = bike->GetMaxSpeed();
  EXPECT_LE(bike->curSpeed, top);
  // 1.2 is the drag of 3 km/h per second in the bike's own unit, 3 / 2.5. The bound allows two
  // frames of it.
  EXPECT_GT(bike->curSpeed, top - 2.f * 1.2f * kFrame);  // at the clamp, less one frame's drag
}

TEST_F(EngineTest, LeaningFullyAtSpeedGivesNoPowerAndIdleLoad) {
  bike->ComputeRideValues(200, 50, 50);  // top speed 264 km/h
  GameStateManager::terrainLeftBorder = -1000;  // room to steer
  GameStateManager::terrainRightBorder = 1000;
  bike->gasPressed = true;
  bike->tilt = 1;
  bike->curSpeed = Kmh(200);
  // With torque already there, a missing push must come from the lean and not from an idle engine.
  bike->mEngineProducedTorque = 100;
  const float before = bike->curSpeed;
  bike->Step(kFrame);
  EXPECT_FLOAT_EQ(bike->curTiltEffectOnSpeed, 0.f);
  EXPECT_NEAR(bike->curSpeed, before - 1.2f * kFrame, 1e-4);  // only the drag
  // The power is cut within one step, but the load eases, so it gets two seconds to settle each
  // way.
  Steps(120);
  EXPECT_NEAR(bike->curLoad, MotorMover::minLoad, 5e-3);
  bike->tilt = 0;
  Steps(120);
  EXPECT_NEAR(bike->curLoad, MotorMover::maxLoad, 1e-3);
}

TEST_F(EngineTest, AutomaticGearChoice) {
  // Shift points: gear n is left when it would pass 11900 rpm (rpm = 16.5 × km/h × ratio).
  struct Case {
    float kmh;
    int gear;
  };
  // Each pair lies on either side of a shift point. In gear 2, 60 km/h gives 16.5 × 60 × 12 =
  // 11880 rpm and stays, while 61 gives 12078 and moves to gear 3. At 300 km/h there is no higher
  // gear, so 6 is kept whatever the rpm.
  for (const Case c : {Case{30, 2}, Case{60, 2}, Case{61, 3}, Case{80, 3}, Case{81, 4}, Case{100, 4},
                       Case{104, 5}, Case{131, 5}, Case{132, 6}, Case{300, 6}}) {
    bike->curSpeed = Kmh(c.kmh);
    EXPECT_EQ(bike->ChooseGear(), c.gear) << c.kmh << " km/h";
  }
  BikeModel three = TestModel();
  // A box with a single driving gear: 150 km/h would be 19800 rpm, but there is nothing to change
  // up to.
  three.gearRatio = {0, 0, 8};
  Build(three);
  bike->curSpeed = Kmh(150);
  EXPECT_EQ(bike->ChooseGear(), 2);
}

TEST_F(EngineTest, ShiftRequestsOutsideTheGearboxChangeNothing) {
  bike->curGear = 3;
  struct Case {
    int request;
    int gear;
    bool changing, clutch;
  };
  // Gears 2 to 6 are valid here, so 1 and 7 touch neither the gear nor the flags. Asking for the
  // current gear sets just the clutch effect; a real change also starts the pause in power.
  for (const Case c : {Case{1, 3, false, false}, Case{7, 3, false, false}, Case{3, 3, false, true},
                       Case{4, 4, true, true}}) {
    bike->curGear = 3;
    bike->changingGear = false;
    bike->mClutchEffect = false;
    bike->ShiftGear(c.request);
    EXPECT_EQ(bike->curGear, c.gear) << c.request;
    EXPECT_EQ(bike->changingGear, c.changing) << c.request;
    EXPECT_EQ(bike->mClutchEffect, c.clutch) << c.request;
  }
}

TEST_F(EngineTest, AGearChangeCutsPowerForFiftyMilliseconds) {
  // In manual no automatic shift can start a second pause inside the measured one.
  ControllerStates::gearType = GearType::Manual;
  bike->gasPressed = true;
  bike->curSpeed = Kmh(50);
  Steps(30);
  bike->GearUp();
  ASSERT_TRUE(bike->changingGear);
  const float speed = bike->curSpeed;
  int frames = 0;
  // The frame limit ends the loop if the change never finishes; the count below then fails.
  while (bike->changingGear && frames < 100) {
    bike->Step(kFrame);
    ++frames;
    // The frame that ends the change may already move the speed, so it is left out of the
    // comparison.
    if (bike->changingGear) {
      EXPECT_FLOAT_EQ(bike->curSpeed, speed);  // no throttle, no drag
    }
  }
  EXPECT_EQ(frames, 4);  // 0.05 s, counted from the frame after the shift
}

TEST_F(EngineTest, RpmEasesToTheNewGearAfterAShift) {
  ControllerStates::gearType = GearType::Manual;
  bike->gasPressed = true;
  bike->curSpeed = Kmh(50);
  Steps(120);
  const float before = bike->curRpm;
  bike->GearUp();
  Steps(5);  // the change, then the first eased frame
  // The rpm that fits the wheels in gear 3, whose ratio is 9: the bike was in gear 2 before the
  // shift.
  const float target = bike->GetWheelRPM() * 9.f * 5.5f * 0.5f;
  EXPECT_LT(bike->curRpm, before);
  EXPECT_GT(bike->curRpm - target, 50.f);  // eased, not jumped
  float previousGap = bike->curRpm - target;
  int frames = 0;
  while (bike->mClutchRpmSmooth && frames < 200) {
    bike->Step(kFrame);
    ++frames;
    // The target is worked out again each frame, because the bike speeds up while the rpm eases.
    // The 1 rpm of slack below leaves room for that.
    const float gap = std::abs(bike->curRpm - bike->GetWheelRPM() * 9.f * 5.5f * 0.5f);
    EXPECT_LE(gap, previousGap + 1.f);
    previousGap = gap;
  }
  EXPECT_FALSE(bike->mClutchRpmSmooth);
  // The easing ends once the gap is under 50 rpm.
  EXPECT_LT(previousGap, 50.f);
}

TEST_F(EngineTest, AutomaticGearsStayBelowTheRedLine) {
  bike->gasPressed = true;
  float highest = 0;
  int topGear = 0;
  // Forty seconds of full throttle, enough to pass 132 km/h, where gear 6 begins, on the way to
  // 138.
  for (int i = 0; i < 60 * 40; ++i) {
    bike->Step(kFrame);
    highest = std::max(highest, bike->curRpm);
    topGear = std::max(topGear, bike->curGear);
  }
  EXPECT_LE(highest, bike->MaxEngineRPM - 5.f);
  EXPECT_EQ(topGear, 6);
  EXPECT_FALSE(bike->isRevLimiterActive);
}

TEST_F(EngineTest, ManualRevLimiterHoldsAndPulsesExceptInTopGear) {
  ControllerStates::gearType = GearType::Manual;
  bike->gasPressed = true;
  float highest = 0;
  bool limited = false;
  std::vector<float> volumes;
  // Nothing shifts in manual, so the bike stays in gear 2 and reaches the limiter at about 60
  // km/h, since 11900 / (16.5 × 12) = 60.1.
  for (int i = 0; i < 60 * 12; ++i) {
    bike->Step(kFrame);
    highest = std::max(highest, bike->curRpm);
    if (bike->isRevLimiterActive) {
      limited = true;
      volumes.push_back(bike->curEngineVolume);
    }
  }
  EXPECT_EQ(bike->curGear, 2);
  EXPECT_LE(highest, bike->MaxEngineRPM - 100.f);
  ASSERT_TRUE(limited);
  // The limiter switches between two volumes, this one and 55 % of it. Counting the frames at each
  // shows that both occur and which lasts longer.
  const float loud = bike->curMaxEngineVolume * bike->revLimiterVolumeCoeff;
  const int quiet = static_cast<int>(std::count_if(volumes.begin(), volumes.end(),
                                                   [&](float v) { return std::abs(v - loud * 0.55f) < 1e-4f; }));
  const int full = static_cast<int>(
      std::count_if(volumes.begin(), volumes.end(), [&](float v) { return std::abs(v - loud) < 1e-4f; }));
  EXPECT_GT(quiet, 0);
  EXPECT_GT(full, quiet);  // the loud phase is the longer one
  EXPECT_FLOAT_EQ(bike->curEnginePitch, bike->engineSoundPitch * bike->revLimiterPitchCoeff);

  bike->gasPressed = false;  // letting go releases the limiter
  Steps(1);
  EXPECT_FALSE(bike->isRevLimiterActive);
  EXPECT_FLOAT_EQ(bike->curEnginePitch, bike->engineSoundPitch);

  // In top gear the torque is cut without the limiter.
  bike->gasPressed = true;
  bike->curGear = 6;
  bike->curSpeed = bike->GetMaxSpeed();
  // The higher power lifts the top speed to 444 km/h. Without it the bike would stop at 138 and
  // never come near the red line, which gear 6 reaches at about 160.
  bike->ComputeRideValues(400, 50, 50);
  for (int i = 0; i < 60 * 30; ++i) bike->Step(kFrame);
  EXPECT_LE(bike->curRpm, bike->MaxEngineRPM - 100.f);
  EXPECT_FALSE(bike->isRevLimiterActive);
}

TEST_F(EngineTest, FinishedRunWindsTheEngineDown) {
  bike->curRpm = 9000;
  bike->curEngineVolume = 1;
  bike->isCrashed = true;
  GameStateManager::gameState = GameState::Finished;
  // A tenth of a second takes 1000 rpm off.
  bike->Step(0.1f);
  EXPECT_FLOAT_EQ(bike->curRpm, 8000.f);
  bike->Step(1.f);
  EXPECT_FLOAT_EQ(bike->sentSoundRpm, bike->curRpm);
  for (int i = 0; i < 20; ++i) bike->Step(0.1f);
  // The rpm comes to rest at the idle value, not at 0, while the volume fades almost to nothing.
  EXPECT_FLOAT_EQ(bike->curRpm, bike->MinEngineRPM);
  EXPECT_LT(bike->curEngineVolume, 0.01f);
}

}  // namespace
