// The autopilot's planner on small hand-made scenes: it leaves a lane blocked by a slow vehicle,
// aims beside a vehicle to pass it closely, brakes when every way is walled off, keeps to the side
// it is asked for, stays inside the rideable band, and plans without touching the heap.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/Autopilot.h"
#include "platform/runtime/AllocStats.h"

namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
constexpr float kKmh = 0.4f;  // run speed unit per km/h

// The city's two-way road: lanes at ±1.48 and ±4.44, the bike on its own side's inner lane.
PlanRoad CityRoad(bool twoWay) {
  PlanRoad road;
  road.minX = twoWay ? -5.48f : 0.44f;
  road.maxX = 5.48f;
  road.twoWay = twoWay;
  road.oncomingSideX = 0.f;
  road.oncomingOnLeft = true;
  for (float x : {1.48f, 2.96f, 4.44f}) road.AddRest(x);
  if (twoWay) {
    for (float x : {-4.44f, -2.96f, -1.48f, 0.f}) road.AddRest(x);
  }
  return road;
}

PlanBike StartingBike(float x, float kmh = 101.f) {
  PlanBike b;
  b.x = x;
  b.speed = kmh * kKmh;
  b.halfWidth = 0.38f;
  b.front = 0.9f;
  b.rear = 0.8f;
  b.braking = 25.75f * kKmh;
  b.minSpeed = 20.f * kKmh;
  b.closeCallSpeed = 100.f * kKmh;
  b.bumpSpeed = 50.f * kKmh;
  return b;
}

PlanVehicle Car(float x, float z, float kmh) {
  PlanVehicle v;
  v.x = v.targetX = x;
  v.z = z;
  v.speedZ = kmh * kKmh;
  v.halfWidth = 0.9f;
  v.frontLength = 2.3f;
  v.lateralSpeed = 0.6f;
  return v;
}

float Clearance(float bikeX, const PlanVehicle& v, const PlanBike& b) {
  return std::abs(bikeX - v.x) - v.halfWidth - b.halfWidth;
}

TEST(LanePlanner, LeavesALaneBlockedByASlowVehicle) {
  LanePlanner planner;
  const PlanBike bike = StartingBike(1.48f);
  const PlanVehicle car = Car(1.48f, 45.f, 35.f);
  planner.Add(car);
  const PlanResult plan = planner.Plan(bike, CityRoad(false), false, kNone);
  EXPECT_FALSE(plan.brake);
  EXPECT_LT(plan.collisionIn, 0.f);
  EXPECT_GT(Clearance(plan.targetX, car, bike), planner.settings.sideMargin);
}

// Replans every frame for `seconds` while the bike follows the planner's own lateral model and
// every vehicle keeps its speed; returns the bike's smallest clearance to `watched` while the two
// are side by side.
float RideAndWatch(LanePlanner& planner, PlanBike bike, std::vector<PlanVehicle> traffic, const PlanRoad& road,
                   size_t watched, float seconds) {
  constexpr float dt = 1.f / 60.f;
  float target = kNone, closest = 1e9f;
  for (float t = 0; t < seconds; t += dt) {
    planner.Clear();
    for (const PlanVehicle& v : traffic) planner.Add(v);
    target = planner.Plan(bike, road, false, target).targetX;
    LanePlanner::LateralStep(bike.x, bike.lateralSpeed, target, dt, planner.settings);
    bike.z += bike.speed * dt;
    for (PlanVehicle& v : traffic) v.z += v.speedZ * dt;
    const PlanVehicle& w = traffic[watched];
    if (std::abs(w.z - bike.z) < w.frontLength) closest = std::min(closest, Clearance(bike.x, w, bike));
  }
  return closest;
}

TEST(LanePlanner, PassesAVehicleCloselyOnEitherSide) {
  struct Case {
    float carX;
    const char* side;
  };
  // From the lane line between its own lanes the bike can pass a car in either of them closely.
  for (const Case& c : {Case{4.44f, "right"}, Case{1.48f, "left"}}) {
    LanePlanner planner;
    const float clearance =
        RideAndWatch(planner, StartingBike(2.96f), {Car(c.carX, 40.f, 40.f)}, CityRoad(false), 0, 2.f);
    EXPECT_GT(clearance, 0.f) << c.side;
    EXPECT_LT(clearance, 1.f) << c.side << ": a pass counts as close within 1 m";
  }
}

TEST(LanePlanner, SqueezesThroughAGapOnlyAsALastResortAndBrakesWhenThereIsNone) {
  struct Case {
    float leftX, rightX;  // two slow vehicles abreast ahead
    float halfWidth;
    bool expectBrake;
  };
  const Case cases[] = {
      {1.48f, 4.44f, 0.9f, false},  // the gap between two cars leaves 0.2 m each side
      {1.48f, 4.44f, 1.3f, true},   // two trucks leave no gap at all
  };
  for (const Case& c : cases) {
    LanePlanner planner;
    const PlanBike bike = StartingBike(2.96f);
    PlanVehicle left = Car(c.leftX, 30.f, 30.f), right = Car(c.rightX, 30.f, 30.f);
    left.halfWidth = right.halfWidth = c.halfWidth;
    planner.Add(left);
    planner.Add(right);
    const PlanResult plan = planner.Plan(bike, CityRoad(false), false, kNone);
    EXPECT_EQ(plan.brake, c.expectBrake) << "half width " << c.halfWidth;
    if (!c.expectBrake) {
      EXPECT_GT(Clearance(plan.targetX, left, bike), 0.f);
      EXPECT_GT(Clearance(plan.targetX, right, bike), 0.f);
    }
  }
}

TEST(LanePlanner, KeepsToTheSideItIsAskedFor) {
  const PlanRoad road = CityRoad(true);
  for (bool preferOncoming : {false, true}) {
    LanePlanner planner;
    const PlanResult plan = planner.Plan(StartingBike(1.48f), road, preferOncoming, kNone);
    EXPECT_EQ(road.IsOncomingSide(plan.targetX), preferOncoming) << "target " << plan.targetX;
  }
}

TEST(LanePlanner, StaysInsideTheRideableBand) {
  // A car in the outer lane: passing it on its outside would take the bike past the edge.
  LanePlanner planner;
  const PlanRoad road = CityRoad(false);
  for (float z : {20.f, 40.f, 60.f}) planner.Add(Car(4.44f, z, 30.f));
  for (float startX : {0.44f, 5.48f}) {
    const PlanResult plan = planner.Plan(StartingBike(startX), road, false, kNone);
    EXPECT_GE(plan.targetX, road.minX);
    EXPECT_LE(plan.targetX, road.maxX);
  }
}

TEST(LanePlanner, AnOncomingVehicleNeedsMoreRoomThanOneGoingTheSameWay) {
  // The same lateral gap of 0.2 m is fine beside a car the bike overtakes, not beside one it meets.
  const PlanRoad road = CityRoad(true);
  const PlanBike bike = StartingBike(0.f);
  for (bool oncoming : {false, true}) {
    LanePlanner planner;
    planner.settings.tightSideMargin = 0.5f;  // no squeezing: the usual clearances only
    PlanVehicle v = Car(-1.48f, 40.f, oncoming ? -50.f : 40.f);
    const float gapX = v.x + v.halfWidth + bike.halfWidth + 0.2f;
    planner.Add(v);
    PlanRoad pinned = road;
    pinned.minX = pinned.maxX = gapX;  // the only place the bike may go
    const PlanResult plan = planner.Plan(bike, pinned, false, kNone);
    EXPECT_EQ(plan.collisionIn >= 0.f, oncoming) << (oncoming ? "oncoming" : "same way");
  }
}

TEST(LanePlanner, PlansWithoutTouchingTheHeap) {
  LanePlanner planner;
  for (int i = 0; i < 20; ++i) {
    planner.Add(Car(i % 2 ? 1.48f : -1.48f, 15.f * static_cast<float>(i), i % 2 ? 40.f : -50.f));
  }
  planner.FollowLeaders();
  const PlanRoad road = CityRoad(true);
  planner.Plan(StartingBike(1.48f), road, true, kNone);  // first call: nothing left to set up
  engine::AllocStats::Scope scope;
  for (int frame = 0; frame < 10; ++frame) planner.Plan(StartingBike(1.48f), road, frame % 2 == 0, 1.48f);
  if (engine::AllocStats::Hooked()) {
    EXPECT_EQ(scope.Taken(), 0u);
  }
}

}  // namespace
