// The spawner: target bounds and cycling, respawn timing, the spawn direction rule, the lane and
// front-vehicle queries, left-hand lanes, the warm-up, and the authored traffic catalogue.
#include <algorithm>
#include <set>

#include "WorldTestSupport.h"
#include "world/TrafficCatalog.h"

using world_test::Kmh;
using world_test::Model;
using world_test::Segment;
using world_test::WorldFixture;

namespace {

// Checks TrafficManager through a fixture that either lets it run frame by frame or switches it
// off and calls its queries and TrySpawn directly. A test first sets the globals and bike values,
// then calls MakeTraffic, which runs one step, so settings read at start-up must be in place
// before that. Place fills the road from the pool and Active reads it back by flag, while tests of
// chance reseed the shared random generator before each spawn to stay repeatable. The last two
// tests need no scene: they load or parse catalogue data and read complaints back from the shared
// log.
std::vector<TrafficModel> Cars(int count, float frontLength = 5.f) {
  std::vector<TrafficModel> models;
  for (int i = 0; i < count; ++i) models.push_back(Model(("car" + std::to_string(i)).c_str(), HornType::Car, 1.f, frontLength));
  return models;
}

// Each row gives a road, the bike's top speed and the expected pair. Rows such as 199.9 and 200
// sit on both sides of a step: on the two-lane one-way road the pair drops from 7–8 to 6–7 there,
// and to 5–6 at 250.
TEST(TrafficBounds, FollowLanesAndTheBikesTopSpeed) {
  struct Case {
    TrafficSegment segment;
    float kmh;
    int minimum, maximum;
  };
  const TrafficSegment oneWay2 = Segment({1.5f, 4.5f});
  const TrafficSegment twoWay22 = Segment({1.5f, 4.5f}, {-1.5f, -4.5f});
  const TrafficSegment oneWay1 = Segment({1.5f});
  const Case cases[] = {
      {oneWay2, 180.f, 7, 8},    {twoWay22, 320.f, 3, 11},  {oneWay2, 140.f, 8, 9},   {oneWay2, 199.9f, 7, 8},
      {oneWay2, 200.f, 6, 7},    {oneWay2, 249.9f, 6, 7},   {oneWay2, 250.f, 5, 6},   {oneWay2, 299.f, 5, 6},
      {oneWay2, 299.5f, 4, 5},   {twoWay22, 250.f, 4, 12},  {oneWay1, 250.f, 4, 4},  // never below the minimum
  };
  for (const Case& c : cases) {
    const TrafficTargetBounds b = TrafficManager::ComputeTargetBounds(c.segment, c.kmh);
    // The message counts only same-direction lanes, so oneWay2 and twoWay22 both print as 2 lanes.
    EXPECT_EQ(b.minimum, c.minimum) << c.kmh << " km/h, " << c.segment.lanes.size() << " lanes";
    EXPECT_EQ(b.maximum, c.maximum) << c.kmh << " km/h, " << c.segment.lanes.size() << " lanes";
  }
}

class SpawnerTest : public WorldFixture {
 protected:
  // Puts a pooled vehicle on the road by hand.
  TrafficMover* Place(size_t i, int lane, bool oncoming, float z) {
    TrafficMover* m = Vehicle(i);
    // The x position comes from the manager's own lane list for that direction, so lane must be a
    // valid index into that list, not into the segment's raw lanes when the sides are swapped.
    m->Activate(lane, oncoming, {traffic->LanesFor(oncoming)[static_cast<size_t>(lane)], 0.f, z}, false);
    return m;
  }
  // Walks the whole pool by each mover's flag and ignores the manager's running count, which lets
  // a test compare the two.
  std::vector<TrafficMover*> Active() {
    std::vector<TrafficMover*> out;
    for (auto& v : traffic->trafficVehicles) {
      if (v.trafficMover->isActive) out.push_back(v.trafficMover);
    }
    return out;
  }
};

TEST_F(SpawnerTest, TargetClimbsEveryTwentySecondsAndStartsOver) {
  // Set before MakeTraffic because its first step starts the spawner. At 180 km/h this road has
  // the bounds 7 and 8, so the target can only alternate between them.
  bike->maxSpeed = Kmh(180.f);
  MakeTraffic(Cars(10), Segment({1.5f, 4.5f}), true);
  std::vector<int> targets;
  for (int sample = 0; sample < 4; ++sample) {
    // Samples fall at about 10, 30, 50 and 70 s, midway between changes, so the extra step taken
    // by MakeTraffic cannot move a sample across one.
    Step(sample == 0 ? 500 : 1000);  // 10 s, then every 20 s
    targets.push_back(traffic->targetTrafficVehicleCount);
  }
  EXPECT_EQ(targets, (std::vector<int>{7, 8, 7, 8}));
}

TEST_F(SpawnerTest, AttemptsComeFasterUntilEveryStepTries) {
  MakeTraffic(Cars(2), Segment({1.5f, 4.5f}), true);
  // The first attempt came on the first step; then 2.8, 2.6 … 0.2 s apart.
  EXPECT_FLOAT_EQ(traffic->trafficRespawnTime, 2.8f);
  double seconds = 0;
  // The 60 s limit ends the loop if forceRespawn never comes; the expectation after it then fails
  // instead of the test hanging.
  while (!traffic->forceRespawn && seconds < 60) {
    Step();
    seconds += 0.02;
  }
  EXPECT_TRUE(traffic->forceRespawn);
  EXPECT_NEAR(traffic->trafficRespawnTime, 0.f, 1e-4f);
  // The fourteen gaps add up to 21 s. Each may overrun by up to one 0.02 s step, 0.28 s in all,
  // which the 0.3 tolerance covers.
  EXPECT_NEAR(seconds, 2.8 + 2.6 + 2.4 + 2.2 + 2.0 + 1.8 + 1.6 + 1.4 + 1.2 + 1.0 + 0.8 + 0.6 + 0.4 + 0.2, 0.3);
}

TEST_F(SpawnerTest, OncomingWhenSameDirectionOutnumbersThreeTimesElseACoinToss) {
  MakeTraffic(Cars(14), Segment({1.5f, 4.5f}, {-1.5f, -4.5f}));
  // Nine same-direction vehicles stand at z 0 to 160 and two oncoming ones at 60 and 120. All are
  // at least 90 short of the spawn point at 250, so no lane is blocked there.
  for (int i = 0; i < 9; ++i) Place(static_cast<size_t>(i), i % 2, false, 20.f * static_cast<float>(i));
  for (int i = 9; i < 11; ++i) Place(static_cast<size_t>(i), 0, true, 60.f * static_cast<float>(i - 8));
  // High enough that the target never stops a spawn; three of the fourteen pooled vehicles are
  // still free.
  traffic->targetTrafficVehicleCount = 99;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    engine::Random::Global().Seed(seed);
    const int before = traffic->activeTrafficVehicleCount;
    traffic->TrySpawn();
    ASSERT_EQ(traffic->activeTrafficVehicleCount, before + 1);
    TrafficMover* spawned = nullptr;
    for (TrafficMover* m : Active()) {
      // The new vehicle is known by its exact spawn position. This works because no step runs
      // between the spawn and the search, so nothing has moved.
      if (m->GetPosZ() == bike->z + 250.f) spawned = m;
    }
    ASSERT_NE(spawned, nullptr);
    // With a coin toss, ten seeds would all give oncoming about once in 1024 runs, so ten in a row
    // show that the rule decides.
    EXPECT_TRUE(spawned->isOnOppositeLane) << "6 < 9: oncoming for certain, seed " << seed;
    // Returning it to the pool restores nine against two for the next seed.
    spawned->Deactivate(true);
  }
}

// With nobody on the road, three times zero is not less than zero, so the toss decides. Sixteen
// seeds must produce both outcomes, and the road is emptied after each one so that every toss
// starts from the same state.
TEST_F(SpawnerTest, FirstSpawnOnAnEmptyTwoWayRoadGoesEitherWay) {
  MakeTraffic(Cars(2), Segment({1.5f, 4.5f}, {-1.5f, -4.5f}));
  traffic->targetTrafficVehicleCount = 1;
  std::set<bool> directions;
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    engine::Random::Global().Seed(seed);
    traffic->TrySpawn();
    ASSERT_EQ(Active().size(), 1u);
    directions.insert(Active().front()->isOnOppositeLane);
    Active().front()->Deactivate(true);
  }
  EXPECT_EQ(directions.size(), 2u);
}

TEST_F(SpawnerTest, LaneIsBlockedWithinHalfLengthPlusThirtyMetres) {
  MakeTraffic(Cars(3), Segment({1.5f, 4.5f}, {-1.5f, -4.5f}));
  // The bike stands at 0, so this is 250. With a front length of 5 the blocked reach is 35: a
  // vehicle at 280 is 30 away and blocks, one at 215.5 is 34.5 away and still blocks, one at 290
  // is 40 away and does not.
  const float spawnZ = bike->z + 250.f;
  struct Case {
    float vehicleZ;
    int lane;
    int occupying;  // lane change target, −1 for none
    bool oncoming;
    int askLane;
    bool askOncoming;
    bool available;
  };
  const Case cases[] = {
      {280.f, 0, -1, false, 0, false, false},  // |30| < 35
      {290.f, 0, -1, false, 0, false, true},
      {215.5f, 0, -1, false, 0, false, false},
      {280.f, 1, -1, false, 0, false, true},  // another lane
      {280.f, 1, 0, false, 0, false, false},  // changing into it
      {280.f, 1, 0, false, 1, false, false},  // and still in its own
      {280.f, 0, -1, true, 0, false, true},   // the other direction
      {280.f, 0, -1, true, 0, true, false},
  };
  for (const Case& c : cases) {
    TrafficMover* m = Place(0, c.lane, c.oncoming, c.vehicleZ);
    // Written for every case, −1 included, so a lane change from one row cannot carry over into
    // the next.
    m->occupyingLaneId = c.occupying;
    EXPECT_EQ(traffic->IsLaneAvailableOnPoint(c.askLane, c.askOncoming, spawnZ), c.available)
        << "vehicle at " << c.vehicleZ << " lane " << c.lane << " asking lane " << c.askLane;
    m->Deactivate(true);
  }
}

TEST_F(SpawnerTest, FrontVehicleIsTheNearestAheadInEitherLaneOfTheAsker) {
  // A front length of 2 puts each rear 2 behind its position and each front 2 ahead. Vehicle 0
  // stays in the pool and serves only as the asker's index; its lane and front come from the
  // arguments.
  MakeTraffic(Cars(4, 2.f), Segment({1.5f, 4.5f, 7.5f}, {-1.5f}));
  Place(1, 0, false, 60.f)->curSpeed = 10.f;  // rear at 58
  Place(2, 0, false, 100.f)->curSpeed = 20.f;
  Place(3, 1, false, 80.f)->curSpeed = 30.f;  // rear at 78
  struct Case {
    int lane, occupying;
    float frontZ;
    float dist, spd;
    bool inside;
  };
  // 999999 in both values means nobody is ahead. A front at 59 lies between 58 and 62, so it is
  // inside and the distance is 0. At exactly 62 that vehicle counts as passed, and the next rear
  // at 98 gives 36.
  const Case cases[] = {
      {0, -1, 50.f, 8.f, 10.f, false},       {0, -1, 59.f, 0.f, 10.f, true},   // front inside the one ahead
      {0, -1, 62.f, 36.f, 20.f, false},      {0, 1, 50.f, 8.f, 10.f, false},   // changing lanes: both lanes count
      {2, 1, 70.f, 8.f, 30.f, false},        {2, -1, 50.f, 999999.f, 999999.f, false},
      {0, -1, 150.f, 999999.f, 999999.f, false},
  };
  for (const Case& c : cases) {
    const FrontVehicleInfo f = traffic->GetFrontVehicleDistanceAndSpeed(0, c.lane, c.occupying, c.frontZ);
    EXPECT_FLOAT_EQ(f.dist, c.dist) << "lane " << c.lane << " front " << c.frontZ;
    EXPECT_FLOAT_EQ(f.spd, c.spd) << "lane " << c.lane << " front " << c.frontZ;
    EXPECT_EQ(f.isInside, c.inside) << "lane " << c.lane << " front " << c.frontZ;
  }
  // The asker itself and oncoming vehicles never count.
  EXPECT_FLOAT_EQ(traffic->GetFrontVehicleDistanceAndSpeed(1, 0, -1, 59.f).dist, 39.f);
  Vehicle(1)->Deactivate(true);
  Place(1, 0, true, 55.f);
  // The oncoming vehicle's rear at 53 would give 3 if it counted; the answer is 98 − 50 instead.
  EXPECT_FLOAT_EQ(traffic->GetFrontVehicleDistanceAndSpeed(0, 0, -1, 50.f).dist, 48.f);
}

TEST_F(SpawnerTest, LeftHandTrafficSwapsTheListsOnlyOnTwoWayRoads) {
  Globals::driveOnLeft = true;
  MakeTraffic(Cars(1), Segment({1.5f, 4.5f}, {-1.5f, -4.5f}));
  traffic->targetTrafficVehicleCount = 1;
  std::set<float> same, oncoming;
  // Thirty seeds are meant to reach all four lanes, since the sets must match completely. Exact
  // float comparison holds because a spawned vehicle stands precisely on its lane's x.
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    engine::Random::Global().Seed(seed);
    traffic->TrySpawn();
    TrafficMover* m = Vehicle(0);
    ASSERT_TRUE(m->isActive);
    (m->isOnOppositeLane ? oncoming : same).insert(m->GetPosX());
    m->Deactivate(true);
  }
  EXPECT_EQ(same, (std::set<float>{-1.5f, -4.5f}));
  EXPECT_EQ(oncoming, (std::set<float>{1.5f, 4.5f}));

  // The segment is swapped on the existing manager, without a restart, so TrySpawn has to read it
  // afresh on each call.
  traffic->activeTrafficSegment = Segment({1.5f, 4.5f, 7.5f});
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    engine::Random::Global().Seed(seed);
    traffic->TrySpawn();
    EXPECT_FALSE(Vehicle(0)->isOnOppositeLane);
    EXPECT_GT(Vehicle(0)->GetPosX(), 0.f) << "one-way roads keep their lanes";
    Vehicle(0)->Deactivate(true);
  }
}

TEST_F(SpawnerTest, APoolOfOneRespawnsItsVehicleOnceHidden) {
  MakeTraffic(Cars(1), Segment({1.5f, 4.5f}), true);
  Step(5);
  ASSERT_TRUE(Vehicle(0)->isActive);
  const float firstZ = Vehicle(0)->GetPosZ();
  bike->z = firstZ + 100.f;  // the vehicle falls behind and goes back to the pool
  // Eight seconds outlast the first gaps of 2.8 and 2.6 s, so an attempt falls due after the
  // vehicle has been hidden. With one vehicle in the pool, only reuse can put traffic ahead again.
  Step(400);
  EXPECT_TRUE(Vehicle(0)->isActive);
  EXPECT_GT(Vehicle(0)->GetPosZ(), bike->z);
  EXPECT_EQ(traffic->activeTrafficVehicleCount, 1);
}

TEST_F(SpawnerTest, PoliceChaseHasNoCivilianTraffic) {
  // The mode must be set before MakeTraffic, whose first step starts the spawner. Five models are
  // on offer, yet the pool itself must stay empty, not merely idle.
  GameStateManager::gameMode = GameMode::Relax;
  MakeTraffic(Cars(5), Segment({1.5f, 4.5f}), true);
  for (int i = 0; i < 1500; ++i) {
    bike->z += 1.f;
    Step();
    ASSERT_EQ(traffic->activeTrafficVehicleCount, 0);
  }
  EXPECT_TRUE(traffic->trafficVehicles.empty());
}

TEST_F(SpawnerTest, WarmUpShowsEachVehicleOnceWithoutCountingIt) {
  MakeTraffic(Cars(4), Segment({1.5f, 4.5f}), true, true);
  for (int frame = 0; frame < 4; ++frame) {
    int shown = 0;
    // Visibility is read from the object, not the mover's flag, because a warm-up vehicle is drawn
    // while the active count stays at 0. MakeTraffic has already run one step, so frame 0 sees the
    // first vehicle.
    for (auto& v : traffic->trafficVehicles) shown += v.obj->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1) << "frame " << frame;
    EXPECT_EQ(traffic->activeTrafficVehicleCount, 0);
    Step();
  }
  EXPECT_TRUE(GameStateManager::trafficWarmedUp);
  for (auto& v : traffic->trafficVehicles) EXPECT_FALSE(v.obj->ActiveSelf());
}

TEST_F(SpawnerTest, ARunOfTrafficStaysWithinTargetAndRange) {
  MakeTraffic(Cars(16, 2.3f), Segment({1.5f, 4.5f}, {-1.5f, -4.5f}), true);
  // The fake bike does not move by itself, so its reported speed and the z added below must
  // describe the same ride: 80 units a second, or 1.6 a step.
  bike->speedKmh = 200.f;
  size_t most = 0;
  for (int i = 0; i < 3000; ++i) {  // a minute at 200 km/h
    bike->z += Kmh(200.f) * 0.02f;
    Step();
    const auto active = Active();
    most = std::max(most, active.size());
    // The floor of 1 permits a single vehicle even while the target is 0.
    ASSERT_LE(traffic->activeTrafficVehicleCount, std::max(traffic->targetTrafficVehicleCount, 1));
    ASSERT_EQ(static_cast<size_t>(traffic->activeTrafficVehicleCount), active.size());
    for (TrafficMover* m : active) {
      ASSERT_GE(m->GetPosZ(), bike->z - 51.f);
      ASSERT_LE(m->GetPosZ(), bike->z + 451.f);
    }
  }
  // 4 is the lower bound for this road at the fake bike's 250 km/h top speed; the upper one, 12,
  // fits within the pool of 16.
  EXPECT_GE(most, 4u);
}

// --- authored traffic

TEST(TrafficData, ShippedCatalogueIsCompleteAndLargeEnough) {
  // The loader reports problems through the log, so older entries must go before their absence can
  // prove anything.
  engine::Log::ClearRecent();
  const TrafficCatalog c = LoadTrafficCatalog(DefaultTrafficDataPath());
  EXPECT_EQ(engine::Log::Recent().find("traffic.json"), std::string::npos) << engine::Log::Recent();
  int largest = 0;
  for (const char* name : {"Generic_OneWay", "Generic_TwoWay", "City_OneWay", "City_TwoWay"}) {
    const TrafficSegment* s = c.FindSegment(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_GE(s->lanes.size(), 2u) << name;
    EXPECT_EQ(s->hasOppositeLanes, std::string(name).find("TwoWay") != std::string::npos);
    if (s->hasOppositeLanes) {
      EXPECT_GE(s->oppositeLanes.size(), 2u) << name;
    }
    // Targets grow as top speed falls (5 at 299.5 km/h but 9 at 140 on two one-way lanes), so a
    // slow 100 km/h asks for a large pool. Both graphics lists must hold that many entries.
    largest = std::max(largest, TrafficManager::ComputeTargetBounds(*s, 100.f).maximum);
  }
  for (const auto* list : {&c.trafficPrefabs, &c.trafficPrefabsHighGfx}) {
    EXPECT_GE(static_cast<int>(list->size()), largest);
    std::set<VehicleKind> kinds;
    for (const TrafficPoolEntry& e : *list) {
      const TrafficModel* m = c.FindModel(e.model);
      ASSERT_NE(m, nullptr) << e.model;
      kinds.insert(m->kind);
    }
    EXPECT_EQ(kinds.size(), 4u) << "cars, vans, buses and trucks";
  }
  for (const TrafficModel& m : c.models) {
    for (const std::string& light : RequiredTrafficLightNames()) EXPECT_TRUE(m.lights.count(light)) << m.name << " " << light;
    // The equality works both ways: a truck must have the truck horn, and no other kind may have
    // it.
    EXPECT_EQ(m.hornType == HornType::Truck, m.kind == VehicleKind::Truck) << m.name;
    EXPECT_FALSE(m.rainLights.empty()) << m.name;
  }
}

TEST(TrafficData, BrokenEntriesAreReportedWithTheirKeyAndReplaced) {
  struct Case {
    const char* name;
    const char* json;
    const char* expected;
  };
  // Each row holds one kind of damage and the start of the message it must cause, key path
  // included. Several also leave out whole sections, so the checks below cover defaults for absent
  // data too.
  const Case cases[] = {
      {"not json", "[1, 2", "traffic.json: (file): not valid JSON"},
      {"bad width", R"({"models":[{"name":"A","kind":"Car","hornType":"Car","halfWidth":-1,"frontLength":2,"height":1.4,
        "wheelRadius":0.3,"axles":[1,-1]}],"trafficPrefabs":[{"model":"A"}],"trafficPrefabsHighGfx":[{"model":"A"}]})",
       "traffic.json: models[0].halfWidth: must lie between"},
      {"unknown model", R"({"models":[],"trafficPrefabs":[{"model":"Ghost"}],"trafficPrefabsHighGfx":[]})",
       "traffic.json: trafficPrefabs[0].model: no model named 'Ghost'"},
      {"bad horn", R"({"models":[{"name":"A","kind":"Car","hornType":"Kazoo","halfWidth":1,"frontLength":2,"height":1.4,
        "wheelRadius":0.3,"axles":[1,-1]}]})",
       "traffic.json: models[0].hornType: must be one of Car, Bus, Truck"},
      {"falling lanes", R"({"segments":[{"segmentName":"City_OneWay","lanes":[4,1],"laneWidth":3,"hasOppositeLanes":false}]})",
       "traffic.json: segments[0]: lanes must rise"},
      {"missing lamp", R"({"models":[{"name":"A","kind":"Car","hornType":"Car","halfWidth":1,"frontLength":2,"height":1.4,
        "wheelRadius":0.3,"axles":[1,-1],"lights":{}}],"trafficPrefabs":[{"model":"A"}],"trafficPrefabsHighGfx":[{"model":"A"}]})",
       "traffic.json: models[0].lights.signal_left: missing; placed from the body's size"},
  };
  for (const Case& c : cases) {
    engine::Log::ClearRecent();
    const TrafficCatalog cat = ParseTrafficCatalog(c.json, "traffic.json");
    EXPECT_NE(engine::Log::Recent().find(c.expected), std::string::npos) << c.name << "\n" << engine::Log::Recent();
    // Whatever was wrong, the result must remain usable: both pools filled, every standard pool
    // entry resolving to a model, and all four named roads present and valid.
    EXPECT_FALSE(cat.trafficPrefabs.empty()) << c.name;
    EXPECT_FALSE(cat.trafficPrefabsHighGfx.empty()) << c.name;
    for (const TrafficPoolEntry& e : cat.trafficPrefabs) EXPECT_NE(cat.FindModel(e.model), nullptr) << c.name;
    for (const char* seg : {"Generic_OneWay", "Generic_TwoWay", "City_OneWay", "City_TwoWay"}) {
      const TrafficSegment* s = cat.FindSegment(seg);
      ASSERT_NE(s, nullptr) << c.name;
      EXPECT_TRUE(s->IsValid()) << c.name;
    }
  }
}

}  // namespace
