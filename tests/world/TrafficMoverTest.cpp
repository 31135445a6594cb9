// One traffic vehicle: following and braking, hazard lights after a hit, the close-call window,
// lane changes and the horn, lights by time of day and in tunnels, headlight flashing, shadows,
// range and the frozen tail of a finished run.
#include <set>

#include "WorldTestSupport.h"
#include "platform/physics/TriggerVolume.h"
#include "world/TerrainManager.h"
#include "world/WorldArt.h"

using engine::GameObject;
using world_test::BareVehicle;
using world_test::Kmh;
using world_test::Model;
using world_test::Segment;
using world_test::WorldFixture;

namespace {

// Puts single vehicles into chosen situations and reads back their speed, lamps, lane state and
// the calls recorded by the hooks. Road builds the lanes and vehicles, Put activates one of them
// at a known place and speed, and Step advances the world by 0.02 s. Road has to come first
// because Put looks up the lane centre in the traffic it made. The tests set the bike's position
// and speed by hand, and Pass uses that to ride it by a vehicle and count close calls. A lamp that
// is missing counts as unlit in all these checks.
bool On(GameObject* lamp) { return lamp && lamp->ActiveSelf(); }

class MoverTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // This is the centre of lane 0 on the default road, so the bike starts in the lane most tests
    // use.
    bike->x = 1.5f;
    bike->z = 0.f;
  }
  // Two lanes each way unless a test needs otherwise; vehicles are 2 m wide, 10 m long.
  void Road(const TrafficSegment& segment = Segment({1.5f, 4.5f}, {-1.5f, -4.5f}),
            std::vector<TrafficModel> models = {}) {
    // The last two model values are half the width and half the length, so 1 and 5 give the 2 m by
    // 10 m vehicle the distances in these tests rely on.
    if (models.empty()) {
      for (int i = 0; i < 3; ++i) models.push_back(Model(("car" + std::to_string(i)).c_str(), HornType::Car, 1.f, 5.f));
    }
    MakeTraffic(models, segment);
  }
  // The lane is an index into the lanes of the chosen direction and must exist there. Speed is
  // written after Activate, so it replaces whatever activation set, and an equal target keeps the
  // vehicle from speeding up. Lane changes are off by default, which keeps random moves out of
  // tests that don't want them.
  TrafficMover* Put(size_t i, int lane, bool oncoming, float z, float speed, bool mayChangeLane = false) {
    TrafficMover* m = Vehicle(i);
    m->Activate(lane, oncoming, {traffic->LanesFor(oncoming)[static_cast<size_t>(lane)], 0.f, z}, mayChangeLane);
    m->curSpeed = m->targetSpeed = speed;
    return m;
  }
};

TEST_F(MoverTest, FollowerBrakesSmoothlyInsideFortyMetresAndMatchesAVehicleItTouches) {
  Road();
  struct Case {
    float gap;  // m from the follower's front to the leader's rear
    float brake, throttle, speed;
    bool stopLights;
  };
  const float leaderSpeed = 10.f, followerSpeed = 30.f, brakePower = Kmh(150.f);
  // Braking power is 150 km/h per second, or 41.67 m/s². The first row loses 0.4875 * 41.67 * 0.02
  // = 0.41 m/s in one step, the second 0.83 m/s, and the third gains 0.2 * 16 * 0.02 = 0.064 m/s.
  // In the last row the follower drops at once to 3 km/h below the leader, about 9.17 m/s.
  const Case cases[] = {
      {25.f, 0.4875f, 0.f, followerSpeed - 0.4875f * brakePower * 0.02f, true},
      {5.f, 1.f, 0.f, followerSpeed - brakePower * 0.02f, true},
      {45.f, 0.f, 0.2f, followerSpeed + 0.2f * 16.f * 0.02f, false},
      {-3.f, 0.f, 0.f, leaderSpeed - Kmh(3.f), false},  // its front is inside the leader
  };
  for (const Case& c : cases) {
    TrafficMover* follower = Put(0, 0, false, 100.f, followerSpeed);
    // A target above the current speed makes the follower want to accelerate, so any braking comes
    // from the leader ahead.
    follower->targetSpeed = 40.f;
    // Positions are vehicle centres, so both half lengths are added to the gap. A gap of 25 m puts
    // the leader at 100 + 5 + 25 + 5 = 135.
    TrafficMover* leader = Put(1, 0, false, 100.f + 5.f + c.gap + 5.f, leaderSpeed);
    Step();
    EXPECT_NEAR(follower->brakeVal, c.brake, 1e-4f) << "gap " << c.gap;
    EXPECT_NEAR(follower->throttleVal, c.throttle, 1e-4f) << "gap " << c.gap;
    EXPECT_NEAR(follower->curSpeed, c.speed, 1e-3f) << "gap " << c.gap;
    EXPECT_EQ(On(follower->stopLeft) && On(follower->stopRight), c.stopLights) << "gap " << c.gap;
    // Both vehicles are taken off the road so that the next row can place them afresh.
    follower->Deactivate(true);
    leader->Deactivate(true);
  }
}

TEST_F(MoverTest, HitVehicleSlowsWithHazardLights) {
  Road();
  TrafficMover* m = Put(0, 0, false, 100.f, 30.f);
  m->hasBeenHit = true;
  // Collects each left and right lamp combination seen. A moment with just one side lit would add
  // a third entry and fail the comparison below.
  std::set<std::pair<bool, bool>> indicatorStates;
  float last = m->curSpeed;
  for (int i = 0; i < 100; ++i) {
    Step();
    ASSERT_LT(m->curSpeed, last);
    last = m->curSpeed;
    indicatorStates.insert({On(m->signalLeft), On(m->signalRight)});
  }
  EXPECT_TRUE(m->isSignalingLeft && m->isSignalingRight);
  EXPECT_EQ(indicatorStates, (std::set<std::pair<bool, bool>>{{false, false}, {true, true}})) << "both blink together";
  EXPECT_TRUE(On(m->stopLeft));
  // 30 km/h per second off, less what the throttle puts back, over two seconds.
  EXPECT_NEAR(m->curSpeed, 30.f - 2.f * (Kmh(30.f) - 0.2f * 16.f), 0.05f);
}

class CloseCallTest : public MoverTest {
 protected:
  // Rides the bike from 20 m behind to 30 m past a vehicle, at `kmh` until the vehicle is
  // `speedUpAt` metres behind, then at `laterKmh`. Returns the close calls reported.
  size_t Pass(float vehicleX, bool oncoming, float kmh, float laterKmh = -1.f, float speedUpAt = 0.f) {
    TrafficMover* m = Vehicle(0);
    const float z0 = 200.f;
    // Activated directly and not through Put, because the vehicle's X may lie off the lane centre.
    m->Activate(0, oncoming, {vehicleX, 0.f, z0}, false);
    m->curSpeed = m->targetSpeed = Kmh(50.f);
    bike->x = 1.5f;
    bike->z = z0 - 20.f;
    // Cleared for each ride, so the returned count belongs to this pass alone.
    hooks.closeCalls.clear();
    bool sped = false;
    // The ride ends only once the bike is 30 m past, so against a vehicle going the same way both
    // speeds must be above its 50 km/h.
    while (bike->z < m->GetPosZ() + 30.f) {
      // The distance is signed, vehicle minus bike: a value of -6 switches to the later speed once
      // the vehicle is more than 6 m behind. The switch happens once and holds, and a negative
      // laterKmh disables it.
      if (laterKmh > 0 && !sped && m->GetPosZ() - bike->z < speedUpAt) sped = true;
      bike->speedKmh = sped ? laterKmh : kmh;
      bike->z += Kmh(bike->speedKmh) * 0.02f;
      Step();
    }
    m->Deactivate(true);
    return hooks.closeCalls.size();
  }
};

TEST_F(CloseCallTest, ReportedOnceWhenPassedCloselyAboveTheOvertakeSpeed) {
  Road(Segment({3.5f, 6.5f}, {-0.5f, -3.5f}));
  struct Case {
    const char* what;
    float x;  // vehicle X; the bike rides at 1.5 and is 0.5 m wide each side, the vehicle 1 m
    bool oncoming;
    float kmh, laterKmh, speedUpAt;
    size_t calls;
  };
  // The side gap is the X distance less 0.5 m for the bike and 1 m for the vehicle. At 3.5 and at
  // -0.5 that leaves 0.5 m, which is close; at 4.1 it leaves 1.1 m, which is not.
  const Case cases[] = {
      {"close at 150 km/h", 3.5f, false, 150.f, -1.f, 0.f, 1},
      {"close at 90 km/h", 3.5f, false, 90.f, -1.f, 0.f, 0},
      {"fast only after the window closed", 3.5f, false, 90.f, 150.f, -8.6f, 0},
      {"fast just inside the window", 3.5f, false, 90.f, 150.f, -6.f, 1},
      {"oncoming, close", -0.5f, true, 150.f, -1.f, 0.f, 1},
      {"too far to the side", 4.1f, false, 150.f, -1.f, 0.f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pass(c.x, c.oncoming, c.kmh, c.laterKmh, c.speedUpAt), c.calls) << c.what;
  }
  // Ridden again one at a time, because Pass clears the record and the side can be read only for
  // the latest ride. True stands for a vehicle on the bike's left, false for one on its right.
  EXPECT_EQ(Pass(-0.5f, true, 150.f), 1u);
  EXPECT_EQ(hooks.closeCalls, (std::vector<bool>{true})) << "the oncoming vehicle passed on the bike's left";
  EXPECT_EQ(Pass(3.5f, false, 150.f), 1u);
  EXPECT_EQ(hooks.closeCalls, (std::vector<bool>{false}));
}

TEST_F(CloseCallTest, NotWhileBlinkingFinishedOrInThePoliceChase) {
  Road(Segment({3.5f, 6.5f}, {-0.5f, -3.5f}));
  GameStateManager::motorState = MotorState::Blinking;
  EXPECT_EQ(Pass(3.5f, false, 150.f), 0u);
  GameStateManager::motorState = MotorState::Going;
  // Relax is the mode that the test's name calls the police chase.
  GameStateManager::gameMode = GameMode::Relax;
  EXPECT_EQ(Pass(3.5f, false, 150.f), 0u);
  GameStateManager::gameMode = GameMode::Endless;
  // The same ride counts once the state and mode are normal again, which shows that the two zeros
  // above came from those settings and not from the geometry.
  EXPECT_EQ(Pass(3.5f, false, 150.f), 1u);
  // One sound after three rides: the two suppressed passes were silent as well.
  EXPECT_EQ(hooks.passSounds, 1);
}

TEST_F(CloseCallTest, AVehicleOvertakenTwiceIsReportedOnce) {
  Road(Segment({3.5f, 6.5f}, {-0.5f, -3.5f}));
  TrafficMover* m = Put(0, 0, false, 200.f, Kmh(50.f));
  bike->z = 180.f;
  bike->speedKmh = 150.f;
  // In 80 steps the bike gains about 44 m on the vehicle, so from 20 m behind it ends some 24 m
  // ahead.
  for (int i = 0; i < 80; ++i) {  // past it
    bike->z += Kmh(150.f) * 0.02f;
    Step();
  }
  ASSERT_EQ(hooks.closeCalls.size(), 1u);
  // The vehicle is not activated again, so it keeps its memory of having been reported. Only the
  // bike is moved back.
  bike->z = m->GetPosZ() - 15.f;  // it got ahead again
  for (int i = 0; i < 80; ++i) {
    bike->z += Kmh(150.f) * 0.02f;
    Step();
  }
  EXPECT_EQ(hooks.closeCalls.size(), 1u);
}

struct LaneCase {
  int lanes, from;
  std::set<int> targets;  // lanes it may move to; empty: it never moves
};

class LaneChangeTest : public MoverTest, public ::testing::WithParamInterface<LaneCase> {};

TEST_P(LaneChangeTest, OutermostLaneOnlyMovesInwardInnermostOnlyOutward) {
  const LaneCase c = GetParam();
  std::vector<float> lanes;
  // Lane centres lie at 1.5, 4.5, 7.5 and so on, so lane 0 is the innermost and a higher index
  // lies further to the right.
  for (int i = 0; i < c.lanes; ++i) lanes.push_back(1.5f + 3.f * static_cast<float>(i));
  Road(Segment(lanes));
  std::set<int> seen;
  // A vehicle in a middle lane picks its side at random, so several seeds are needed to see both
  // targets.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    engine::Random::Global().Seed(seed);
    TrafficMover* m = Put(0, c.from, false, 50.f, Kmh(80.f), true);
    // The vehicle is 50 m ahead, well within this distance, so the change can begin on the first
    // step.
    m->laneChangeMaxDistance = 150.f;
    Step();
    if (m->trafficState == TrafficState::ChangingLane) {
      // While a change is under way, occupyingLaneId holds the lane being moved into.
      seen.insert(m->occupyingLaneId);
      const bool right = m->occupyingLaneId > c.from;
      EXPECT_EQ(m->isSignalingRight, right);
      EXPECT_EQ(m->isSignalingLeft, !right);
      // Starting a change uses up the permission, so the vehicle does not go on to a second one.
      EXPECT_FALSE(m->canChangeLane);
    }
    m->Deactivate(true);
  }
  // Equality rejects a move to a forbidden lane and also a permitted lane that was not chosen
  // under any seed. For a single-lane road both sets are empty.
  EXPECT_EQ(seen, c.targets);
}

INSTANTIATE_TEST_SUITE_P(Lanes, LaneChangeTest,
                         ::testing::Values(LaneCase{3, 2, {1}}, LaneCase{3, 0, {1}}, LaneCase{3, 1, {0, 2}},
                                           LaneCase{2, 1, {0}}, LaneCase{2, 0, {1}}, LaneCase{1, 0, {}},
                                           LaneCase{4, 3, {2}}));

TEST_F(MoverTest, LaneChangeGlidesAcrossAndEndsInTheNewLane) {
  Road();
  TrafficMover* m = Put(0, 0, false, 60.f, Kmh(80.f), true);
  m->laneChangeMaxDistance = 150.f;
  Step();
  ASSERT_EQ(m->trafficState, TrafficState::ChangingLane);
  // At 80 km/h, or 22.2 m/s, this is 0.003 * 22.2 + 0.53 = 0.597, inside the limits of 0.5 and
  // 1.2.
  EXPECT_FLOAT_EQ(m->laneChangeSpeed, std::clamp(0.003f * Kmh(80.f) + 0.53f, 0.5f, 1.2f));
  float lastX = m->GetPosX();
  // The step limit keeps a change that does not finish from hanging the test; the state check
  // after the loop then fails.
  for (int i = 0; i < 600 && m->trafficState == TrafficState::ChangingLane; ++i) {
    // The bike is kept 60 m behind, so the vehicle cannot drive out of range during the change.
    bike->z = m->GetPosZ() - 60.f;
    Step();
    ASSERT_GE(m->GetPosX(), lastX);
    lastX = m->GetPosX();
  }
  EXPECT_EQ(m->trafficState, TrafficState::GoingForward);
  EXPECT_EQ(m->laneId, 1);
  // With the change over, -1 says that no second lane is being claimed.
  EXPECT_EQ(m->occupyingLaneId, -1);
  EXPECT_FLOAT_EQ(m->GetPosX(), 4.5f);
  EXPECT_FALSE(m->isSignalingLeft || m->isSignalingRight);
}

TEST_F(MoverTest, LeftHandTrafficMirrorsTheMoveAndTheIndicator) {
  // Has to be set before Road and Put, which make and read the lane positions. Lane 1 then lies at
  // -4.5, so a move to a higher lane goes left.
  Globals::driveOnLeft = true;
  Road();
  TrafficMover* m = Put(0, 0, false, 60.f, Kmh(80.f), true);  // at X −1.5, the inner lane
  m->laneChangeMaxDistance = 150.f;
  Step();
  ASSERT_EQ(m->occupyingLaneId, 1);
  EXPECT_TRUE(m->isSignalingLeft) << "the higher lane lies to the left";
  for (int i = 0; i < 600 && m->trafficState == TrafficState::ChangingLane; ++i) {
    bike->z = m->GetPosZ() - 60.f;
    Step();
  }
  EXPECT_FLOAT_EQ(m->GetPosX(), -4.5f);
}

TEST_F(MoverTest, HornMovesTheVehicleAheadInTheBikesLaneButNotATruck) {
  struct Case {
    const char* what;
    HornType horn;
    float ahead;
    int bikeLane;
    bool alreadyChanging;
    bool moves;
  };
  const Case cases[] = {
      {"bus 30 m ahead", HornType::Bus, 30.f, 0, false, true},
      {"car 49 m ahead", HornType::Car, 49.f, 0, false, true},
      {"car 51 m ahead", HornType::Car, 51.f, 0, false, false},
      {"truck", HornType::Truck, 30.f, 0, false, false},
      {"bike in another lane", HornType::Bus, 30.f, 1, false, false},
      {"already changing", HornType::Bus, 30.f, 0, true, false},
  };
  for (const Case& c : cases) {
    // Each row needs a vehicle with its own horn type, so the old traffic and its vehicles are
    // destroyed and the road is built anew.
    GameObject* old = rt.Find("traffic");
    if (old) {
      for (auto& v : traffic->trafficVehicles) rt.Destroy(v.obj);
      rt.Destroy(old);
      Step();
    }
    Road(Segment({1.5f, 4.5f, 7.5f}), {Model("v", c.horn, 1.3f, 6.f)});
    bike->z = 0.f;
    bike->horning = true;
    bike->lane = c.bikeLane;
    // Put leaves lane changes off, so a move seen in this test is the answer to the horn and not a
    // random one.
    TrafficMover* m = Put(0, 0, false, c.ahead, Kmh(60.f));
    if (c.alreadyChanging) m->StartChangingLane(0, 1.5f);  // a change with nowhere to go
    // A standing vehicle keeps its exact distance for the step, so that 49 m and 51 m fall on
    // either side of the 50 m limit.
    m->curSpeed = 0.f;  // it stays where it is
    m->targetSpeed = 0.f;
    Step();
    // Both conditions are needed: in the row that is already changing, the state matches too, but
    // the target is the vehicle's own lane 0.
    const bool moved = m->trafficState == TrafficState::ChangingLane && m->occupyingLaneId == 1;
    EXPECT_EQ(moved, c.moves) << c.what;
    if (c.moves) {
      EXPECT_TRUE(m->isSignalingRight) << c.what;
    }
  }
}

TEST_F(MoverTest, LightsFollowTheTimeOfDayAndNoonTunnels) {
  struct Case {
    TimeOfDay time;
    bool oncoming;
    bool head, back;
  };
  const Case cases[] = {
      {TimeOfDay::Noon, true, false, false},  {TimeOfDay::Noon, false, false, false},
      {TimeOfDay::Evening, true, true, false}, {TimeOfDay::Evening, false, false, true},
      {TimeOfDay::Night, true, true, false},  {TimeOfDay::Night, false, false, true},
  };
  Road();
  for (const Case& c : cases) {
    // Set before Put because the lamps are switched on activation; they are checked here without a
    // step in between.
    GameStateManager::timeOfDay = c.time;
    TrafficMover* m = Put(0, 0, c.oncoming, 100.f, Kmh(50.f));
    EXPECT_EQ(On(m->shortlightLeft) && On(m->shortlightRight), c.head);
    EXPECT_EQ(On(m->backlightLeft) && On(m->backlightRight), c.back);
    EXPECT_FALSE(On(m->shortlightLeft) != On(m->shortlightRight));
    m->Deactivate(true);
  }

  // At noon the lights come on inside a tunnel and go off again after it.
  GameStateManager::timeOfDay = TimeOfDay::Noon;
  GameObject* roadObj = rt.CreateObject("road");
  auto* road = roadObj->AddComponent<TerrainManager>();
  Step();
  // The road has no groups, so the tunnel is described by hand. It reaches from 200 - 50 = 150 to
  // 200 + 50 = 250.
  road->isTunnelActive = true;
  road->tunnelPosZ = 200.f;
  road->tunnelHalfLength = 50.f;
  // Both start 5 m outside opposite ends and drive in at 10 m/s, or 0.2 m per step. After 41 steps
  // they are at 246.8 and 153.2, and 500 steps later they have come out at the far ends, at 146.8
  // and 253.2.
  TrafficMover* oncoming = Put(0, 0, true, 255.f, 10.f);
  TrafficMover* same = Put(1, 0, false, 145.f, 10.f);
  // Points both vehicles at the hand-made road, since its tunnel is the one their lights should
  // react to.
  oncoming->terrain = same->terrain = road;
  Step();
  EXPECT_FALSE(On(oncoming->shortlightLeft));
  EXPECT_FALSE(On(same->backlightLeft));
  Step(40);  // both are inside now
  EXPECT_TRUE(On(oncoming->shortlightLeft));
  EXPECT_TRUE(On(same->backlightLeft));
  EXPECT_FALSE(On(oncoming->backlightLeft));
  Step(500);
  EXPECT_FALSE(On(oncoming->shortlightLeft));
  EXPECT_FALSE(On(same->backlightLeft));
}

TEST_F(MoverTest, GroundLightOnlyAfterDarkAboveLowQualityAndFadesWithDistance) {
  struct Case {
    TimeOfDay time;
    GraphicsQuality quality;
    bool used;
  };
  const Case cases[] = {{TimeOfDay::Night, GraphicsQuality::Medium, true},
                        {TimeOfDay::Evening, GraphicsQuality::High, true},
                        {TimeOfDay::Night, GraphicsQuality::Low, false},
                        {TimeOfDay::Noon, GraphicsQuality::High, false}};
  for (const Case& c : cases) {
    GameStateManager::timeOfDay = c.time;
    Globals::graphicsQuality = c.quality;
    // Built after the time and quality are set, because the use of the ground light is settled by
    // the time the vehicle has been activated.
    GameObject* obj = BareVehicle(Model("v", HornType::Car, 1.f, 2.f), {}, nullptr, false);
    obj->SetActive(true);
    auto* m = obj->GetComponent<TrafficMover>();
    EXPECT_EQ(m->isLightGroundActive, c.used);
    EXPECT_EQ(On(m->lightGround), c.used);
    rt.Destroy(obj);
  }
  GameStateManager::timeOfDay = TimeOfDay::Night;
  Globals::graphicsQuality = GraphicsQuality::Medium;
  Road();
  // The light fades linearly over 60 m in either direction: 30 m gives 0.5, 0 m gives 1, -45 m
  // gives 0.25 and 90 m is clamped to 0. The vehicles stand still so that the distance holds.
  for (float d : {30.f, 0.f, -45.f, 90.f}) {
    TrafficMover* m = Put(0, 0, true, bike->z + d, 0.f);
    Step();
    EXPECT_NEAR(m->groundLightAlpha, std::clamp((60.f - std::abs(d)) / 60.f, 0.f, 1.f), 0.01f) << d;
    m->Deactivate(true);
  }
}

TEST_F(MoverTest, HeadlightsFlashAtMostOnceAtNoonForABikeInTheirLane) {
  Road();
  bike->opposite = true;
  bike->lane = 0;
  int flashed = 0;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    engine::Random::Global().Seed(seed);
    TrafficMover* m = Put(0, 0, true, 60.f, 0.f);
    // A copy of the generator foretells the draw without using it up. It is taken after Put, so
    // draws made on activation are already behind it, and the step's first draw must be this one.
    engine::Random predict = engine::Random::Global();
    const int r = predict.Range(0, 12);
    Step();
    ASSERT_TRUE(m->hasDoneSelector);
    EXPECT_EQ(On(m->shortlightLeft), r <= 3) << "seed " << seed;
    flashed += r <= 3 ? 1 : 0;
    Step(100);  // every pattern is over within two seconds
    EXPECT_FALSE(On(m->shortlightLeft));
    m->Deactivate(true);
  }
  // These two bounds make sure the seeds covered both outcomes, a flash and no flash.
  EXPECT_GT(flashed, 0);
  EXPECT_LT(flashed, 24);

  // Not in the evening (the lights are on anyway), not outside 40…74 m, not in another lane.
  struct Case {
    TimeOfDay time;
    float d;
    int bikeLane;
  };
  for (const Case& c : {Case{TimeOfDay::Evening, 60.f, 0}, Case{TimeOfDay::Noon, 80.f, 0}, Case{TimeOfDay::Noon, 60.f, 1}}) {
    GameStateManager::timeOfDay = c.time;
    bike->lane = c.bikeLane;
    TrafficMover* m = Put(0, 0, true, c.d, 0.f);
    Step();
    // Outside the conditions the choice is not even made, which is a stronger check than finding
    // the lamps dark.
    EXPECT_FALSE(m->hasDoneSelector);
    m->Deactivate(true);
  }
}

TEST_F(MoverTest, ShadowFallsAwayFromTheSunAndFlipsForOncomingTraffic) {
  Road();
  struct Case {
    bool sunRight, oncoming;
    float x, scaleX, z;
  };
  // Recorded offsets of the bare vehicle: |x| 0.2, |z| 0.1, scale 1.
  const Case cases[] = {{true, false, -0.2f, 1.f, -0.1f},
                        {false, false, 0.2f, -1.f, -0.1f},
                        {true, true, 0.2f, -1.f, 0.1f},
                        {false, true, -0.2f, 1.f, 0.1f}};
  // Offsets are local to the vehicle. An oncoming one faces the other way, so both X and Z change
  // sign for the same sun. The X scale takes the sign opposite to the X offset, which mirrors the
  // shadow to match its side.
  for (const Case& c : cases) {
    hooks.sunRight = c.sunRight;
    TrafficMover* m = Put(0, 0, c.oncoming, 100.f, 10.f);
    ASSERT_NE(m->shadow, nullptr);
    EXPECT_FLOAT_EQ(m->shadow->transform.localPosition.x, c.x);
    EXPECT_FLOAT_EQ(m->shadow->transform.localPosition.z, c.z);
    EXPECT_FLOAT_EQ(m->shadow->transform.localScale.x, c.scaleX);
    m->Deactivate(true);
  }
}

TEST_F(MoverTest, LeavesTheRoadFiftyMetresBehindOrFourHundredFiftyAhead) {
  Road();
  struct Case {
    float d;
    bool stays;
  };
  for (const Case& c : {Case{-49.f, true}, Case{-51.f, false}, Case{449.f, true}, Case{451.f, false}}) {
    // The vehicle stands still, so each row tests a distance 1 m to one side of a limit.
    TrafficMover* m = Put(0, 1, false, bike->z + c.d, 0.f);
    Step();
    EXPECT_EQ(m->isActive, c.stays) << c.d;
    EXPECT_EQ(traffic->activeTrafficVehicleCount, c.stays ? 1 : 0) << c.d;
    if (m->isActive) m->Deactivate(true);
    EXPECT_EQ(traffic->activeTrafficVehicleCount, 0);
    // The count must stay at 0 here; lowering it again would make it negative.
    m->Deactivate(true);  // a second removal frees nothing more
    EXPECT_EQ(traffic->activeTrafficVehicleCount, 0);
  }
}

TEST_F(MoverTest, FinishedRunFreezesTraffic) {
  Road();
  TrafficMover* behind = Put(0, 1, false, -30.f, 10.f);  // behind and to the side of the bike
  TrafficMover* ahead = Put(1, 0, false, 100.f, 10.f);
  GameStateManager::gameState = GameState::Finished;
  // This leaves the two vehicles 230 m and 100 m behind the bike, both beyond the usual 50 m.
  bike->z = 200.f;  // both would now be out of range
  const float z0 = ahead->GetPosZ();
  Step();
  EXPECT_TRUE(behind->isActive) << "the tail of a finished run is left alone";
  EXPECT_FALSE(ahead->isActive);
  EXPECT_FLOAT_EQ(behind->GetPosZ(), -30.f) << "no game-over panel: nothing moves";
  (void)z0;
  // With the panel open the remaining traffic drives on, until a crashed bike stops it again
  // below.
  hooks.gameOverPanel = true;
  Step();
  EXPECT_GT(behind->GetPosZ(), -30.f);
  bike->crashed = true;
  const float z1 = behind->GetPosZ();
  Step();
  EXPECT_FLOAT_EQ(behind->GetPosZ(), z1);
}

TEST_F(MoverTest, BuiltVehicleCarriesItsNamedPartsAndSpinsItsWheelsAtHighQuality) {
  // Quality and rain are set before building and activating, since the wheels, the shadow choice
  // and the rain lamps depend on them.
  Globals::graphicsQuality = GraphicsQuality::High;
  GameStateManager::isRaining = true;
  const TrafficModel& model = *BuiltInTrafficCatalog().FindModel("Sedan");
  GameObject* root = BuildTrafficVehicle(model, {"Sedan", glm::vec4(1.f)}, nullptr, true);
  EXPECT_EQ(root->tag, "TrafficVehicle");
  EXPECT_FALSE(root->ActiveSelf());
  for (const std::string& name : RequiredTrafficLightNames()) EXPECT_NE(root->FindDescendant(name), nullptr) << name;
  EXPECT_NE(root->FindDescendant("shadow"), nullptr);
  EXPECT_NE(root->FindDescendant("shadowHigh"), nullptr);
  ASSERT_NE(root->GetComponent<engine::TriggerVolume>(), nullptr);
  auto* m = root->GetComponent<TrafficMover>();
  ASSERT_NE(m, nullptr);
  // Two wheels for each axle of the model.
  EXPECT_EQ(m->wheelsForHighGfx.size(), 2 * model.axles.size());
  EXPECT_EQ(m->lightsForHighGfx.size(), model.rainLights.size());

  root->SetActive(true);
  EXPECT_FALSE(root->FindDescendant("shadow")->ActiveSelf()) << "High quality uses the soft shadow";
  EXPECT_FALSE(On(m->stopLeft));
  // This vehicle was built on its own and not by the traffic, so it is given the bike by hand
  // before it is activated.
  m->SetMotor(bike);
  m->Activate(0, false, {1.5f, 0.f, 100.f}, false);
  EXPECT_TRUE(On(m->lightsForHighGfx.front())) << "rain lamps in the rain";
  m->curSpeed = 20.f;
  const glm::quat before = m->wheelsForHighGfx.front()->transform.localRotation;
  Step();
  const glm::quat after = m->wheelsForHighGfx.front()->transform.localRotation;
  // The inverse of the old rotation times the new one is the turn made in this step, whatever
  // angle the wheel started from.
  const float turned = glm::degrees(glm::angle(glm::inverse(before) * after));
  // Rolling without slip, the angle is distance over radius. At 20 m/s a step covers 0.4 m, so a
  // wheel of 0.4 m radius would turn 1 radian, or 57.3 degrees.
  EXPECT_NEAR(turned, 0.02f * m->curSpeed / model.wheelRadius * 57.29578f, 0.5f);
}

}  // namespace
