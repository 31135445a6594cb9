// The endless road: group sequencing with loops and graphics levels, the tunnel and train flags,
// the group search that must not hang, and the crossroad volume that only the bike switches.
#include <algorithm>
#include <set>

#include "WorldTestSupport.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Resources.h"
#include "world/CrossroadDetector.h"
#include "world/FinishLinePar.h"
#include "world/LightmapConnection.h"
#include "world/RoadCatalog.h"
#include "world/RunWorld.h"
#include "world/TerrainManager.h"

using engine::GameObject;
using world_test::WorldFixture;

namespace {

// Drives the streaming road with a bike whose position the tests set by hand, then reads back the
// laid pieces and the tunnel and train state. MakeRoad turns GroupPlan rows into a TerrainManager,
// and Advance and Laid work through the fixture's terrain pointer, so a road must be built or
// assigned before either is called. The crossroad tests feed trigger volumes to the handlers
// directly or let a physics world do it, and the data tests parse road layouts and match the
// logged complaints. Game globals and the random generator are shared, so a test sets them before
// it builds the road that depends on them.
struct GroupPlan {
  const char* name;
  int inner;
  int loop = 1;
  GraphicsQuality quality = GraphicsQuality::Low;
  bool tunnel = false;
  bool train = false;
};

class RoadTest : public WorldFixture {
 protected:
  // The road object stays inactive until its groups, tunnel and train are filled in, so the
  // component comes alive with complete data. On return the opening four pieces are laid, unless
  // there are no groups.
  TerrainManager* MakeRoad(const std::vector<GroupPlan>& plans) {
    GameObject* road = rt.CreateObject("road");
    road->SetActive(false);
    terrain = road->AddComponent<TerrainManager>();
    for (const GroupPlan& s : plans) {
      RoadGroup g;
      g.groupName = s.name;
      g.loopCount = s.loop;
      g.requiredGfxQuality = s.quality;
      g.hasTunnel = s.tunnel;
      g.hasTrain = s.train;
      // Pieces are named after their group, a dot, and then s, an index or e, as in A.s, A.0 and
      // A.e. GroupOf cuts at the first dot, so a group name must not contain one.
      g.startingRoadPart = rt.CreateObject(std::string(s.name) + ".s", road);
      for (int i = 0; i < s.inner; ++i) g.innerRoadParts.push_back(rt.CreateObject(std::string(s.name) + "." + std::to_string(i), road));
      g.endingRoadPart = rt.CreateObject(std::string(s.name) + ".e", road);
      terrain->roadGroups.push_back(g);
    }
    terrain->tunnelObject = rt.CreateObject("tunnel", road);
    // The tunnel's centre lies one and a half 90 m pieces past the group's starting piece. With a
    // half length of 90 m it runs from 45 m to 225 m past that piece.
    terrain->tunnelDistanceToStartingRoad = 135.f;
    terrain->tunnelHalfLength = 90.f;
    terrain->tunnelShadowLength = 30.f;
    terrain->trainObject = rt.CreateObject("train", road);
    road->SetActive(true);
    Step();
    return terrain;
  }

  // Moves the bike just past the threshold: one piece is laid. Returns its name.
  std::string Advance() {
    // Laying a piece moves targetZ on by one 90 m length, so stopping 1 m past the threshold
    // leaves 89 m to the next one and a single call lays a single piece.
    bike->z = terrain->targetZ + TerrainManager::kReferenceBehindBike + 1.f;
    Step();
    // The newest piece is at the back of the list. A road without groups has no back element, so
    // it yields an empty name.
    return terrain->activeTerrains.empty() ? std::string() : terrain->activeTerrains.back()->name;
  }

  std::vector<std::string> Laid() const {
    std::vector<std::string> names;
    for (GameObject* p : terrain->activeTerrains) names.push_back(p->name);
    return names;
  }

  static std::string GroupOf(const std::string& piece) { return piece.substr(0, piece.find('.')); }

  // Refers to the road built last. A test that destroys that road has to set this again before it
  // calls Advance or Laid.
  TerrainManager* terrain = nullptr;
};

TEST_F(RoadTest, LoopedGroupLaysItsInnerPiecesInTurnThenEndsAndMovesOn) {
  MakeRoad({{"A", 5}, {"B", 4, 2}});  // only A has more than four inner pieces, so it opens
  EXPECT_EQ(Laid(), (std::vector<std::string>{"A.s", "A.0", "A.1", "A.2"}));
  // B has a loop count of 2, so B.0 to B.3 come twice between one B.s and one B.e. The start and
  // end pieces are not part of the loop.
  const std::vector<std::string> expected{"A.3", "A.4", "A.e", "B.s", "B.0", "B.1", "B.2", "B.3",
                                          "B.0", "B.1", "B.2", "B.3", "B.e", "A.s"};
  for (const std::string& name : expected) {
    ASSERT_EQ(Advance(), name);
    // Four pieces end to end, all shown, the newest two and a half lengths past the new threshold.
    ASSERT_EQ(terrain->activeTerrains.size(), 4u);
    // The list runs from oldest to newest. The newest piece (i = 3) is at targetZ + 225 and each
    // older one 90 m nearer, which puts the oldest at targetZ - 45.
    for (size_t i = 0; i < 4; ++i) {
      GameObject* p = terrain->activeTerrains[i];
      EXPECT_TRUE(p->ActiveSelf()) << p->name;
      EXPECT_FLOAT_EQ(p->transform.localPosition.z, terrain->targetZ + 2.5f * 90.f - 90.f * static_cast<float>(3 - i));
    }
  }
}

class RoadQualityTest : public RoadTest, public ::testing::WithParamInterface<GraphicsQuality> {};

TEST_P(RoadQualityTest, GroupsAboveTheSettingAreSkippedAtStartAndWhenAdvancing) {
  const GraphicsQuality q = GetParam();
  Globals::graphicsQuality = q;
  // The levels are cumulative: High admits H, M and L, Medium admits M and L, and Low admits L
  // alone. At Low the same group therefore has to follow itself.
  std::set<std::string> allowed{"L"};
  if (q != GraphicsQuality::Low) allowed.insert("M");
  if (q == GraphicsQuality::High) allowed.insert("H");
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    // Seeding comes before MakeRoad because the group that opens the road is already chosen while
    // the road is being built.
    engine::Random::Global().Seed(seed);
    rt.Destroy(rt.Find("road"));
    Step();
    // Each group has five inner pieces, so each is long enough to open the run and only the
    // graphics level can rule it out.
    MakeRoad({{"H", 5, 1, GraphicsQuality::High}, {"M", 5, 1, GraphicsQuality::Medium}, {"L", 5, 1, GraphicsQuality::Low}});
    std::set<std::string> seen;
    for (const std::string& name : Laid()) seen.insert(GroupOf(name));
    // A group is seven pieces long, so the 4 opening pieces and 40 more cover six whole groups.
    // Comparing for equality catches a forbidden group as well as an allowed one that was not
    // picked.
    for (int i = 0; i < 40; ++i) seen.insert(GroupOf(Advance()));
    EXPECT_EQ(seen, allowed) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryQuality, RoadQualityTest,
                         ::testing::Values(GraphicsQuality::High, GraphicsQuality::Medium, GraphicsQuality::Low));

TEST_F(RoadTest, NoQualifyingGroupIsLoggedAndTheRoadStillRuns) {
  Globals::graphicsQuality = GraphicsQuality::Low;
  // Nothing can open a run (tunnel, or four inner pieces at most), and nothing is allowed at Low.
  MakeRoad({{"T", 6, 1, GraphicsQuality::High, true}, {"S", 3, 1, GraphicsQuality::Medium}});
  EXPECT_NE(engine::Log::Recent().find("no road group can open the run"), std::string::npos);
  EXPECT_EQ(GroupOf(Laid().front()), "S");  // the fallback prefers a group without a tunnel
  // S has five pieces and four of them are laid at the start, so the next group choice comes up
  // within two steps, with no group allowed at Low.
  for (int i = 0; i < 30; ++i) Advance();
  EXPECT_EQ(terrain->activeTerrains.size(), 4u);
  EXPECT_NE(engine::Log::Recent().find("no road group is allowed"), std::string::npos);
}

TEST_F(RoadTest, SceneWithoutGroupsLaysNothing) {
  MakeRoad({});
  EXPECT_TRUE(terrain->activeTerrains.empty());
  // Moving the bike past the threshold must not lay anything either. The empty list makes Advance
  // return an empty string here.
  Advance();
  EXPECT_TRUE(terrain->activeTerrains.empty());
}

TEST_F(RoadTest, TunnelIsPlacedOnItsGroupsStartAndNotAgainWhilePlaced) {
  MakeRoad({{"A", 5}, {"T", 1, 1, GraphicsQuality::Low, true}, {"U", 1, 1, GraphicsQuality::Low, true}});
  while (Advance() != "T.s") {}
  const float startZ = terrain->activeTerrains.back()->transform.localPosition.z;
  ASSERT_TRUE(terrain->isTunnelActive);
  EXPECT_FLOAT_EQ(terrain->tunnelPosZ, startZ + 135.f);
  EXPECT_TRUE(terrain->tunnelObject->ActiveSelf());
  EXPECT_FLOAT_EQ(terrain->tunnelObject->transform.localPosition.z, startZ + 135.f);

  // If U follows T directly, U.s is laid three pieces after T.s. The bike's reference is then
  // still 269 m short of the tunnel exit, so the first tunnel counts as placed.
  while (Advance() != "U.s") {}
  EXPECT_FLOAT_EQ(terrain->tunnelPosZ, startZ + 135.f) << "a placed tunnel is not moved to the next group";

  // Once the bike has been through it, the next tunnel group brings it back.
  bike->z = terrain->tunnelPosZ + 10.f;
  // The bike's reference point trails it by 10 m, so this step sees it at the tunnel's centre.
  // Leaving is then a real change from inside to outside.
  Step();
  // Half the tunnel's length, the 10 m offset and 1 m more put the reference just beyond the exit.
  // The extra metre is needed because a reference exactly on the exit still counts as inside.
  bike->z = terrain->tunnelPosZ + 90.f + 10.f + 1.f;
  Step();
  ASSERT_FALSE(terrain->isTunnelActive);
  while (Advance() != "T.s") {}
  EXPECT_TRUE(terrain->isTunnelActive);
  EXPECT_GT(terrain->tunnelPosZ, startZ + 135.f);
}

TEST_F(RoadTest, TunnelFlagsFollowTheBikeReferenceTenMetresBack) {
  MakeRoad({{"A", 5}, {"T", 4, 1, GraphicsQuality::Low, true}});
  while (Advance() != "T.s") {}
  // Measured from the centre, the tunnel spans -90 to +90 m and its shadow -120 to +60 m. Each
  // edge is tried exactly and half a metre further on, which shows to which side the edge itself
  // belongs.
  const float pos = terrain->tunnelPosZ, h = 90.f, shadow = 30.f;
  struct Case {
    float reference;  // bike Z − 10
    bool inside, inShadow;
  };
  // In order along the road: the approach darkens, the mouth and exit are strict, the light
  // returns before the exit.
  const Case cases[] = {
      {pos - h - shadow, false, false},     {pos - h - shadow + 0.5f, false, true}, {pos - h, false, true},
      {pos - h + 0.5f, true, true},         {pos + h - shadow, true, true},         {pos + h - shadow + 0.5f, true, false},
      {pos + h, true, false},               {pos + h + 0.5f, false, false},
  };
  // The rows must run in this order, because the tunnel state carries over from one step to the
  // next and the reverb calls checked below record the whole ride.
  for (const Case& c : cases) {
    bike->z = c.reference + 10.f;
    Step();
    EXPECT_EQ(terrain->isMotorInTunnel, c.inside) << "reference " << c.reference - pos;
    EXPECT_EQ(terrain->isMotorInTunnelShadow, c.inShadow) << "reference " << c.reference - pos;
    EXPECT_EQ(bike->inTunnel, c.inside);
  }
  EXPECT_FALSE(terrain->isTunnelActive);
  // Eight steps give just three reverb calls, with one switch on and one switch off after the
  // initial off. The call is made on a change and not on each step.
  EXPECT_EQ(hooks.reverb, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(terrain->tunnelObject->ActiveSelf()) << "hidden only after a delay";
  // About 155 steps of 0.02 s, slightly more than the 3 s removal delay.
  Step(static_cast<int>(3.1f / 0.02f));
  EXPECT_FALSE(terrain->tunnelObject->ActiveSelf());
}

TEST_F(RoadTest, PendingTunnelRemovalDoesNotHideANewlyPlacedTunnel) {
  MakeRoad({{"A", 5}, {"T", 1, 1, GraphicsQuality::Low, true}});
  while (Advance() != "T.s") {}
  // With the reference 10 m back, 11 m past the mouth puts it 1 m inside the tunnel. The same 11 m
  // past the exit puts it 1 m outside.
  bike->z = terrain->tunnelPosZ - 90.f + 11.f;
  Step();
  ASSERT_TRUE(terrain->isMotorInTunnel);
  bike->z = terrain->tunnelPosZ + 90.f + 11.f;
  Step();  // left: removal pending for 3 s
  ASSERT_FALSE(terrain->isTunnelActive);
  // One round of A and T is ten pieces, which takes ten steps or 0.2 s. The tunnel is therefore
  // placed again long before the 3 s removal is due.
  while (Advance() != "T.s") {}  // a few physics steps later: the tunnel is placed again
  ASSERT_TRUE(terrain->isTunnelActive);
  // Waits beyond the 3 s delay, so a removal left over from the first tunnel would have hidden the
  // second by now.
  Step(static_cast<int>(3.5f / 0.02f));
  EXPECT_TRUE(terrain->tunnelObject->ActiveSelf());
  EXPECT_TRUE(terrain->isTunnelActive);
}

TEST_F(RoadTest, TrainStartsAtMostOncePerRunAndATunnelHidesItForGood) {
  int runsWithTrain = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    engine::Random::Global().Seed(seed);
    if (GameObject* old = rt.Find("road")) rt.Destroy(old);
    Step();
    MakeRoad({{"A", 5, 1, GraphicsQuality::Low, false, true}, {"R", 4, 1, GraphicsQuality::Low, false, true}});
    // A train may already be running when the opening pieces are laid. That counts as the first
    // start, since the loop below counts only changes from inactive to active.
    int starts = terrain->isTrainActive ? 1 : 0;
    bool wasActive = terrain->isTrainActive;
    for (int i = 0; i < 80; ++i) {
      Advance();
      if (terrain->isTrainActive && !wasActive) ++starts;
      wasActive = terrain->isTrainActive;
    }
    EXPECT_LE(starts, 1) << "seed " << seed;
    EXPECT_EQ(terrain->hasTrainActivatedThisRun, starts == 1);
    runsWithTrain += starts;
  }
  // Whether a train starts depends on the seed. Without at least one start in the twelve runs, the
  // limit of one per run would hold trivially.
  EXPECT_GT(runsWithTrain, 0);

  // The train runs at 0.55 of the bike's top speed, and vanishes inside a tunnel.
  if (GameObject* old = rt.Find("road")) rt.Destroy(old);
  Step();
  MakeRoad({{"A", 5}, {"T", 4, 1, GraphicsQuality::Low, true}});
  // Neither group in this road has a train, so the train is started by hand and no random start
  // can disturb the measurement.
  terrain->isTrainActive = terrain->hasTrainActivatedThisRun = true;
  terrain->trainObject->SetActive(true);
  const float z0 = terrain->trainObject->transform.localPosition.z;
  Step();
  // Distance covered in one 0.02 s step. A top speed of 50 m/s, for example, would give 50 * 0.55
  // * 0.02 = 0.55 m.
  EXPECT_NEAR(terrain->trainObject->transform.localPosition.z - z0, bike->maxSpeed * 0.55f * 0.02f, 1e-3f);
  while (Advance() != "T.s") {}
  bike->z = terrain->tunnelPosZ - 90.f + 11.f;
  Step();
  EXPECT_FALSE(terrain->isTrainActive);
  EXPECT_FALSE(terrain->trainObject->ActiveSelf());
  // The flag outlives the train, which is what keeps a second one from starting later in the same
  // run.
  EXPECT_TRUE(terrain->hasTrainActivatedThisRun);
}

// --- crossroads

class CrossroadTest : public WorldFixture {};

TEST_F(CrossroadTest, OnlyTheBikesVolumeSwitchesTheFlag) {
  GameObject* zone = rt.CreateObject("crossroad");
  auto* detector = zone->AddComponent<CrossroadDetector>();
  GameObject* car = rt.CreateObject("car");
  car->tag = "TrafficVehicle";
  auto* carVolume = car->AddComponent<engine::TriggerVolume>();
  // The volume sits on a child of the bike, so the detector has to recognise the bike from one of
  // its parts.
  GameObject* bikeChild = rt.CreateObject("bikeVolume", bikeObj);
  auto* bikeVolume = bikeChild->AddComponent<engine::TriggerVolume>();

  struct Case {
    engine::Component* volume;
    bool enter;
    bool expected;
  };
  // The flag carries over from row to row, so the order matters. The third row, for instance,
  // needs the bike to be inside already when the car leaves.
  const Case cases[] = {
      {carVolume, true, false},  {bikeVolume, true, true},  {carVolume, false, true},  // a car leaving changes nothing
      {carVolume, true, true},   {bikeVolume, false, false}, {carVolume, false, false},
  };
  for (const Case& c : cases) {
    if (c.enter) {
      detector->OnTriggerEnter(*c.volume);
    } else {
      detector->OnTriggerExit(*c.volume);
    }
    EXPECT_EQ(GameStateManager::isInCrossroad, c.expected);
  }
}

TEST_F(CrossroadTest, TrafficDrivingThroughTheVolumeLeavesTheFlagAlone) {
  engine::PhysicsWorld physics;
  // The runtime is given the address of a local object, so the system has to be removed again
  // before this test returns.
  rt.AddSystem(&physics);
  GameObject* zone = rt.CreateObject("crossroad");
  zone->AddComponent<engine::TriggerVolume>()->SetBox({20.f, 4.f, 14.f});
  zone->AddComponent<CrossroadDetector>();
  GameObject* car = rt.CreateObject("car");
  car->tag = "TrafficVehicle";
  car->AddComponent<engine::TriggerVolume>()->SetBox({2.f, 1.5f, 4.6f});
  bikeObj->AddComponent<engine::TriggerVolume>()->SetBox({1.f, 1.f, 2.f});
  // Parks the bike far from the zone, so that during the drive below the car is the only thing
  // that can touch it.
  bikeObj->transform.localPosition = {0.f, 0.f, -100.f};

  // The 2 m stride is shorter than both the car and the zone, so the car cannot jump across
  // without overlapping.
  for (float z = -30.f; z <= 30.f; z += 2.f) {
    car->transform.localPosition = {3.f, 0.f, z};
    Step();
    ASSERT_FALSE(GameStateManager::isInCrossroad) << "car at " << z;
  }
  bikeObj->transform.localPosition = {1.5f, 0.f, 0.f};
  Step();
  EXPECT_TRUE(GameStateManager::isInCrossroad);
  bikeObj->transform.localPosition = {1.5f, 0.f, 40.f};
  Step();
  EXPECT_FALSE(GameStateManager::isInCrossroad);
  rt.RemoveSystem(&physics);
}

TEST_F(CrossroadTest, FinishLineBurstsForTheBikeOnly) {
  RegisterWorldPrefabs();
  GameObject* line = engine::Resources::Instantiate("_Run/FinishLine");
  ASSERT_NE(line, nullptr);
  auto* par = line->GetComponent<FinishLinePar>();
  ASSERT_NE(par, nullptr);
  // An empty list would let both particle loops below pass without checking anything.
  ASSERT_FALSE(par->par.empty());
  GameObject* car = rt.CreateObject("car");
  car->tag = "TrafficVehicle";
  auto* carVolume = car->AddComponent<engine::TriggerVolume>();
  auto* bikeVolume = bikeObj->AddComponent<engine::TriggerVolume>();
  par->OnTriggerEnter(*carVolume);
  for (engine::ParticleSystem* p : par->par) EXPECT_FALSE(p->IsPlaying());
  par->OnTriggerEnter(*bikeVolume);
  for (engine::ParticleSystem* p : par->par) EXPECT_TRUE(p->IsPlaying());
  // The car's entry is not counted as a play, so the total is one after two entries.
  EXPECT_EQ(par->timesPlayed, 1);
}

TEST_F(CrossroadTest, LightmapSlotComesFromTheOverrideTheConnectionOrItsOwnValues) {
  auto makeRenderer = [&](const char* name, int index) {
    auto* r = rt.CreateObject(name)->AddComponent<engine::MeshRenderer>();
    r->lightmapIndex = index;
    // The offset repeats the index in all four components, so one expected number identifies the
    // source of both values.
    r->lightmapScaleOffset = glm::vec4(static_cast<float>(index));
    return r;
  };
  engine::MeshRenderer* overrideRenderer = makeRenderer("override", 4);
  engine::MeshRenderer* connected = makeRenderer("connected", 7);
  struct Case {
    bool useOverride, withConnection;
    int expected;
  };
  // The rows follow the order of precedence: the override wins over a connection, and the piece's
  // own values (slot 2) apply when there is neither.
  for (const Case& c : {Case{true, true, 4}, Case{false, true, 7}, Case{false, false, 2}}) {
    GameObject* piece = rt.CreateObject("piece");
    piece->SetActive(false);
    auto* own = piece->AddComponent<engine::MeshRenderer>();
    auto* link = piece->AddComponent<LightmapConnection>();
    link->useoverrideObject = c.useOverride;
    link->overrideObject = &overrideRenderer->Object();
    if (c.withConnection) link->AddRendererConnection(connected);
    link->AddData(2, glm::vec4(2.f));
    piece->SetActive(true);
    Step();
    EXPECT_EQ(own->lightmapIndex, c.expected);
    EXPECT_EQ(own->lightmapScaleOffset, glm::vec4(static_cast<float>(c.expected)));
  }
}

// --- authored roads

TEST(RoadData, ShippedRoadsObeyTheStreamingRules) {
  // Emptied first, so that a mention of roads.json in the log can only come from the load below.
  engine::Log::ClearRecent();
  const RoadCatalog roads = LoadRoadCatalog(DefaultRoadDataPath());
  EXPECT_EQ(engine::Log::Recent().find("roads.json"), std::string::npos) << engine::Log::Recent();
  for (int loc = 0; loc < 4; ++loc) {
    const RoadLayout& layout = roads.locations[static_cast<size_t>(loc)];
    EXPECT_TRUE(ValidateRoadLayout(layout).empty()) << "location " << loc;
    // A set drops duplicates, so a size of 3 below means that three different levels occur among
    // the location's groups.
    std::set<GraphicsQuality> levels;
    bool tunnel = false;
    for (const RoadGroupDef& g : layout.roadGroups) {
      levels.insert(g.requiredGfxQuality);
      tunnel |= g.hasTunnel;
    }
    EXPECT_EQ(levels.size(), 3u) << "groups for every graphics level, location " << loc;
    EXPECT_TRUE(tunnel) << "location " << loc;
  }
  // The built-in layouts stand in for a broken entry, so they have to satisfy the same rules as
  // the authored ones.
  for (int loc = 0; loc < 4; ++loc) EXPECT_TRUE(ValidateRoadLayout(BuiltInRoadLayout(static_cast<Location>(loc))).empty());
}

TEST(RoadData, BrokenLayoutsAreReportedWithTheirKeyAndReplaced) {
  // A valid group with five inner pieces that can open a run. Rows that include it fail for their
  // own fault and not for the lack of an opener.
  const std::string opener = R"({"start":"Plain","inner":["Plain","Plain","Plain","Plain","Plain"],"end":"Plain"})";
  struct Case {
    const char* name;
    std::string highway;  // the Highway entry
    const char* expected;
  };
  const Case cases[] = {
      {"no groups", R"({"roadLength":90,"roadGroups":[]})", "Highway.roadGroups: must be a non-empty list"},
      {"bad number", R"({"roadLength":"far","roadGroups":[)" + opener + "]}", "Highway.roadLength: must be a number"},
      {"unknown kind", R"({"roadLength":90,"roadGroups":[{"start":"Lava","inner":[],"end":"Plain"}]})",
       "Highway.roadGroups[0].start: must be one of"},
      {"short loop", R"({"roadLength":90,"roadGroups":[)" + opener +
                         R"(,{"loopCount":2,"start":"Plain","inner":["Plain","Plain","Plain"],"end":"Plain"}]})",
       "roadGroups[1].inner: a group laid more than once needs at least four inner pieces"},
      {"no opener", R"({"roadLength":90,"roadGroups":[{"start":"Plain","inner":["Plain","Plain"],"end":"Plain"}]})",
       "no group can open a run"},
      {"tunnels too close", R"({"roadLength":90,"roadGroups":[)" + opener +
                                R"(,{"hasTunnel":true,"start":"Plain","inner":["Tunnel","Tunnel"],"end":"Plain"})" +
                                R"(,{"hasTunnel":true,"start":"Plain","inner":["Tunnel","Tunnel"],"end":"Plain"}]})",
       "tunnels closer than"},
  };
  for (const Case& c : cases) {
    engine::Log::ClearRecent();
    const RoadCatalog roads = ParseRoadCatalog(R"({"Highway":)" + c.highway + "}", "roads.json");
    const std::string log = engine::Log::Recent();
    EXPECT_NE(log.find(std::string("roads.json: ") ), std::string::npos) << c.name;
    EXPECT_NE(log.find(c.expected), std::string::npos) << c.name << "\n" << log;
    // The broken entry is replaced as a whole: the result has as many groups as the built-in
    // Highway layout, with no partly parsed list left behind.
    EXPECT_EQ(roads.For(Location::Highway).roadGroups.size(), BuiltInRoadLayout(Location::Highway).roadGroups.size())
        << c.name;
  }
  engine::Log::ClearRecent();
  const RoadCatalog garbage = ParseRoadCatalog("{not json", "roads.json");
  EXPECT_NE(engine::Log::Recent().find("not valid JSON"), std::string::npos);
  // Text that does not parse at all still yields a usable layout, checked here on a location other
  // than Highway.
  EXPECT_TRUE(ValidateRoadLayout(garbage.For(Location::Winter)).empty());
}

// --- the whole road of a run scene

TEST_F(RoadTest, RunWorldLaysEveryLocationsRoadAndStreamsIt) {
  for (int loc = 0; loc < 4; ++loc) {
    for (bool twoWay : {false, true}) {
      for (GameObject* o : {rt.Find("World")}) {
        if (o) rt.Destroy(o);
      }
      Step();
      // The previous road was ridden far ahead, so the bike goes back to the origin before the
      // next world is built around it.
      bike->z = 0.f;
      const Location location = static_cast<Location>(loc);
      RunWorldOptions options;
      options.withMeshes = loc == 0;  // the art of one location is enough to exercise it
      RunWorld world = BuildRunWorld(nullptr, location, TimeOfDay::Night, twoWay, options);
      // The road comes from BuildRunWorld instead of MakeRoad, so the pointer is set here for
      // Advance to work on.
      terrain = world.terrain;
      Step();
      ASSERT_EQ(terrain->activeTerrains.size(), 4u);
      EXPECT_EQ(world.traffic->activeTrafficSegment.hasOppositeLanes, twoWay);
      // Searching backwards from position 0 can match only at the very start, so a result of 0
      // means that the name begins with this prefix.
      EXPECT_EQ(world.traffic->activeTrafficSegment.segmentName.rfind(loc == 2 ? "City_" : "Generic_", 0), 0u);
      for (int i = 0; i < 60; ++i) Advance();
      EXPECT_EQ(terrain->activeTerrains.size(), 4u);
    }
  }
}

}  // namespace
