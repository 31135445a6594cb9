// The bike's motion: road edges, contact with vehicles and police, the crash, the restart with its
// blinking, the wheelie, the lane, and the pushed-clear position surviving the next frame.
#include <gtest/gtest.h>

#include "bike/AnimMotoController.h"
#include "bike/BikeTestFixture.h"
#include "bike/CameraMover.h"
#include "platform/physics/TriggerVolume.h"

namespace {

// Tests write the bike's public fields, advance it with Step, Steps or Frames, then read the
// fields back. Contact handlers are called directly, so most tests here need no running physics.
class MotionTest : public BikeTest {
 protected:
  // Puts the bike just past the right edge at a speed (km/h) and rides one frame.
  void TouchRightEdge(float kmh) {
    bike->curSpeed = Kmh(kmh);
    // Positive tilt steers right, into the edge being tested. Without it there would be no scrape,
    // because a bike steering away from a border does not count as touching it.
    bike->tilt = 0.5f;
    // The centre ends up 0.05 beyond the point where quarterWidth reaches the border, so the
    // overlap already exists when the step begins and does not depend on how far the bike drifts
    // in one frame.
    bike->PlaceAt({GameStateManager::terrainRightBorder - bike->quarterWidth + 0.05f, 0.f, 100.f});
    bike->Step(kFrame);
  }
};

// In Endless the limit lies between 100 and 101 km/h: 100 still scrapes, 101 ends the run.
// TimeTrial and Relax only scrape, even at 200, and a blinking bike is spared at 150 in a mode
// that would otherwise crash it.
TEST_F(MotionTest, EdgeScrapesOrCrashesBySpeedAndMode) {
  struct Case {
    GameMode mode;
    float kmh;
    MotorState state;
    bool crash;
  };
  const Case cases[] = {
      {GameMode::Endless, 101, MotorState::Going, true},    {GameMode::Endless, 100, MotorState::Going, false},
      {GameMode::Career, 120, MotorState::Going, true},     {GameMode::TimeTrial, 200, MotorState::Going, false},
      {GameMode::Relax, 200, MotorState::Going, false},     {GameMode::Endless, 150, MotorState::Blinking, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " at " << c.kmh);
    // Each row needs a fresh bike and game state. A crash leaves the game Finished and a scrape
    // leaves canPlayHit false, and either would change the next row's result. gtest's own SetUp
    // pairs with the first TearDown here, and its final TearDown with the last SetUp.
    TearDown();
    SetUp();
    GameStateManager::gameMode = c.mode;
    GameStateManager::motorState = c.state;
    TouchRightEdge(c.kmh);
    EXPECT_EQ(bike->isCrashed, c.crash);
    // A crash must also end the run, and a scrape must not, so both flags are compared with the
    // same expected value.
    EXPECT_EQ(GameStateManager::gameState == GameState::Finished, c.crash);
    if (!c.crash) {
      EXPECT_TRUE(bike->isScrapingRight);
      EXPECT_FALSE(bike->canPlayHit);
      // A scrape takes 13 km/h, and the frame's drag of 3 km/h per second comes on top. From 100
      // km/h that leaves 87, less 3 * kFrame.
      EXPECT_NEAR(bike->GetSpeedKmh(), c.kmh - 13.f - 3.f * kFrame, 0.05f);
      // Held at the edge, plus this frame's sideways step.
      EXPECT_LE(bike->GetPosX(), GameStateManager::terrainRightBorder - bike->quarterWidth + bike->curStrafe + 1e-4f);
    } else {
      EXPECT_FALSE(bike->ModelVisible());
    }
  }
}

// The scrape penalty is charged once per visit to the edge. canPlayHit is the latch: the first
// touch clears it, and it stays false until the bike is well inside the road again. Without it,
// riding along the border would take 13 km/h on each frame.
TEST_F(MotionTest, ASecondTouchCostsNothingUntilTheBikeIsBackInside) {
  TouchRightEdge(100);
  const float afterFirst = bike->GetSpeedKmh();
  TouchRightEdge(afterFirst);
  EXPECT_NEAR(bike->GetSpeedKmh(), afterFirst, 3.f * kFrame + 1e-3);  // at most the drag
  EXPECT_FALSE(bike->canPlayHit);
  // Two half-widths inside both borders re-arms the hit.
  bike->PlaceAt({GameStateManager::terrainRightBorder - 2.f * bike->halfWidth - 0.05f, 0.f, 100.f});
  // TouchRightEdge left the bike steering right. Only 0.05 separates it from the re-arming limit,
  // so the tilt is zeroed to stop the step from carrying it back across.
  bike->tilt = 0;
  Steps(1);
  EXPECT_TRUE(bike->canPlayHit);
}

TEST_F(MotionTest, NoScrapingInACrossroadOrWhenSteeringAway) {
  GameStateManager::isInCrossroad = true;
  TouchRightEdge(60);
  EXPECT_FALSE(bike->isScrapingRight);
  // The flag is static state, so it must be cleared here; otherwise the crossroad, not the
  // steering, would explain the missing scrape below.
  GameStateManager::isInCrossroad = false;
  bike->tilt = -0.5f;
  bike->PlaceAt({GameStateManager::terrainRightBorder, 0.f, 100.f});
  Steps(1);
  EXPECT_FALSE(bike->isScrapingRight);
  // The same leftward tilt that cancels a scrape at the right border causes one at the left
  // border: what counts is steering towards the edge.
  bike->tilt = -0.5f;
  bike->PlaceAt({GameStateManager::terrainLeftBorder, 0.f, 100.f});
  Steps(1);
  EXPECT_TRUE(bike->isScrapingLeft);
}

TEST_F(MotionTest, VehicleContactSurvivesOrCrashes) {
  struct Case {
    GameMode mode;
    float carKmhSlower;
    bool oncoming;
    bool alongside;  // the car's front is behind the bike's front
    bool survive;
    float decreaseKmh;
  };
  // At 140 km/h in Endless, a car 40 slower is survived and one 60 slower is not, while TimeTrial
  // forgives the 60. An oncoming car crashes the bike in both modes. A rear hit costs 13 km/h, a
  // sideways brush only 4.
  const Case cases[] = {
      {GameMode::Endless, 40, false, false, true, 13},  {GameMode::Endless, 60, false, false, false, 0},
      {GameMode::TimeTrial, 60, false, false, true, 13}, {GameMode::Endless, 0, true, false, false, 0},
      {GameMode::TimeTrial, 0, true, false, false, 0},  {GameMode::Endless, 40, false, true, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", " << c.carKmhSlower
                                    << " km/h slower, oncoming " << c.oncoming);
    TearDown();
    SetUp();
    GameStateManager::gameMode = c.mode;
    bike->curSpeed = Kmh(140);
    FakeVehicle* car = Vehicle();
    car->speed = Kmh(140 - c.carKmhSlower);
    car->oncoming = c.oncoming;
    // With the bike at z 100, the first form lets the bike's nose overlap the car's rear by 0.1, a
    // hit from behind. At 98 the car is beside the bike instead, and the x offset of 1.2 puts it
    // on the bike's left.
    car->z = c.alongside ? 98.f : 100.f + bike->frontLength + car->front - 0.1f;
    car->x = c.alongside ? GameManager::kStartX - 1.2f : GameManager::kStartX;
    bike->HandleTrafficContact(*car);
    EXPECT_EQ(bike->isCrashed, !c.survive);
    if (c.survive) {
      // The penalty is taken from the car's speed, not the bike's: 140 - 40 - 13 leaves 87. No
      // frame is stepped, so no drag enters the sum and the tolerance can be tight.
      EXPECT_NEAR(bike->GetSpeedKmh(), 140.f - c.carKmhSlower - c.decreaseKmh, 1e-3);
      EXPECT_TRUE(car->hit);
      EXPECT_TRUE(bike->hasHitVehicle);
    }
  }
}

TEST_F(MotionTest, AVehicleAlreadyPassedIsRemoved) {
  FakeVehicle* car = Vehicle();
  // The car's front is half a metre behind the bike's centre, so the bike is already past it. Such
  // a contact must cost neither speed nor the run; the vehicle is taken away instead.
  car->z = 100.f - car->front - 0.5f;
  bike->curSpeed = Kmh(150);
  bike->HandleTrafficContact(*car);
  EXPECT_TRUE(car->removed);
  EXPECT_FALSE(car->hit);
  EXPECT_FALSE(bike->isCrashed);
  EXPECT_FLOAT_EQ(bike->GetSpeedKmh(), 150.f);
}

TEST_F(MotionTest, ThePushClearOfAHitLastsIntoTheNextFrame) {
  // HitLocation names the side of the vehicle that was struck, not the side of the bike: a car to
  // the bike's left is hit on its Right.
  struct Case {
    float carX, carZ;
    HitLocation where;
  };
  // Behind the car, beside it on its right, beside it on its left.
  for (const Case c : {Case{GameManager::kStartX, 103.f, HitLocation::Back}, Case{0.5f, 100.f, HitLocation::Right},
                       Case{2.5f, 100.f, HitLocation::Left}}) {
    SCOPED_TRACE(static_cast<int>(c.where));
    TearDown();
    SetUp();
    FakeVehicle* car = Vehicle();
    car->x = c.carX;
    car->z = c.carZ;
    car->speed = Kmh(100);
    bike->curSpeed = Kmh(110);
    bike->HitTrafficSlowly(*car, 4);
    EXPECT_EQ(bike->vehicleHitLocation, c.where);
    const glm::vec3 pushed = bike->GetPosition();
    bike->Step(kFrame);
    // The step must start from the pushed position. If it resumed from a position stored before
    // the hit, the bike would slide back into the car and collide again. curSpeed is read after
    // the step, so it is the speed that frame ended with.
    EXPECT_NEAR(bike->GetPosZ(), pushed.z + bike->curSpeed * kFrame, 1e-3);
    EXPECT_NEAR(bike->GetPosX(), pushed.x, 1e-3);
    switch (c.where) {
      // The strict comparisons demand a real gap between the two outlines, not just touching
      // sides, in the direction the bike was pushed.
      case HitLocation::Back: EXPECT_LT(pushed.z, c.carZ - car->front - bike->frontLength); break;
      case HitLocation::Right: EXPECT_GT(pushed.x, c.carX + car->half + bike->halfWidth); break;
      case HitLocation::Left: EXPECT_LT(pushed.x, c.carX - car->half - bike->halfWidth); break;
    }
  }
}

TEST_F(MotionTest, AfterAHitOnTheLeftTheBikeCannotSteerLeftForHalfASecond) {
  FakeVehicle* car = Vehicle();
  car->x = GameManager::kStartX - 1.f;  // on the bike's left
  car->z = 100.f;
  car->speed = Kmh(100);
  bike->curSpeed = Kmh(110);
  bike->HitTrafficSlowly(*car, 4);
  ASSERT_EQ(bike->vehicleHitLocation, HitLocation::Right);
  bike->tilt = -1;
  const float x = bike->GetPosX();
  // 25 frames are about 0.42 s, still inside the half-second lock. Full left tilt must neither
  // lean the bike left nor move it; ten more frames pass the limit, hasHitVehicle clears and the
  // same tilt works.
  Steps(25);
  EXPECT_GE(bike->curMotorRotation, 0.f);
  EXPECT_NEAR(bike->GetPosX(), x, 1e-4);
  Steps(10);  // past 0.5 s
  EXPECT_FALSE(bike->hasHitVehicle);
  EXPECT_LT(bike->GetPosX(), x);
}

TEST_F(MotionTest, AStallAgainstAVehicleRestartsTheBikeInItsLaneAndBlinks) {
  FakeVehicle* car = Vehicle();
  car->speed = Kmh(2);
  car->z = 103.f;
  bike->curSpeed = Kmh(30);
  // The bike is moved away from kStartX so that its return there after the stall can be seen.
  bike->PlaceAt({3.5f, 0.f, 100.f});
  car->x = 3.5f;
  bike->HitTrafficSlowly(*car, 13);
  // The car's 2 km/h minus the penalty of 13 would be negative, so the speed stops at zero. That
  // standstill triggers the restart on the next frame.
  EXPECT_FLOAT_EQ(bike->curSpeed, 0.f);
  Frames(1);
  EXPECT_FALSE(bike->isCrashed);
  EXPECT_FLOAT_EQ(bike->GetPosX(), GameManager::kStartX);
  EXPECT_FLOAT_EQ(bike->curSpeed, bike->baseSpeed);
  EXPECT_EQ(bike->curGear, 2);
  EXPECT_EQ(GameStateManager::motorState, MotorState::Blinking);
  // The stall is counted as a crash although isCrashed stays false and the run goes on.
  EXPECT_EQ(bike->crashCount, 1);

  int flips = 0;
  bool visible = bike->ModelVisible();
  // Blinking began in the frame that restarted the bike, so that frame is counted before the loop
  // starts.
  float blinkSeconds = kFrame;
  // The five-second cap keeps a blink that never ends from hanging the test.
  while (GameStateManager::motorState == MotorState::Blinking && blinkSeconds < 5.f) {
    Frames(1);
    blinkSeconds += kFrame;
    if (bike->ModelVisible() != visible) ++flips;
    visible = bike->ModelVisible();
  }
  EXPECT_NEAR(blinkSeconds, 1.8f, 2.5f * kFrame);
  EXPECT_EQ(flips, 14);  // seven times hidden and shown again
  EXPECT_TRUE(bike->ModelVisible());
}

TEST_F(MotionTest, ContactIsIgnoredWhileBlinking) {
  engine::GameObject* policeCar = engine::CreateObject("PoliceCar");
  policeCar->tag = "PoliceCar";
  auto* volume = policeCar->AddComponent<engine::TriggerVolume>();
  GameStateManager::motorState = MotorState::Blinking;
  bike->OnTriggerEnter(*volume);
  EXPECT_FALSE(bike->isCrashed);
  GameStateManager::motorState = MotorState::Going;
  bike->OnTriggerEnter(*volume);  // a police car always crashes
  EXPECT_TRUE(bike->isCrashed);
  // A crash after the run has ended is ignored.
  bike->isCrashed = false;
  // Only isCrashed was cleared, while gameState is still Finished from the crash above. The
  // contact must therefore be refused for a reason other than isCrashed.
  bike->OnTriggerEnter(*volume);
  EXPECT_FALSE(bike->isCrashed);
}

// The states run Charging, Charged, Preparing, Wheeling. StartWheelie only acts from Charged, and
// the tests on either side of each time limit leave a frame or so for rounding.
TEST_F(MotionTest, WheelieChargesPreparesRidesAndRunsOut) {
  bike->curSpeed = Kmh(120);
  bike->gasPressed = true;
  bike->StartWheelie();  // still charging: nothing happens
  EXPECT_EQ(bike->wheelieState, WheelieState::Charging);
  Frames(599);
  EXPECT_EQ(bike->wheelieState, WheelieState::Charging);
  Frames(2);  // 10 s from empty
  EXPECT_EQ(bike->wheelieState, WheelieState::Charged);
  EXPECT_FLOAT_EQ(bike->curWheelieCharge, 1.f);

  bike->StartWheelie();
  EXPECT_EQ(bike->wheelieState, WheelieState::Preparing);
  // Preparation lasts about 0.6 s: after 35 frames it is still running, after 37 the wheelie has
  // begun.
  Frames(35);
  EXPECT_EQ(bike->wheelieState, WheelieState::Preparing);
  Frames(2);
  EXPECT_EQ(bike->wheelieState, WheelieState::Wheeling);
  float seconds = 0;
  float highest = 0;
  while (bike->wheelieState == WheelieState::Wheeling && seconds < 20) {
    Frames(1);
    seconds += kFrame;
    highest = std::max(highest, bike->curWheelieValue);
  }
  // A full charge drains by 0.12 per second, so the ride lasts 1 / 0.12, about 8.3 s, and ends
  // with the charge at zero.
  EXPECT_NEAR(seconds, 1.f / 0.12f, 0.05f);
  EXPECT_GT(highest, 35.f);
  EXPECT_FLOAT_EQ(bike->curWheelieCharge, 0.f);
  EXPECT_GT(bike->GetPosition().y, -1e-3f);
  Frames(60);  // the front wheel comes down
  EXPECT_FLOAT_EQ(bike->curWheelieValue, 0.f);
}

TEST_F(MotionTest, AScrapeDuringThePreparationCancelsItAndKeepsTheCharge) {
  // Setting the state and charge by hand skips the ten seconds of charging. Both are set so that
  // they agree, as they do when charging finishes.
  bike->wheelieState = WheelieState::Charged;
  bike->curWheelieCharge = 1;
  bike->curSpeed = Kmh(60);
  bike->StartWheelie();
  ASSERT_EQ(bike->wheelieState, WheelieState::Preparing);
  TouchRightEdge(60);
  EXPECT_EQ(bike->wheelieState, WheelieState::Charged);
  EXPECT_FLOAT_EQ(bike->curWheelieCharge, 1.f);
  // After an edge hit, a wheelie waits until the bike is back inside.
  bike->StartWheelie();
  EXPECT_EQ(bike->wheelieState, WheelieState::Charged);
}

TEST_F(MotionTest, WheelieLiftsTheFrontAndKeepsTheRearOnTheRoad) {
  bike->curWheelieValue = 30;
  bike->wheelieState = WheelieState::Wheeling;
  bike->curWheelieCharge = 1;
  Steps(1);
  // wheeliePos is a point in the bike's own space. Carried into the world it must stay at road
  // height while the front is up 30 degrees, which is only possible if the bike's origin rises;
  // pitching about the origin would sink the rear wheel.
  const glm::vec3 rear = bike->transform().TransformPoint(bike->wheeliePos);
  EXPECT_NEAR(rear.y, 0.f, 1e-4);
  EXPECT_GT(bike->GetPosition().y, 0.f);
}

TEST_F(MotionTest, LaneAndOncomingSide) {
  const TrafficSegment& twoWay = *TrafficSegment::FindBuiltIn("Generic_TwoWay");
  struct Case {
    float x;
    bool keepLeft;
    int lane;
    bool oncoming;
  };
  // Lane 0 is next to the centre line and numbers grow outwards on both sides. Positions beyond
  // the outer lane stay in it: 6 and -9 both give lane 1. Keeping left swaps which sign of x is
  // oncoming, not the lane numbers.
  const Case cases[] = {{1.5f, false, 0, false}, {3.1f, false, 1, false}, {6.f, false, 1, false},
                        {-0.5f, false, 0, true}, {-3.1f, false, 1, true}, {-9.f, false, 1, true},
                        {-1.5f, true, 0, false}, {1.5f, true, 0, true}};
  for (const Case& c : cases) {
    Globals::driveOnLeft = c.keepLeft;
    bike->PlaceAt({c.x, 0.f, 100.f});
    bike->UpdateLane(twoWay);
    EXPECT_EQ(bike->laneId, c.lane) << c.x;
    EXPECT_EQ(bike->isOnOppositeLane, c.oncoming) << c.x << (c.keepLeft ? " keeping left" : "");
  }
  // The last row left driveOnLeft set. With it, x = -0.5 would be the bike's own side anyway, and
  // the one-way check below would prove nothing.
  Globals::driveOnLeft = false;
  bike->PlaceAt({-0.5f, 0.f, 100.f});
  bike->UpdateLane(*TrafficSegment::FindBuiltIn("Generic_OneWay"));
  EXPECT_FALSE(bike->isOnOppositeLane);
  EXPECT_EQ(bike->laneId, 0);
}

TEST_F(MotionTest, PoliceBlowsWearTheHealthDown) {
  auto* hud = engine::CreateObject("HUD")->AddComponent<InGameHUDManager>();
  // Health starts at 5, so four blows leave 1 and the bar shows 1 / 5 = 0.2. The fifth takes the
  // last point and ends the run like any other crash.
  for (int i = 0; i < 4; ++i) bike->HitDame();
  EXPECT_EQ(bike->hp, 1);
  EXPECT_FLOAT_EQ(hud->hpFill, 0.2f);
  EXPECT_EQ(hud->hpSpriteIndex, 0);
  EXPECT_FALSE(bike->isCrashed);
  bike->HitDame();
  EXPECT_TRUE(bike->isCrashed);
  EXPECT_EQ(GameStateManager::gameState, GameState::Finished);
}

TEST_F(MotionTest, HealthPictureChangesBelowThree) {
  auto* hud = engine::CreateObject("HUD")->AddComponent<InGameHUDManager>();
  bike->HitDame();
  bike->HitDame();
  // Two blows leave 3, which still shows picture 1; the third leaves 2 and switches to picture 0.
  EXPECT_EQ(hud->hpSpriteIndex, 1);
  bike->HitDame();
  EXPECT_EQ(hud->hpSpriteIndex, 0);
}

TEST_F(MotionTest, HornAndAttack) {
  bike->HornPressed();
  EXPECT_TRUE(bike->isHorning);
  bike->HornReleased();
  EXPECT_FALSE(bike->isHorning);
  auto* rider = bike->Object().GetComponentInChildren<AnimMotoController>();
  ASSERT_NE(rider, nullptr);
  bike->Attack();
  // Attack may choose either foot, so both kicks are accepted.
  EXPECT_TRUE(rider->lastMove == AnimMotoController::Move::LeftKick ||
              rider->lastMove == AnimMotoController::Move::RightKick);
}

TEST_F(MotionTest, SteeringMovesAcrossAndLeansTheBike) {
  bike->curSpeed = Kmh(100);
  bike->tilt = 1;
  const float x = bike->GetPosX();
  Steps(30);
  EXPECT_GT(bike->GetPosX(), x + 1.f);
  EXPECT_GT(bike->curMotorRotation, 0.f);
  EXPECT_GT(bike->handleRotateAmount, 9.f);
  // The bike leans into the turn: its right side goes down.
  EXPECT_LT(bike->transform().TransformDirection({1, 0, 0}).y, 0.f);
}

}  // namespace
